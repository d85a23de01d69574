// Lo que leen y escriben la cancelación y la devolución de una venta.
import type { FilaMovimientoEfectivo } from '../caja';
import type { FilaMovimientoFiado } from '../clientes';
import type { FilaMovimientoInventario } from '../existencias';

export type FormaDevolucion = 'efectivo' | 'transferencia' | 'fiado';
export const formasDevolucion: readonly FormaDevolucion[] = Object.freeze(['efectivo', 'transferencia', 'fiado']);

/** Un renglón de la venta con lo que ya se le devolvió. */
export interface DetalleParaCambio {
  id: string;
  articuloId: string;
  /** En la unidad del producto; en un renglón de paquete, paquetes × factor. */
  cantidadMilesimas: number;
  importeCentavos: number;
  /** Su parte del descuento de la venta. */
  descuentoCentavos: number;
  devueltaMilesimas: number;
  /** Piezas por paquete, o null en un renglón suelto. */
  factorMilesimas: number | null;
}

export interface VentaParaCambio {
  id: string;
  folio: number;
  totalCentavos: number;
  anuladoEn: string | null;
  clienteId: string | null;
  efectivoCentavos: number;
  fiadoCentavos: number;
  /** Total más el redondeo del efectivo: lo que de verdad pagó el cliente. */
  pagadoCentavos: number;
  /** Todo lo ya devuelto: el dinero regresado más lo que se bajó de la cuenta. */
  devueltoCentavos: number;
  /** La parte de lo devuelto que bajó la cuenta del cliente. */
  devueltoCuentaCentavos: number;
  /** Por id. */
  detalles: DetalleParaCambio[];
}

export interface AnulacionVenta {
  ventaId: string;
  negocioId: string;
  anuladoEn: string;
  anuladoPor: string;
  motivo: string;
}

export interface RenglonDevuelto {
  id: string;
  detalleVentaId: string;
  cantidadMilesimas: number;
  montoCentavos: number;
  /** El motivo propio del renglón, o null si vale el de la devolución. */
  motivo: string | null;
}

export interface Devolucion {
  id: string;
  negocioId: string;
  creadoEn: string;
  ventaId: string;
  usuarioId: string;
  forma: FormaDevolucion;
  montoCentavos: number;
  motivo: string;
  renglones: RenglonDevuelto[];
}

export type MovimientoInventarioCambio = FilaMovimientoInventario;
export type MovimientoEfectivoCambio = FilaMovimientoEfectivo;
export type MovimientoFiadoCambio = FilaMovimientoFiado;
