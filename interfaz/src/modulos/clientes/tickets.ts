// Tickets de la cuenta del cliente: el recibo de un abono y el estado de cuenta.
import { formatearPesos } from '../../nucleo';
import {
  filaConcepto,
  filasEncabezadoNegocio,
  filaTitulo,
  formatearFechaTicket,
  SEPARADOR,
  type DocumentoTicket,
} from '../impresion';
import type { DatosNegocio } from '../impresion';
import { descripcionMovimientoCliente } from './reglas';
import type { FormaAbono, MovimientoCuenta } from './tipos';

export interface ReciboAbono {
  negocio: DatosNegocio;
  cliente: string;
  zonaHoraria: string;
  atendio: string;
  creadoEn: string;
  forma: FormaAbono;
  debiaCentavos: number;
  aplicadoCentavos: number;
  cobradoCentavos: number;
  redondeoCentavos: number;
  saldoCentavos: number;
}

export function armarReciboAbono(r: ReciboAbono): DocumentoTicket {
  const documento: DocumentoTicket = [
    ...filasEncabezadoNegocio(r.negocio),
    filaTitulo('RECIBO DE ABONO'),
    SEPARADOR,
    filaConcepto('Cliente', r.cliente),
    filaConcepto('Fecha', formatearFechaTicket(r.creadoEn, r.zonaHoraria)),
    filaConcepto('Atendió', r.atendio),
    filaConcepto('Forma', r.forma === 'efectivo' ? 'Efectivo' : 'Transferencia'),
    SEPARADOR,
    filaConcepto('Debía', formatearPesos(r.debiaCentavos)),
    filaConcepto('Abono', formatearPesos(r.aplicadoCentavos), true),
  ];
  if (r.redondeoCentavos > 0) {
    documento.push(filaConcepto('Redondeo', formatearPesos(r.redondeoCentavos)), filaConcepto('Entregó', formatearPesos(r.cobradoCentavos)));
  }
  documento.push(SEPARADOR, filaConcepto('Debe ahora', formatearPesos(r.saldoCentavos), true));
  return documento;
}

/** Con signo siempre: "+$100.00" sube la deuda, "-$60.00" la baja. */
export function pesosConSigno(centavos: number): string {
  return centavos > 0 ? `+${formatearPesos(centavos)}` : formatearPesos(centavos);
}

export interface EstadoCuenta {
  negocio: DatosNegocio;
  cliente: string;
  zonaHoraria: string;
  creadoEn: string;
  movimientos: readonly MovimientoCuenta[];
  saldoCentavos: number;
  vencidoCentavos: number;
}

export function armarEstadoCuenta(e: EstadoCuenta): DocumentoTicket {
  const documento: DocumentoTicket = [
    ...filasEncabezadoNegocio(e.negocio),
    filaTitulo('ESTADO DE CUENTA'),
    SEPARADOR,
    filaConcepto('Cliente', e.cliente),
    filaConcepto('Fecha', formatearFechaTicket(e.creadoEn, e.zonaHoraria)),
    SEPARADOR,
  ];
  const ordenados = [...e.movimientos].sort((a, b) =>
    a.creadoEn !== b.creadoEn ? (a.creadoEn < b.creadoEn ? -1 : 1) : a.id < b.id ? -1 : a.id > b.id ? 1 : 0,
  );
  for (const m of ordenados) {
    documento.push(
      filaConcepto(`${formatearFechaTicket(m.creadoEn, e.zonaHoraria)} ${descripcionMovimientoCliente(m)}`, pesosConSigno(m.montoCentavos)),
    );
  }
  documento.push(SEPARADOR, filaConcepto('Debe', formatearPesos(e.saldoCentavos), true));
  if (e.vencidoCentavos > 0) documento.push(filaConcepto('Vencido', formatearPesos(e.vencidoCentavos), true));
  return documento;
}
