// Registros de gastos y sus categorías.
export type FormaPagoGasto = 'efectivo' | 'transferencia';
export const formasPagoGasto: readonly FormaPagoGasto[] = ['efectivo', 'transferencia'];

export interface CategoriaGasto {
  id: string;
  negocioId: string;
  nombre: string;
  anuladoEn: string | null;
  anuladoPor: string | null;
  motivoAnulacion: string | null;
  creadoEn: string;
  version: number;
}

export interface Gasto {
  id: string;
  negocioId: string;
  usuarioId: string;
  fecha: string;
  concepto: string;
  categoriaGastoId: string;
  formaPago: FormaPagoGasto;
  montoCentavos: number;
  saleDeCaja: boolean;
  anuladoEn: string | null;
  anuladoPor: string | null;
  motivoAnulacion: string | null;
  creadoEn: string;
}

/** Lo que sale o entra del cajón por un gasto, en la sesión abierta. */
export interface MovimientoEfectivoGasto {
  id: string;
  negocioId: string;
  sesionCajaId: string;
  usuarioId: string;
  gastoId: string;
  /** Negativo sale del cajón, positivo entra. */
  montoCentavos: number;
  tipo: 'entrada' | 'salida';
  motivo: string;
  creadoEn: string;
}

export interface AnulacionRegistro {
  negocioId: string;
  anuladoEn: string;
  anuladoPor: string;
  motivo: string;
}

export interface GastoDelMes {
  id: string;
  fecha: string;
  concepto: string;
  categoriaGastoId: string;
  categoria: string;
  formaPago: FormaPagoGasto;
  montoCentavos: number;
  saleDeCaja: boolean;
  usuario: string;
  anuladoEn: string | null;
  motivoAnulacion: string | null;
}

export interface GastosDelMes {
  gastos: GastoDelMes[];
  totalCentavos: number;
}

export interface Proveedor {
  id: string;
  negocioId: string;
  nombre: string;
  telefono: string | null;
  notas: string | null;
  anuladoEn: string | null;
  anuladoPor: string | null;
  motivoAnulacion: string | null;
  creadoEn: string;
  version: number;
}

export interface ProveedorConSaldo {
  id: string;
  nombre: string;
  telefono: string | null;
  notas: string | null;
  /** Lo que se le debe: la suma de sus movimientos. */
  saldoCentavos: number;
  /** El día de su compra vigente más reciente. */
  ultimaCompra: string | null;
}

export type FormaPagoCompra = 'efectivo' | 'transferencia' | 'credito';
export const formasPagoCompra: readonly FormaPagoCompra[] = ['efectivo', 'transferencia', 'credito'];

/** El empaque tal como era al comprar: cajas × factor da la cantidad. */
export interface PaqueteComprado {
  id: string;
  nombre: string;
  factorMilesimas: number;
  cantidad: number;
}

/** Un renglón de compra: un lote con su costo y su caducidad. */
export interface RenglonCompra {
  id: string;
  negocioId: string;
  compraId: string;
  articuloId: string;
  cantidadMilesimas: number;
  presentacion: PaqueteComprado | null;
  /** Como se capturó: por caja en un renglón con empaque, por unidad si no. */
  costoCentavos: number;
  costoUnidadCentavos: number;
  importeCentavos: number;
  caducidad: string | null;
  creadoEn: string;
}

export interface Compra {
  id: string;
  negocioId: string;
  usuarioId: string;
  proveedorId: string | null;
  fecha: string;
  formaPago: FormaPagoCompra;
  saleDeCaja: boolean;
  totalCentavos: number;
  nota: string | null;
  anuladoEn: string | null;
  anuladoPor: string | null;
  motivoAnulacion: string | null;
  creadoEn: string;
}

/** Un renglón como lo pide el formulario. */
export interface RenglonPedido {
  /** Un renglón guardado de la compra, o null si es nuevo. */
  id: string | null;
  articuloId: string;
  presentacionId: string | null;
  /** Milésimas en un renglón suelto; cajas completas con empaque. */
  cantidad: number;
  costoCentavos: number;
  caducidad: string | null;
}

export interface PrecioNuevo {
  articuloId: string;
  precioCentavos: number;
}

export type TipoMovimientoProveedor = 'cargo' | 'abono' | 'ajuste' | 'anulacion';

export interface MovimientoProveedor {
  id: string;
  negocioId: string;
  proveedorId: string;
  usuarioId: string;
  /** Positivo sube la deuda. */
  montoCentavos: number;
  tipo: TipoMovimientoProveedor;
  compraId: string | null;
  abonoProveedorId: string | null;
  motivo: string | null;
  creadoEn: string;
}

/** Lo que se mueve del cajón por una compra o un abono. */
export interface MovimientoEfectivoCompra {
  id: string;
  negocioId: string;
  sesionCajaId: string;
  usuarioId: string;
  montoCentavos: number;
  tipo: 'entrada' | 'salida';
  motivo: string;
  creadoEn: string;
  compraId?: string | null;
  abonoProveedorId?: string | null;
}

export interface CompraDelMes {
  id: string;
  fecha: string;
  creadoEn: string;
  proveedorId: string | null;
  proveedor: string | null;
  formaPago: FormaPagoCompra;
  saleDeCaja: boolean;
  totalCentavos: number;
  nota: string | null;
  usuario: string;
  anuladoEn: string | null;
  motivoAnulacion: string | null;
  renglones: number;
  productos: string[];
}

export interface ComprasDelMes {
  compras: CompraDelMes[];
  totalCentavos: number;
}

export interface UltimoCosto {
  fecha: string;
  proveedor: string | null;
  costoCentavos: number;
  costoUnidadCentavos: number;
  presentacionNombre: string | null;
}

export type FormaPagoAbono = 'efectivo' | 'transferencia';

export interface AbonoProveedor {
  id: string;
  negocioId: string;
  proveedorId: string;
  usuarioId: string;
  formaPago: FormaPagoAbono;
  saleDeCaja: boolean;
  montoCentavos: number;
  nota: string | null;
  anuladoEn: string | null;
  anuladoPor: string | null;
  motivoAnulacion: string | null;
  creadoEn: string;
}

export interface MovimientoCuentaProveedor {
  id: string;
  tipo: TipoMovimientoProveedor;
  montoCentavos: number;
  /** La deuda después de este movimiento. */
  saldoCentavos: number;
  creadoEn: string;
  motivo: string | null;
  usuario: string;
  compraFecha: string | null;
  abono: AbonoProveedor | null;
}

export interface LugarCompra {
  proveedorId: string | null;
  proveedor: string | null;
  fecha: string;
  costoUnidadCentavos: number;
  costoCentavos: number;
  presentacionNombre: string | null;
}
