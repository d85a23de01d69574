// Formas de los periodos, de las filas que leen los lectores y de lo que
// devuelven las agregaciones. Importes en centavos, cantidades en milésimas.

/** Dos días calendario AAAA-MM-DD, ambos incluidos. */
export interface PeriodoReporte {
  desdeDia: string;
  hastaDia: string;
}

/** Instantes ISO UTC que cubre un periodo: desde <= creado_en < hasta. */
export interface RangoInstantes {
  desde: string;
  hasta: string;
}

export type MetodoPago = 'efectivo' | 'transferencia' | 'fiado';

export interface CobroVenta {
  metodoPago: string;
  montoCentavos: number;
}

export interface VentaDelPeriodo {
  dia: string;
  totalCentavos: number;
  descuentoCentavos: number;
  ivaCentavos: number;
  anulada: boolean;
  cobros: CobroVenta[];
}

export interface DevolucionDelPeriodo {
  dia: string;
  montoCentavos: number;
}

export interface VentasYDevoluciones {
  ventas: VentaDelPeriodo[];
  devoluciones: DevolucionDelPeriodo[];
}

export interface RenglonVendido {
  articuloId: string;
  nombre: string;
  cantidadMilesimas: number;
  importeCentavos: number;
  descuentoCentavos: number;
  devueltaMilesimas: number;
  costoUnitarioCentavos: number | null;
  costoActualCentavos: number | null;
}

export interface GastoDelPeriodo {
  categoria: string;
  montoCentavos: number;
  anulado: boolean;
}

export interface CompraDelPeriodo {
  proveedorId: string | null;
  proveedor: string | null;
  totalCentavos: number;
  formaPago: string;
  anulada: boolean;
}

export interface ComprasDelPeriodo {
  compras: CompraDelPeriodo[];
  /** Saldo de hoy por proveedor. */
  deudas: Map<string, number>;
}

export type TipoAjuste = 'merma' | 'ajuste' | 'conteo';

export interface AjusteInventario {
  dia: string;
  producto: string;
  tipo: TipoAjuste;
  cantidadMilesimas: number;
  costoCentavos: number | null;
  motivo: string | null;
}

export interface VentaDeArticulo {
  vendidoMilesimas: number;
  ultimaVenta: string | null;
}

export interface AbonoDelPeriodo {
  dia: string;
  cliente: string;
  montoCentavos: number;
  formaPago: string | null;
  anulado: boolean;
}

export interface VentaConCliente {
  cliente: string | null;
  totalCentavos: number;
  fiadoCentavos: number;
  anulada: boolean;
}

export interface VentaConPromocion {
  promocion: string;
  ventaId: string;
  importeCentavos: number;
  ahorroCentavos: number;
  anulada: boolean;
}

export interface IvaDelPeriodo {
  renglones: { ivaPuntosBase: number; ivaCentavos: number; pagadoCentavos: number }[];
  /** Cada devolución de un renglón; `veces` junta las de igual tasa e importe (1 si falta). */
  devueltos: { ivaPuntosBase: number; montoCentavos: number; veces?: number }[];
  fiadoCentavos: number;
}

export interface VentaConCajero {
  usuarioId: string;
  nombre: string;
  totalCentavos: number;
  descuentoCentavos: number;
  anulada: boolean;
}

export interface FilaInventario {
  nombre: string;
  categoria: string | null;
  existenciaMilesimas: number;
  costoCentavos: number | null;
  precioCentavos: number;
}

// ---------------------------------------------------------------- resultados

export interface CifrasDia {
  tickets: number;
  canceladas: number;
  ventasCentavos: number;
  descuentoCentavos: number;
  devolucionesCentavos: number;
  totalCentavos: number;
  efectivoCentavos: number;
  transferenciaCentavos: number;
  fiadoCentavos: number;
  ivaCentavos: number;
}

export interface VentasPorDia {
  dias: ({ dia: string } & CifrasDia)[];
  total: CifrasDia;
}

export interface RentabilidadProducto {
  articuloId: string;
  nombre: string;
  cantidadMilesimas: number;
  ventaCentavos: number;
  costoCentavos: number | null;
  gananciaCentavos: number | null;
  margenPuntosBase: number | null;
  costoEstimado: boolean;
}

export interface TotalRentabilidad {
  ventaCentavos: number;
  costoCentavos: number;
  gananciaCentavos: number;
  ventaSinCostoCentavos: number;
  productosSinCosto: number;
  costoEstimado: boolean;
}

export interface Rentabilidad {
  productos: RentabilidadProducto[];
  total: TotalRentabilidad;
}

export interface GananciaDelPeriodo {
  ventasCentavos: number;
  costoCentavos: number;
  gananciaBrutaCentavos: number;
  gastosCentavos: number;
  gananciaCentavos: number;
  comprasCentavos: number;
  ventaSinCostoCentavos: number;
  productosSinCosto: number;
  costoEstimado: boolean;
}

export interface GastosPorCategoria {
  categorias: { categoria: string; gastos: number; totalCentavos: number }[];
  total: { gastos: number; totalCentavos: number };
}

export interface CifrasProveedor {
  compras: number;
  totalCentavos: number;
  contadoCentavos: number;
  creditoCentavos: number;
  debeCentavos: number;
}

export interface ComprasPorProveedor {
  proveedores: ({ proveedorId: string | null; proveedor: string | null } & CifrasProveedor)[];
  total: CifrasProveedor;
}

export interface FilaValorada extends FilaInventario {
  valorCostoCentavos: number;
  valorVentaCentavos: number;
}

export interface ValorExistencias<F extends FilaValorada = FilaValorada> {
  filas: F[];
  total: { valorCostoCentavos: number; valorVentaCentavos: number };
  sinCosto: number;
  negativos: number;
}

export interface FilaSinVenta extends FilaInventario {
  vendidoMilesimas: number;
  ultimaVenta: string | null;
}

export interface AjusteValorado extends AjusteInventario {
  valorCentavos: number | null;
}

export interface AjustesValorados {
  filas: AjusteValorado[];
  perdidaCentavos: number;
  ganadoCentavos: number;
  sinCosto: number;
}

export interface ClienteSaldo {
  nombre: string;
  saldoCentavos: number;
  vencidoCentavos: number;
}

export interface SaldosDeFiado<C extends ClienteSaldo> {
  filas: C[];
  total: { saldoCentavos: number; vencidoCentavos: number };
}

export interface AbonosDeClientes {
  filas: AbonoDelPeriodo[];
  total: { montoCentavos: number; efectivoCentavos: number; transferenciaCentavos: number };
  anulados: number;
}

export interface CifrasCliente {
  tickets: number;
  totalCentavos: number;
  fiadoCentavos: number;
}

export interface VentasPorCliente {
  // El grupo sin cliente sale como "Público en general", siempre al final.
  filas: ({ cliente: string; sinCliente: boolean } & CifrasCliente)[];
  total: CifrasCliente;
}

export interface CifrasPromocion {
  tickets: number;
  vendidoCentavos: number;
  ahorroCentavos: number;
}

export interface VentasPorPromocion {
  filas: ({ promocion: string } & CifrasPromocion)[];
  total: CifrasPromocion;
}

export interface CifrasCajero {
  tickets: number;
  canceladas: number;
  descuentoCentavos: number;
  totalCentavos: number;
}

export interface VentasPorCajero {
  filas: ({ usuarioId: string; cajero: string } & CifrasCajero)[];
  total: CifrasCajero;
}

export interface CifrasIva {
  vendidoCentavos: number;
  devueltoCentavos: number;
  netoCentavos: number;
  ivaCentavos: number;
  baseCentavos: number;
}

export interface IvaPorTasa {
  tasas: ({ ivaPuntosBase: number } & CifrasIva)[];
  total: CifrasIva;
}

export interface GananciaDelMes {
  mes: string;
  gastos: GastosPorCategoria;
  ganancia: GananciaDelPeriodo;
}
