import { describe, expect, it } from 'vitest';
import { restarDias } from '../../nucleo';
import {
  MS_HORA,
  MS_DIA,
  clasificarCopia,
  copiaMasReciente,
  elegirCopiasABorrar,
  nombreCopiaExportada,
  tocaCopia,
  tocaCopiaUsb,
} from './politica';
import type { CopiaConDia, InspeccionCopia } from './tipos';

const AHORA = Date.parse('2025-03-10T18:00:00.000Z');

describe('cuándo toca copiar', () => {
  it.each([
    ['sin copias', null, true],
    ['19 h 59 min después', AHORA - (20 * MS_HORA - 60000), false],
    ['justo 20 h después', AHORA - 20 * MS_HORA, true],
    ['la última en el futuro', AHORA + 60000, true],
    ['recién hecha', AHORA, false],
  ])('%s', (_caso, ultima, toca) => {
    expect(tocaCopia(ultima, AHORA)).toBe(toca);
  });

  it.each([
    [null, true],
    [AHORA - 7 * MS_DIA + 1, false],
    [AHORA - 7 * MS_DIA, true],
  ])('USB con la última en %s', (ultima, toca) => {
    expect(tocaCopiaUsb(ultima, AHORA)).toBe(toca);
  });

  it('la más reciente no está en el futuro, salvo que todas lo estén', () => {
    const c = (creadaEn: number) => ({ nombre: `c${creadaEn}`, bytes: 1, creadaEn });
    expect(copiaMasReciente([c(AHORA + 5), c(AHORA - 10), c(AHORA - 1)], AHORA)?.creadaEn).toBe(AHORA - 1);
    expect(copiaMasReciente([c(AHORA + 9), c(AHORA + 5)], AHORA)?.creadaEn).toBe(AHORA + 5);
    expect(copiaMasReciente([], AHORA)).toBeNull();
  });
});

describe('qué copias se borran', () => {
  const copia = (dia: string, hora = 12, nombre?: string): CopiaConDia => {
    const creadaEn = Date.parse(`${dia}T${String(hora).padStart(2, '0')}:00:00.000Z`);
    return { nombre: nombre ?? `quelma-copia-${creadaEn}.db`, bytes: 10, creadaEn, dia };
  };

  it('de 40 copias diarias quedan los últimos 7 días y una por semana de las 4 últimas', () => {
    // 2025-03-12 es miércoles: la semana va del lunes 10 al domingo 16.
    const hoy = '2025-03-12';
    const copias = Array.from({ length: 40 }, (_, i) => copia(restarDias(hoy, i)));
    const borradas = new Set(elegirCopiasABorrar(copias, hoy));
    const quedan = copias.filter((c) => !borradas.has(c.nombre)).map((c) => c.dia);
    // Del 6 al 12 por día; el 2 (domingo), el 23 y el 16 de febrero, de las semanas anteriores.
    expect(quedan).toEqual([
      '2025-03-12',
      '2025-03-11',
      '2025-03-10',
      '2025-03-09',
      '2025-03-08',
      '2025-03-07',
      '2025-03-06',
      '2025-03-02',
      '2025-02-23',
    ]);
  });

  it('de tres copias en un día reciente queda la más nueva; las fechadas después de hoy nunca se borran', () => {
    const hoy = '2025-03-12';
    const copias = [
      copia('2025-03-12', 15),
      copia('2025-03-10', 9),
      copia('2025-03-10', 13),
      copia('2025-03-10', 11),
      copia('2025-03-13', 8),
      { ...copia('2025-03-01'), dia: 'basura' },
    ];
    expect(elegirCopiasABorrar(copias, hoy)).toEqual([copias[3]?.nombre, copias[1]?.nombre]);
  });

  it('a la misma hora desempata el nombre, el mayor primero; sin día de hoy no se borra nada', () => {
    const a = copia('2025-03-10', 9, 'quelma-copia-a.db');
    const b = copia('2025-03-10', 9, 'quelma-copia-b.db');
    expect(elegirCopiasABorrar([a, b], '2025-03-12')).toEqual(['quelma-copia-a.db']);
    expect(elegirCopiasABorrar([a, b], '12/03/2025')).toEqual([]);
  });
});

describe('nombre de la copia portátil', () => {
  it.each([
    ['Mi tienda: centro/norte.', 'Quelma Mi tienda centro norte 2025-03-01.quelma'],
    ['<>:"/\\|?*', 'Quelma 2025-03-01.quelma'],
    ['  Abarrotes\t\n"Lupita"  ', 'Quelma Abarrotes Lupita 2025-03-01.quelma'],
    [`${'a'.repeat(58)} .b`, `Quelma ${'a'.repeat(58)} 2025-03-01.quelma`],
    ['ñ'.repeat(70), `Quelma ${'ñ'.repeat(60)} 2025-03-01.quelma`],
  ])('%j', (nombre, esperado) => {
    expect(nombreCopiaExportada(nombre, '2025-03-01')).toBe(esperado);
  });
});

describe('clase de una copia', () => {
  const base: InspeccionCopia = { valida: true, version: 5, negocioId: 'n1', ultimaVenta: null, ventas: 0 };
  it.each([
    [{ valida: false }, 'danada'],
    [{ version: 6 }, 'mas_nueva'],
    [{ negocioId: null }, 'sin_negocio'],
    [{ negocioId: 'n2' }, 'otro_negocio'],
    [{ version: 4 }, 'lista'],
  ])('%j', (cambio, tipo) => {
    expect(clasificarCopia({ ...base, ...cambio }, { negocioId: 'n1', versionApp: 5 })).toEqual({ tipo });
  });
});
