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
