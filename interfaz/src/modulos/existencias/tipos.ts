// Registros de existencias: movimientos de inventario y lotes de compra.

export const tiposMovimientoInventario = [
  'entrada_inicial',
  'venta',
  'compra',
  'ajuste',
  'merma',
  'conteo',
  'devolucion',
  'anulacion',
] as const;
export type TipoMovimientoInventario = (typeof tiposMovimientoInventario)[number];

/** Un movimiento listo para escribirse; la existencia es la suma de todos. */
export interface MovimientoInventario {
  id: string;
  negocioId: string;
  articuloId: string;
  /** Con signo, nunca 0: positivo entra, negativo sale. */
  cantidadMilesimas: number;
  tipo: TipoMovimientoInventario;
  usuarioId: string;
  motivo: string | null;
  creadoEn: string;
}

/** Una fila de "Últimos movimientos". */
export interface MovimientoAjuste {
  id: string;
  producto: string;
  cantidadMilesimas: number;
  tipo: string;
  motivo: string | null;
  usuario: string | null;
  creadoEn: string;
}

/** Lo que una corrección necesita saber del producto. */
export interface ArticuloExistencia {
  id: string;
  nombre: string;
  anuladoEn: string | null;
  unidad: { permiteFraccion: boolean } | null;
}

/** Un producto vigente con su existencia, como lo listan las pantallas de existencias. */
export interface ArticuloConExistencia {
  id: string;
  nombre: string;
  codigo: string | null;
  abreviatura: string | null;
  permiteFraccion: boolean;
  costoCentavos: number | null;
  tieneCaducidad: boolean;
  diasAvisoCaducidad: number | null;
  existenciaMilesimas: number;
}

/** Lo que trajo un renglón vigente de una compra vigente. */
export interface Lote {
  renglonId: string;
  compraId: string;
  articuloId: string;
  /** Día de la compra, AAAA-MM-DD del calendario del negocio. */
  fecha: string;
  /** Instante de la compra. */
  creadoEn: string;
  cantidadMilesimas: number;
  costoUnidadCentavos: number;
  caducidad: string | null;
  proveedor: string | null;
}

export interface LoteConExistencia extends Lote {
  /** La parte de la existencia actual que se le atribuye. */
  quedanMilesimas: number;
}

export type EstadoCaducidad = { tipo: 'sin_fecha' } | { tipo: 'caducado' | 'por_caducar' | 'vigente'; dias: number };

export interface ResumenCaducidad {
  tipo: 'caducado' | 'por_caducar';
  caducidad: string;
  dias: number;
  cantidadMilesimas: number;
}
