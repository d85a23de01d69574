// Del periodo de días a los instantes que cubre, y los dos órdenes de nombres.
import { diaLocal, interpretarDia, rangoDelDia, restarDias, sumarMeses } from '../../nucleo';
import type { PeriodoReporte, RangoInstantes } from './tipos';

/** De la medianoche local del primer día a la medianoche local que cierra el último. */
export function rangoInstantes(periodo: PeriodoReporte): RangoInstantes {
  if (interpretarDia(periodo.desdeDia) === null || interpretarDia(periodo.hastaDia) === null) {
    throw new Error(`Periodo no válido: ${periodo.desdeDia} a ${periodo.hastaDia}`);
  }
  return { desde: rangoDelDia(periodo.desdeDia).desde, hasta: rangoDelDia(periodo.hastaDia).hasta };
}

/** Día calendario local (de la computadora) de un instante guardado. */
export function diaDeInstante(instante: string): string {
  const fecha = new Date(instante);
  if (Number.isNaN(fecha.getTime())) throw new Error(`Instante no válido: ${instante}`);
  return diaLocal(fecha);
}

/** Del primero al último día del mes AAAA-MM. */
export function periodoDelMes(mes: string): PeriodoReporte {
  const siguiente = sumarMeses(mes, 1);
  return { desdeDia: `${sumarMeses(mes, 0)}-01`, hastaDia: restarDias(`${siguiente}-01`, 1) };
}

const colacion = new Intl.Collator('es-MX');
const colacionBase = new Intl.Collator('es-MX', { sensitivity: 'base' });

/** Orden del español: acentos y mayúsculas solo desempatan. */
export function compararNombres(a: string, b: string): number {
  return colacion.compare(a, b);
}

/** Orden del español sin fijarse en acentos ni mayúsculas. */
export function compararSinAcentos(a: string, b: string): number {
  return colacionBase.compare(a, b);
}
