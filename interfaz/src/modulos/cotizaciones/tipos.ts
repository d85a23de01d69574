// Registros de una cotización: no mueve existencias ni dinero.
import type { ContextoAccion } from '../../nucleo';

export interface PresentacionCotizada {
  id: string;
  nombre: string;
  factorMilesimas: number;
  /** Número de paquetes. */
  cantidad: number;
  /** Precio propio del paquete, o null cuando cuesta lo que sus piezas. */
  precioCentavos: number | null;
}

export interface Cotizacion {
  id: string;
  negocioId: string;
  folio: number;
  usuarioId: string;
  clienteId: string | null;
  nombreCliente: string | null;
  /** Último día válido, AAAA-MM-DD en el calendario del negocio. */
  vigenteHasta: string;
  nota: string | null;
  totalCentavos: number;
  anuladoEn: string | null;
  anuladoPor: string | null;
  motivoAnulacion: string | null;
  creadoEn: string;
}

export interface RenglonCotizacion {
  id: string;
  negocioId: string;
  cotizacionId: string;
  articuloId: string;
  nombreArticulo: string;
  /** En la unidad del producto; en paquetes, paquetes por factor. */
  cantidadMilesimas: number;
  precioUnitarioCentavos: number;
  presentacion: PresentacionCotizada | null;
  importeCentavos: number;
  ivaPuntosBase: number;
  anuladoEn: string | null;
  anuladoPor: string | null;
  motivoAnulacion: string | null;
  creadoEn: string;
}

export interface CotizacionCompleta {
  cotizacion: Cotizacion;
  /** Los vigentes, por `creado_en` y después `id`. */
  renglones: RenglonCotizacion[];
}

export type EstadoCotizacion = 'vigente' | 'vencida' | 'vendida' | 'anulada';

/** Un renglón pedido: el id de uno guardado o null si es nuevo. */
export interface RenglonPedido {
  id: string | null;
  articuloId: string;
  presentacionId: string | null;
  /** Milésimas en un renglón suelto; paquetes enteros en uno de paquetes. */
  cantidad: number;
}

export interface DatosCotizacion {
  clienteId: string | null;
  nombreCliente: string | null;
  vigenteHasta: string;
  nota: string | null;
  renglones: readonly RenglonPedido[];
}

export interface EntradaCrearCotizacion extends ContextoAccion, DatosCotizacion {}

export interface EntradaEditarCotizacion extends ContextoAccion, DatosCotizacion {
  cotizacionId: string;
  preciosDeHoy: boolean;
}

export interface EntradaRenovarCotizacion extends ContextoAccion {
  cotizacionId: string;
}

export interface EntradaAnularCotizacion extends ContextoAccion {
  cotizacionId: string;
  motivo: string;
}

/** Una cotización en la lista de la pantalla. */
export interface CotizacionListada {
  id: string;
  folio: number;
  /** El nombre actual del cliente registrado, si no el suelto, si no null. */
  cliente: string | null;
  clienteId: string | null;
  nombreCliente: string | null;
  vigenteHasta: string;
  nota: string | null;
  totalCentavos: number;
  estado: EstadoCotizacion;
  motivoAnulacion: string | null;
  creadoEn: string;
  /** Quien la hizo; vacío si ya no se encuentra. */
  usuario: string;
  /** Renglones vigentes. */
  renglones: number;
}
