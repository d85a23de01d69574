// Mapas de teclas de la terminal: puros, para probarlos como tablas. La
// pantalla solo traduce la acción que resulta.
import type { EventoTecla } from '../../../kit';

export type AccionTerminal =
  | 'buscar'
  | 'cliente'
  | 'descuento'
  | 'espera'
  | 'reimprimir'
  | 'cobrar'
  | 'cancelar'
  | 'a_productos'
  | 'a_ticket'
  | 'escribir';

export interface EstadoTeclaTerminal {
  /** El foco está en la caja de búsqueda. */
  enBusqueda: boolean;
  /** El foco está en un campo de texto, un selector o un área de texto. */
  enCampo: boolean;
  carritoVacio: boolean;
  puedeDescuento: boolean;
  puedeCobrar: boolean;
  reimprimiendo: boolean;
}

const teclasCliente = new Set(['F3', 'F6']);

/** Acción de la terminal para una tecla sin diálogo abierto, o null. */
export function accionTeclaTerminal(e: EventoTecla, s: EstadoTeclaTerminal): AccionTerminal | null {
  const mando = e.ctrlKey || e.metaKey;
  // Las teclas de función y Esc valen con cualquier modificador.
  if (e.key === 'F2') return 'buscar';
  if (teclasCliente.has(e.key)) return 'cliente';
  if (e.key === 'F4') return s.puedeCobrar ? 'cobrar' : null;
  if (e.key === 'Escape') return s.carritoVacio ? null : 'cancelar';
  const letra = e.key.length === 1 ? e.key.toLowerCase() : '';
  if (e.altKey && letra === 'c') return 'cliente';
  if (mando) {
    if (e.altKey) return null;
    switch (letra) {
      case 'f':
        return 'buscar';
      case 'e':
        return 'cliente';
      case 'd':
        return !s.carritoVacio && s.puedeDescuento ? 'descuento' : null;
      case 'p':
        return s.carritoVacio ? null : 'espera';
      case 'i':
        return s.reimprimiendo ? null : 'reimprimir';
      default:
        return null;
    }
  }
  if (s.enBusqueda && e.key === 'ArrowDown') return 'a_productos';
  if (s.enBusqueda && e.key === 'ArrowUp') return 'a_ticket';
  if (e.key.length === 1 && e.key !== ' ' && !e.altKey && !s.enCampo) return 'escribir';
  return null;
}

export type AccionRenglon =
  | { tipo: 'enfocar'; indice: number }
  | { tipo: 'buscar' }
  | { tipo: 'mas' }
  | { tipo: 'menos' }
  | { tipo: 'cantidad' }
  | { tipo: 'quitar'; siguiente: number | null };

/** Teclas sobre un renglón del ticket enfocado. `fraccion`: renglón suelto de un producto a granel. */
export function accionTeclaRenglon(
  tecla: string,
  s: { indice: number; total: number; fraccion: boolean; cantidadMilesimas: number },
): AccionRenglon | null {
  switch (tecla) {
    case 'ArrowUp':
      return { tipo: 'enfocar', indice: Math.max(0, s.indice - 1) };
    case 'ArrowDown':
      return s.indice + 1 < s.total ? { tipo: 'enfocar', indice: s.indice + 1 } : { tipo: 'buscar' };
    case 'ArrowRight':
    case '+':
      return s.fraccion ? { tipo: 'cantidad' } : { tipo: 'mas' };
    case 'ArrowLeft':
    case '-':
      if (s.fraccion) return { tipo: 'cantidad' };
      return s.cantidadMilesimas > 1000 ? { tipo: 'menos' } : null;
    case 'Delete': {
      // Queda el renglón que ocupa su lugar, o el último, o la búsqueda.
      const quedan = s.total - 1;
      return { tipo: 'quitar', siguiente: quedan <= 0 ? null : Math.min(s.indice, quedan - 1) };
    }
    case 'Enter':
      return { tipo: 'cantidad' };
    case 'Escape':
      return { tipo: 'buscar' };
    default:
      return null;
  }
}

export interface Caja {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export type Direccion = 'ArrowUp' | 'ArrowDown' | 'ArrowLeft' | 'ArrowRight';

/**
 * El vecino más cercano en esa dirección: solo los que quedan más allá del
 * borde; a los lados, solo los que comparten renglón. Gana la menor distancia
 * y después el menor corrimiento de los centros.
 */
export function vecinoEnDireccion(actual: Caja, candidatos: readonly Caja[], direccion: Direccion): number | null {
  const cx = (c: Caja) => (c.left + c.right) / 2;
  const cy = (c: Caja) => (c.top + c.bottom) / 2;
  let mejor: { i: number; distancia: number; lado: number } | null = null;
  candidatos.forEach((c, i) => {
    if (c === actual) return;
    let distancia: number;
    let lado: number;
    switch (direccion) {
      case 'ArrowUp':
        if (c.bottom > actual.top) return;
        distancia = actual.top - c.bottom;
        lado = Math.abs(cx(c) - cx(actual));
        break;
      case 'ArrowDown':
        if (c.top < actual.bottom) return;
        distancia = c.top - actual.bottom;
        lado = Math.abs(cx(c) - cx(actual));
        break;
      case 'ArrowLeft':
        if (c.right > actual.left || c.bottom <= actual.top || c.top >= actual.bottom) return;
        distancia = actual.left - c.right;
        lado = Math.abs(cy(c) - cy(actual));
        break;
      case 'ArrowRight':
        if (c.left < actual.right || c.bottom <= actual.top || c.top >= actual.bottom) return;
        distancia = c.left - actual.right;
        lado = Math.abs(cy(c) - cy(actual));
        break;
    }
    if (mejor === null || distancia < mejor.distancia || (distancia === mejor.distancia && lado < mejor.lado)) mejor = { i, distancia, lado };
  });
  return mejor === null ? null : (mejor as { i: number }).i;
}
