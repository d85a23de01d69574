// Periodos con nombre, relativos al día de hoy del negocio, y fechas libres de
// hasta un año. La aritmética va sobre fechas de calendario, sin zona.
import { diaEnZona, interpretarDia, restarDias, separarMiles, zonaHorariaNegocio } from '../../nucleo';
import type { PeriodoReporte } from './tipos';

export type IdPeriodo = 'hoy' | 'ayer' | 'semana' | 'mes' | 'mes-pasado' | 'otras';

export const periodosReporte: readonly { id: IdPeriodo; nombre: string }[] = [
  { id: 'hoy', nombre: 'Hoy' },
  { id: 'ayer', nombre: 'Ayer' },
  { id: 'semana', nombre: 'Esta semana' },
  { id: 'mes', nombre: 'Este mes' },
  { id: 'mes-pasado', nombre: 'Mes pasado' },
  { id: 'otras', nombre: 'Otras fechas' },
];

/** Ambos extremos incluidos. */
export const diasMaximosPeriodo = 366;

const MS_DIA = 86_400_000;

/** Hoy en la zona del negocio, no en la de la computadora. */
export function hoyNegocio(ahora: Date = new Date()): string {
  return diaEnZona(ahora, zonaHorariaNegocio);
}

function diaValido(dia: string): number {
  const ms = interpretarDia(dia);
  if (ms === null) throw new Error(`Día no válido: ${dia}`);
  return ms;
}

export function rangoDePeriodo(id: Exclude<IdPeriodo, 'otras'>, hoy: string): PeriodoReporte {
  const ms = diaValido(hoy);
  switch (id) {
    case 'hoy':
      return { desdeDia: hoy, hastaDia: hoy };
    case 'ayer': {
      const ayer = restarDias(hoy, 1);
      return { desdeDia: ayer, hastaDia: ayer };
    }
    case 'semana': {
      // Domingo = 0: el lunes se queda en sí mismo y el domingo regresa seis días.
      const diaSemana = new Date(ms).getUTCDay();
      return { desdeDia: restarDias(hoy, (diaSemana + 6) % 7), hastaDia: hoy };
    }
    case 'mes':
      return { desdeDia: `${hoy.slice(0, 7)}-01`, hastaDia: hoy };
    case 'mes-pasado': {
      const ultimo = restarDias(`${hoy.slice(0, 7)}-01`, 1);
      return { desdeDia: `${ultimo.slice(0, 7)}-01`, hastaDia: ultimo };
    }
  }
}

/** null cuando las dos fechas sirven; si no, el texto para el usuario. */
export function validarFechas(periodo: PeriodoReporte): string | null {
  const desde = interpretarDia(periodo.desdeDia);
  const hasta = interpretarDia(periodo.hastaDia);
  // Un día que no existe (30 de febrero) no es una fecha escrita.
  if (desde === null || hasta === null) return 'Escribe las dos fechas.';
  if (periodo.desdeDia > periodo.hastaDia) return 'La primera fecha va antes que la segunda.';
  if ((hasta - desde) / MS_DIA + 1 > diasMaximosPeriodo) return 'Elige un periodo de un año o menos.';
  return null;
}

// Décimas redondeadas a la mitad hacia arriba, sin el ".0".
function conDecimal(decimas: number): string {
  const entero = Math.floor(decimas / 10);
  const d = decimas % 10;
  return d === 0 ? separarMiles(entero) : `${separarMiles(entero)}.${d}`;
}

/** Etiqueta corta para los ejes: $999, $1.5 mil, $15 mil, $2.3 M. */
export function dineroCorto(centavos: number): string {
  const n = Math.floor((Math.abs(centavos) + 50) / 100);
  const signo = centavos < 0 && n > 0 ? '-' : '';
  if (n < 1000) return `${signo}$${separarMiles(n)}`;
  if (n < 1_000_000) {
    const texto = n < 10_000 ? conDecimal(Math.floor((n + 50) / 100)) : separarMiles(Math.floor((n + 500) / 1000));
    return `${signo}$${texto} mil`;
  }
  return `${signo}$${conDecimal(Math.floor((n + 50_000) / 100_000))} M`;
}
