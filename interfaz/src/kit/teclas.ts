// Mapa de teclas de la aplicación: se decodifica aquí, en un solo lugar, y el
// marco, el menú lateral y las listas actúan sobre la acción que resulta.

import { marcaCuerpo } from './marcas';

/** Lo que se lee de un evento de teclado (DOM o de React). */
export interface EventoTecla {
  key: string;
  code?: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey?: boolean;
}

export type AccionGlobal = 'vender' | 'atajos' | 'buscar' | 'buscar_lista' | 'nuevo' | 'menu' | 'atras' | 'bloquear';

export type AccionMenu = 'bajar' | 'subir' | 'desplegar' | 'entrar' | 'plegar' | 'al_modulo';

const porLetra: Readonly<Record<string, AccionGlobal>> = {
  t: 'vender',
  k: 'buscar',
  f: 'buscar_lista',
  n: 'nuevo',
  m: 'menu',
  p: 'bloquear',
  r: 'bloquear',
  s: 'bloquear',
};

function esDiagonal(e: EventoTecla): boolean {
  return e.key === '/' || e.key === 'Divide' || e.code === 'Slash' || e.code === 'NumpadDivide';
}

/** Acción global de una tecla, o null cuando la tecla no es de la aplicación. */
export function atajoGlobal(e: EventoTecla): AccionGlobal | null {
  const mando = e.ctrlKey || e.metaKey;
  if (e.key === 'F1') return mando || e.altKey ? null : 'vender';
  // Alt+← es la única tecla global con Alt: regresar a la pantalla anterior.
  if (e.key === 'ArrowLeft' && e.altKey && !mando && !e.shiftKey) return 'atras';
  if (!mando || e.altKey) return null;
  if (esDiagonal(e)) return 'atajos';
  if (e.key.length !== 1) return null;
  return Object.hasOwn(porLetra, e.key.toLowerCase()) ? (porLetra[e.key.toLowerCase()] ?? null) : null;
}

/** Acción del menú lateral según la tecla y dónde está el foco. */
export function teclaMenu(tecla: string, enModulo: boolean, expandido: boolean): AccionMenu | null {
  switch (tecla) {
    case 'ArrowDown':
      return 'bajar';
    case 'ArrowUp':
      return 'subir';
    case 'ArrowRight':
      if (!enModulo) return null;
      return expandido ? 'entrar' : 'desplegar';
    case 'ArrowLeft':
      if (!enModulo) return 'al_modulo';
      return expandido ? 'plegar' : null;
    default:
      return null;
  }
}

/** Nuevo índice en una lista al pulsar una tecla de movimiento, sin dar la vuelta. */
export function indiceConTecla(indice: number, total: number, tecla: string): number | null {
  if (total <= 0) return null;
  const ultimo = total - 1;
  switch (tecla) {
    case 'ArrowDown':
      return Math.min(ultimo, indice + 1);
    case 'ArrowUp':
      return Math.max(0, indice - 1);
    case 'Home':
      return 0;
    case 'End':
      return ultimo;
    default:
      return null;
  }
}

interface EventoConDestino extends EventoTecla {
  currentTarget: EventTarget | null;
  preventDefault(): void;
}

/** Envía el primer formulario del cuerpo del diálogo, con su validación y su manejador. */
export function enviarFormularioDe(contenedor: Element | null): void {
  if (!contenedor) return;
  const cuerpo = contenedor.matches(`[${marcaCuerpo}]`) ? contenedor : contenedor.querySelector(`[${marcaCuerpo}]`);
  const formulario = cuerpo?.querySelector('form');
  formulario?.requestSubmit();
}

/** Ctrl o Cmd + S envía el formulario del diálogo; dice si la tecla se atendió. */
export function enviarConCtrlS(e: EventoConDestino): boolean {
  if (!(e.ctrlKey || e.metaKey) || e.altKey || e.key.toLowerCase() !== 's') return false;
  e.preventDefault();
  enviarFormularioDe(e.currentTarget instanceof Element ? e.currentTarget : null);
  return true;
}

/**
 * Instala, en fase de captura y para todo el documento, el bloqueo de Ctrl+P,
 * Ctrl+R y Ctrl+S: la vista web nunca imprime, recarga ni guarda la página.
 * Solo se evita la acción por omisión; el evento sigue su camino para que los
 * diálogos reciban Ctrl+S. Devuelve la función que lo quita.
 */
export function instalarBloqueoTeclas(documento: Document = document): () => void {
  const alPulsar = (e: KeyboardEvent) => {
    if (atajoGlobal(e) === 'bloquear') e.preventDefault();
  };
  documento.addEventListener('keydown', alPulsar, { capture: true });
  return () => documento.removeEventListener('keydown', alPulsar, { capture: true });
}

export interface Atajo {
  tecla: string;
  texto: string;
}

export const atajosGenerales: readonly Atajo[] = [
  { tecla: 'Ctrl T', texto: 'Vender' },
  { tecla: 'Ctrl K', texto: 'Buscar en todo' },
  { tecla: 'Ctrl F', texto: 'Buscar en la lista de la pantalla' },
  { tecla: 'Ctrl N', texto: 'Nuevo (producto, cliente, gasto…)' },
  { tecla: 'Ctrl M', texto: 'Ir al menú: flechas para moverte, Enter para abrir, Esc para regresar' },
  { tecla: 'Ctrl S', texto: 'Guardar un formulario' },
  { tecla: 'Esc', texto: 'Cancelar o cerrar la ventana' },
  { tecla: 'Alt ←', texto: 'Atrás' },
  { tecla: '↑ ↓', texto: 'Moverse en el menú y en las listas' },
  { tecla: '→ ←', texto: 'Abrir y cerrar un módulo del menú' },
  { tecla: 'Enter', texto: 'Abrir lo elegido' },
  { tecla: 'Ctrl /', texto: 'Ver esta lista' },
];

export const atajosTerminal: readonly Atajo[] = [
  { tecla: 'Escribir o escanear', texto: 'Buscar el producto' },
  { tecla: '↓', texto: 'Bajar a los productos; con las flechas eliges y Enter agrega' },
  { tecla: '↑', texto: 'Subir al ticket' },
  { tecla: '↑ ↓ en el ticket', texto: 'Pasar de un renglón a otro' },
  { tecla: '→ ← o + −', texto: 'Subir o bajar la cantidad' },
  { tecla: 'Supr', texto: 'Quitar el renglón' },
  { tecla: 'Ctrl E', texto: 'Elegir cliente' },
  { tecla: 'Ctrl D', texto: 'Descuento' },
  { tecla: 'Ctrl P', texto: 'Poner en espera' },
  { tecla: 'Ctrl I', texto: 'Reimprimir el último ticket' },
  { tecla: 'Enter', texto: 'Cobrar' },
  { tecla: '← → en el cobro', texto: 'Cambiar la forma de pago' },
  { tecla: 'Esc', texto: 'Cancelar' },
];
