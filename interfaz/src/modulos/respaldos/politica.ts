// Reglas de cuándo copiar, qué copias quedan y cómo se llama una copia portátil.
import { interpretarDia } from '../../nucleo';
import type { Copia, CopiaConDia, InspeccionCopia, RevisionCopia } from './tipos';

export const MS_HORA = 3600000;
export const MS_DIA = 86400000;
export const HORAS_ENTRE_COPIAS = 20;
export const DIAS_ENTRE_COPIAS_USB = 7;
export const LARGO_NOMBRE_EXPORTADO = 60;

/** Toca copiar si no hay copia, si la última está en el futuro o si ya pasaron 20 horas. */
export function tocaCopia(ultima: number | null, ahora: number): boolean {
  if (ultima === null) return true;
  if (ultima > ahora) return true;
  return ahora - ultima >= HORAS_ENTRE_COPIAS * MS_HORA;
}

/** La más nueva que no está en el futuro; si todas lo están, la más cercana. */
export function copiaMasReciente<C extends Copia>(copias: readonly C[], ahora: number): C | null {
  let pasada: C | null = null;
  let futura: C | null = null;
  for (const c of copias) {
    if (c.creadaEn <= ahora) {
      if (pasada === null || c.creadaEn > pasada.creadaEn) pasada = c;
    } else if (futura === null || c.creadaEn < futura.creadaEn) {
      futura = c;
    }
  }
  return pasada ?? futura;
}

export function tocaCopiaUsb(ultima: number | null, ahora: number): boolean {
  return ultima === null || ahora - ultima >= DIAS_ENTRE_COPIAS_USB * MS_DIA;
}

/** Días desde 1970-01-01 de un día AAAA-MM-DD tomado como fecha UTC; null si no es un día. */
export function diaDeFecha(dia: string): number | null {
  const ms = interpretarDia(dia);
  return ms === null ? null : Math.round(ms / MS_DIA);
}

/** Semanas de lunes a domingo (el 1970-01-01 fue jueves). */
export function numeroSemana(dia: number): number {
  return Math.floor((dia + 3) / 7);
}

/**
 * Nombres de las copias que sobran: quedan la más nueva, la más nueva de cada uno de
 * los últimos 7 días, la más nueva de cada una de las últimas 4 semanas y toda copia
 * fechada después de hoy (el reloj pudo haberse atrasado).
 */
export function elegirCopiasABorrar(copias: readonly CopiaConDia[], hoy: string): string[] {
  const numeroHoy = diaDeFecha(hoy);
  if (numeroHoy === null) return [];
  const semanaHoy = numeroSemana(numeroHoy);
  const ordenadas = [...copias].sort((a, b) => b.creadaEn - a.creadaEn || b.nombre.localeCompare(a.nombre));
  const dias = new Set<number>();
  const semanas = new Set<number>();
  const borrar: string[] = [];
  ordenadas.forEach((copia, i) => {
    const dia = diaDeFecha(copia.dia);
    if (dia === null || dia > numeroHoy) return;
    const semana = numeroSemana(dia);
    let queda = false;
    if (i === 0) {
      queda = true;
      dias.add(dia);
      semanas.add(semana);
    }
    if (numeroHoy - dia < 7 && !dias.has(dia)) {
      queda = true;
      dias.add(dia);
    }
    if (semanaHoy - semana < 4 && !semanas.has(semana)) {
      queda = true;
      semanas.add(semana);
    }
    if (!queda) borrar.push(copia.nombre);
  });
  return borrar;
}

/** Nombre sugerido de una copia portátil: sin caracteres que un sistema de archivos rechace. */
export function nombreCopiaExportada(nombreNegocio: string, dia: string): string {
  let nombre = nombreNegocio
    .replace(/[\u0000-\u001f]/g, ' ')
    .replace(/[<>:"/\\|?*]/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
  nombre = Array.from(nombre).slice(0, LARGO_NOMBRE_EXPORTADO).join('').replace(/[\s.]+$/, '');
  return nombre === '' ? `Quelma ${dia}.quelma` : `Quelma ${nombre} ${dia}.quelma`;
}

export function clasificarCopia(
  inspeccion: InspeccionCopia,
  actual: { negocioId: string; versionApp: number },
): RevisionCopia {
  if (!inspeccion.valida) return { tipo: 'danada' };
  if (inspeccion.version > actual.versionApp) return { tipo: 'mas_nueva' };
  if (inspeccion.negocioId === null) return { tipo: 'sin_negocio' };
  if (inspeccion.negocioId === actual.negocioId) return { tipo: 'lista' };
  return { tipo: 'otro_negocio' };
}
