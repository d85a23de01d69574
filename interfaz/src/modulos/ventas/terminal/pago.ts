// El reparto del cobro en la terminal: transferencia y fiado exactos, el
// efectivo redondeado arriba a 50 centavos, y el texto del botón de cobrar.
import { redondearEfectivoArriba } from '../../../nucleo';
import type { Pago } from '../reglas';

export const formasPago = [
  { forma: 'efectivo', texto: 'Efectivo' },
  { forma: 'transferencia', texto: 'Transferencia' },
  { forma: 'fiado', texto: 'Fiado' },
  { forma: 'mixto', texto: 'Mixto' },
] as const;
export type FormaPago = (typeof formasPago)[number]['forma'];

/** Billetes para el pago rápido, en centavos. */
export const montosRapidos = [2000, 5000, 10000, 20000, 50000, 100000] as const;

export interface ResultadoPago {
  aPagarEfectivoCentavos: number;
  redondeoCentavos: number;
  faltanCentavos: number;
  cambioCentavos: number;
  listo: boolean;
  pagos: Pago[];
}

/** Total, la parte por transferencia, lo que entrega en efectivo y la parte al fiado (null cuenta 0). */
export function calcularPagoTerminal(
  totalCentavos: number,
  transferenciaCentavos: number | null,
  efectivoCentavos: number | null,
  fiadoCentavos: number | null,
): ResultadoPago {
  const x = transferenciaCentavos ?? 0;
  const g = efectivoCentavos ?? 0;
  const f = fiadoCentavos ?? 0;
  const o = totalCentavos - x - f;
  if (o < 0) return { aPagarEfectivoCentavos: 0, redondeoCentavos: 0, faltanCentavos: 0, cambioCentavos: 0, listo: false, pagos: [] };
  const r = redondearEfectivoArriba(o);
  const pagos: Pago[] = [];
  if (f > 0) pagos.push({ metodoPago: 'fiado', recibidoCentavos: f });
  if (x > 0) pagos.push({ metodoPago: 'transferencia', recibidoCentavos: x });
  if (o > 0 && g > 0) pagos.push({ metodoPago: 'efectivo', recibidoCentavos: g });
  return {
    aPagarEfectivoCentavos: r,
    redondeoCentavos: r - o,
    faltanCentavos: Math.max(0, r - g),
    cambioCentavos: o === 0 ? 0 : Math.max(0, g - r),
    listo: o === 0 || g >= r,
    pagos,
  };
}

export interface EstadoBotonCobro {
  listo: boolean;
  texto: string;
}

/** Cuándo se puede cobrar y qué dice el botón; sin listo, la primera razón que aplica. */
export function botonCobro(s: {
  pago: ResultadoPago;
  forma: FormaPago;
  totalCentavos: number;
  transferenciaCentavos: number | null;
  fiadoCentavos: number | null;
  faltaAutorizacion: boolean;
  imprimir: boolean;
}): EstadoBotonCobro {
  const fiadoMal = s.forma === 'fiado' && (s.fiadoCentavos === null || s.fiadoCentavos <= 0);
  if (s.pago.listo && !fiadoMal && !s.faltaAutorizacion) {
    const soloFiado = s.forma === 'fiado' && s.pago.pagos.length === 1 && s.pago.pagos[0]?.metodoPago === 'fiado';
    return { listo: true, texto: `${soloFiado ? 'Apuntar' : 'Cobrar'} ${s.imprimir ? 'e imprimir ticket' : 'sin ticket'}` };
  }
  if (s.faltaAutorizacion) return { listo: false, texto: 'Falta que lo autorice un encargado' };
  if ((s.transferenciaCentavos ?? 0) > s.totalCentavos) return { listo: false, texto: 'Revisa la transferencia' };
  if ((s.fiadoCentavos ?? 0) > s.totalCentavos || fiadoMal) return { listo: false, texto: 'Revisa lo que se apunta' };
  return { listo: false, texto: 'Falta dinero para cobrar' };
}
