import type { KeyboardEvent } from 'react';

// El lector de códigos termina con Enter: en un campo de texto nunca envía el formulario.
export function sinEnter(e: KeyboardEvent): void {
  if (e.key === 'Enter') e.preventDefault();
}
