// Registros de clientes y de su cuenta tal como los leen y escriben sus repositorios.

export interface Cliente {
  id: string;
  negocioId: string;
  nombre: string;
  telefono: string | null;
  limiteCreditoCentavos: number;
  /** null: la deuda nunca se vence. */
  diasCredito: number | null;
  listaPreciosId: string | null;
  anuladoEn: string | null;
}

/** Lo que se escribe en el formulario de cliente, ya con importes en centavos. */
export interface DatosCliente {
  nombre: string;
  telefono?: string | null;
  limiteCreditoCentavos: number;
  diasCredito: number | null;
  listaPreciosId: string | null;
}

export interface DatosClienteValidos {
  nombre: string;
  telefono: string | null;
  limiteCreditoCentavos: number;
  diasCredito: number | null;
  listaPreciosId: string | null;
}

export const tiposMovimientoFiado = ['cargo', 'abono', 'ajuste', 'anulacion'] as const;
export type TipoMovimientoFiado = (typeof tiposMovimientoFiado)[number];

export type FormaAbono = 'efectivo' | 'transferencia';

/** Un renglón de la libreta del cliente: positivo sube la deuda, negativo la baja. */
export interface MovimientoFiado {
  id: string;
  negocioId: string;
  clienteId: string;
  usuarioId: string;
  montoCentavos: number;
  tipo: TipoMovimientoFiado;
  ventaId: string | null;
  sesionCajaId: string | null;
  motivo: string | null;
  formaPago: FormaAbono | null;
  redondeoEfectivoCentavos: number;
  anulaId: string | null;
  creadoEn: string;
}

/** Lo que el envejecimiento necesita de cada renglón. */
export interface RenglonSaldo {
  montoCentavos: number;
  creadoEn: string;
}

export interface SaldoEnvejecido {
  saldoCentavos: number;
  vencidoCentavos: number;
  diasVencido: number;
}

export interface ClienteConSaldo extends Cliente, SaldoEnvejecido {}

export interface CalculoAbono {
  /** Lo que baja de la deuda. */
  aplicadoCentavos: number;
  /** Lo que entrega el cliente. */
  cobradoCentavos: number;
  /** Lo entregado de más sobre la deuda. */
  redondeoCentavos: number;
}

/** Un renglón del estado de cuenta, con el saldo que queda después de él. */
export interface MovimientoCuenta extends MovimientoFiado {
  usuario: string;
  folio: number | null;
  saldoCentavos: number;
  /** Un abono que un renglón posterior anuló. */
  anulado: boolean;
}
