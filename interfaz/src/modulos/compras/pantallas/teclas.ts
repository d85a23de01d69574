// El lector de códigos termina cada lectura con Enter: en un campo de texto
// nunca debe enviar el formulario. Los botones sí responden a Enter.
import type { KeyboardEvent } from 'react';

export function sinEnviarConEnter(e: KeyboardEvent<HTMLElement>): void {
  if (e.key !== 'Enter') return;
  const destino = e.target;
  if (destino instanceof HTMLInputElement || destino instanceof HTMLSelectElement) e.preventDefault();
}
