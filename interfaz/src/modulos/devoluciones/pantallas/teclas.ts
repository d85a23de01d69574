// El lector de códigos termina cada lectura con Enter: en estas pantallas Enter
// dentro de un campo nunca envía el formulario; se envía con su botón o Ctrl+S.
import type { KeyboardEvent } from 'react';

export function sinEnvioConEnter(e: KeyboardEvent): void {
  if (e.key === 'Enter' && e.target instanceof HTMLInputElement) e.preventDefault();
}
