// Lo que recibe y lee la operación que registra una venta.
import { type ContextoAccion, type Descuento } from '../../../nucleo';
import type { Pago } from '../reglas';
import type { PromocionDelArticulo } from '../precios';
import type { EscalonPrecio, PrecioEnLista } from '../../inventario';

/** Un renglón del ticket: piezas sueltas en milésimas, o paquetes enteros. */
export type RenglonVenta =
  | { articuloId: string; cantidadMilesimas: number; presentacionId?: undefined; cantidadPresentaciones?: undefined }
  | { articuloId: string; presentacionId: string; cantidadPresentaciones: number; cantidadMilesimas?: undefined };

export interface EntradaRegistrarVenta extends ContextoAccion {
  renglones: readonly RenglonVenta[];
  descuento?: Descuento | null;
  pagos: readonly Pago[];
  clienteId?: string | null;
  listaPreciosId?: string | null;
  cotizacionId?: string | null;
  /** Quien autorizó el descuento con su PIN en la caja. */
  autorizaDescuentoId?: string | null;
  /** Quien autorizó pasar el límite de crédito con su PIN en la caja. */
  autorizaCreditoId?: string | null;
}

/** Un paquete que se vende del producto. */
export interface PresentacionParaVenta {
  id: string;
  nombre: string;
  factorMilesimas: number;
  /** Null: cuesta lo que sus piezas sueltas. */
  precioCentavos: number | null;
}

/** El producto tal como lo lee la venta, cancelado o no. */
export interface ArticuloParaVenta {
  id: string;
  nombre: string;
  precioCentavos: number;
  costoCentavos: number | null;
  llevaIva: boolean;
  permiteFraccion: boolean;
  categoriaId: string | null;
  anuladoEn: string | null;
  existenciaMilesimas: number;
  /** Los que se venden y no están cancelados, del más grande al más chico. */
  presentaciones: PresentacionParaVenta[];
  preciosCantidad: EscalonPrecio[];
  preciosLista: PrecioEnLista[];
  promocion?: PromocionDelArticulo | null;
}

export interface Cotizacion {
  id: string;
  negocioId: string;
  folio: number;
  clienteId: string | null;
  /** Día del negocio, AAAA-MM-DD. */
  vigenteHasta: string;
  anuladoEn: string | null;
}

export interface RenglonCotizacion {
  id: string;
  articuloId: string;
  cantidadMilesimas: number;
  precioUnitarioCentavos: number;
  presentacionId: string | null;
  presentacionPrecioCentavos: number | null;
}

export interface CotizacionConRenglones {
  cotizacion: Cotizacion;
  /** Los vigentes, por `creado_en` y después `id`. */
  renglones: RenglonCotizacion[];
}
