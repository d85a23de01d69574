// Lo que la terminal trae en memoria: el catálogo listo para buscar y el carrito.
import type { ArticuloCatalogo, PresentacionCatalogo } from '../../inventario';
import type { PromocionDelArticulo } from '../precios';

/** Un renglón del carrito y de un ticket en espera: suelto (sin paquete) o de paquetes × 1000. */
export interface LineaCarrito {
  articuloId: string;
  presentacionId: string | null;
  cantidadMilesimas: number;
}

/** Un producto del catálogo de la terminal: solo con los paquetes que se venden y su promoción de hoy. */
export interface ProductoTerminal extends ArticuloCatalogo {
  promocion: PromocionDelArticulo | null;
}

export type PresentacionTerminal = PresentacionCatalogo;
