// Reparto de la existencia en lotes y estados de caducidad.
import { describe, expect, it } from 'vitest';
import {
  compararLotes,
  consejoCaducidad,
  diaCorto,
  estadoCaducidad,
  etiquetaCaducidad,
  hoyDelNegocio,
  lotesMasCaros,
  repartirExistenciaEnLotes,
  resumirCaducidad,
} from './lotes';
import type { Lote, LoteConExistencia } from './tipos';

function lote(renglonId: string, fecha: string, cantidadMilesimas: number, extra: Partial<LoteConExistencia> = {}): LoteConExistencia {
  return {
    renglonId,
    compraId: `c-${renglonId}`,
    articuloId: 'a',
    fecha,
    creadoEn: `${fecha}T12:00:00.000Z`,
    cantidadMilesimas,
    costoUnidadCentavos: 1000,
    caducidad: null,
    proveedor: null,
    quedanMilesimas: cantidadMilesimas,
    ...extra,
  };
}

describe('repartirExistenciaEnLotes', () => {
  const viejo = lote('r1', '2025-01-01', 20_000);
  const nuevo = lote('r2', '2025-02-01', 24_000);
  it.each([
    [30_000, [['r1', 6_000], ['r2', 24_000]], 0],
    [50_000, [['r1', 20_000], ['r2', 24_000]], 6_000],
    [24_000, [['r2', 24_000]], 0],
    [0, [], 0],
    [-5_000, [], 0],
  ])('existencia %i', (existencia, esperado, sinLote) => {
    // El orden de entrada no importa: lo nuevo recibe primero.
    const r = repartirExistenciaEnLotes(existencia, [nuevo, viejo]);
    expect(r.lotes.map((l) => [l.renglonId, l.quedanMilesimas])).toEqual(esperado);
    expect(r.sinLoteMilesimas).toBe(sinLote);
  });

  it('lotes del mismo día se ordenan por instante y luego por renglón', () => {
    const a: Lote = { ...lote('r9', '2025-03-01', 1), creadoEn: '2025-03-01T10:00:00.000Z' };
    const b: Lote = { ...lote('r1', '2025-03-01', 1), creadoEn: '2025-03-01T11:00:00.000Z' };
    const c: Lote = { ...lote('r2', '2025-03-01', 1), creadoEn: '2025-03-01T11:00:00.000Z' };
    expect([c, b, a].sort(compararLotes).map((l) => l.renglonId)).toEqual(['r9', 'r1', 'r2']);
    expect(repartirExistenciaEnLotes(1, [a, b, c]).lotes.map((l) => l.renglonId)).toEqual(['r2']);
  });
});

describe('estadoCaducidad y su etiqueta', () => {
  it.each([
    ['2025-03-09', null, 'por_caducar', 'Faltan 7 días'],
    ['2025-03-10', null, 'vigente', 'Faltan 8 días'],
    ['2025-03-02', 0, 'por_caducar', 'Caduca hoy'],
    ['2025-03-03', 3, 'por_caducar', 'Caduca mañana'],
    ['2025-03-03', 0, 'vigente', 'Faltan 1 días'],
    ['2025-03-01', 0, 'caducado', 'Caducó ayer'],
    ['2025-02-20', 7, 'caducado', 'Caducó hace 10 días'],
    ['2024-02-30', 7, 'sin_fecha', 'Sin fecha'],
    [null, 7, 'sin_fecha', 'Sin fecha'],
  ] as const)('caduca %s con aviso %s', (caducidad, aviso, tipo, texto) => {
    const estado = estadoCaducidad(caducidad, '2025-03-02', aviso);
    expect(estado.tipo).toBe(tipo);
    expect(etiquetaCaducidad(estado).texto).toBe(texto);
  });

  it('de marzo a abril cuenta días de calendario aunque en medio cambie la hora en otras zonas', () => {
    expect(estadoCaducidad('2025-04-05', '2025-03-01', 60)).toEqual({ tipo: 'por_caducar', dias: 35 });
  });

  it('hoy es el día del negocio: a las 11:30 p. m. de la Ciudad de México ya es mañana en UTC', () => {
    const antes = hoyDelNegocio('2025-03-02T05:30:00.000Z');
    const despues = hoyDelNegocio('2025-03-02T06:00:00.000Z');
    expect([antes, despues]).toEqual(['2025-03-01', '2025-03-02']);
    expect(etiquetaCaducidad(estadoCaducidad('2025-03-01', antes, 0)).texto).toBe('Caduca hoy');
    expect(etiquetaCaducidad(estadoCaducidad('2025-03-01', despues, 0)).texto).toBe('Caducó ayer');
  });

  it('una fecha de hoy inválida deja todo sin fecha', () => {
    expect(estadoCaducidad('2025-03-01', 'ayer', 7)).toEqual({ tipo: 'sin_fecha' });
  });
});

describe('resumirCaducidad y consejoCaducidad', () => {
  const hoy = '2025-03-02';
  it('con uno caducado y otro por caducar resume solo lo caducado, sumando todos los caducados', () => {
    const lotes = [
      lote('r1', '2025-01-01', 2_000, { caducidad: '2025-02-27' }),
      lote('r2', '2025-01-02', 1_500, { caducidad: '2025-02-25' }),
      lote('r3', '2025-01-03', 4_000, { caducidad: '2025-03-04' }),
    ];
    const r = resumirCaducidad(lotes, hoy, null);
    expect(r).toEqual({ tipo: 'caducado', caducidad: '2025-02-25', dias: -5, cantidadMilesimas: 3_500 });
    expect(consejoCaducidad(r!, 'kg')).toBe('3.5 kg caducaron desde el 25 feb 2025. Revísalas antes de vender.');
  });

  it('sin caducados toma la fecha más próxima por caducar y suma los lotes de esa fecha', () => {
    const lotes = [
      lote('r1', '2025-01-01', 2_000, { caducidad: '2025-03-05' }),
      lote('r2', '2025-01-02', 1_000, { caducidad: '2025-03-05' }),
      lote('r3', '2025-01-03', 4_000, { caducidad: '2025-03-06' }),
      lote('r4', '2025-01-04', 4_000, { caducidad: '2025-12-01' }),
      lote('r5', '2025-01-05', 4_000),
    ];
    const r = resumirCaducidad(lotes, hoy, null);
    expect(r).toEqual({ tipo: 'por_caducar', caducidad: '2025-03-05', dias: 3, cantidadMilesimas: 3_000 });
    expect(consejoCaducidad(r!, null)).toBe('Vende primero las que caducan el 5 mar 2025 (3 pza).');
    expect(consejoCaducidad({ ...r!, dias: 0, caducidad: hoy }, 'L')).toBe('Vende primero las que caducan hoy, 2 mar 2025 (3 L).');
  });

  it('nada caducado ni por caducar da null', () => {
    expect(resumirCaducidad([lote('r1', '2025-01-01', 1_000, { caducidad: '2025-06-01' }), lote('r2', '2025-01-01', 1)], hoy, 7)).toBeNull();
  });
});

describe('lotesMasCaros', () => {
  it('suma lo que queda de otras compras más caras y da el costo más alto', () => {
    const lotes = [
      lote('r1', '2025-01-01', 1_000, { costoUnidadCentavos: 1200, compraId: 'A', quedanMilesimas: 500 }),
      lote('r2', '2025-01-02', 1_000, { costoUnidadCentavos: 1500, compraId: 'B', quedanMilesimas: 1_000 }),
      lote('r3', '2025-01-03', 1_000, { costoUnidadCentavos: 1900, compraId: 'C', quedanMilesimas: 1_000 }),
      lote('r4', '2025-01-04', 1_000, { costoUnidadCentavos: 900, compraId: 'D', quedanMilesimas: 1_000 }),
    ];
    expect(lotesMasCaros(lotes, 1000, 'C')).toEqual({ cantidadMilesimas: 1_500, costoMaximoCentavos: 1500 });
    expect(lotesMasCaros(lotes, 1000, null)).toEqual({ cantidadMilesimas: 2_500, costoMaximoCentavos: 1900 });
    expect(lotesMasCaros(lotes, 1900, null)).toBeNull();
  });
});

describe('diaCorto', () => {
  it.each([
    ['2024-03-03', '3 mar 2024'],
    ['2025-09-15', '15 sep 2025'],
    ['2025-12-01', '1 dic 2025'],
  ])('%s', (dia, texto) => expect(diaCorto(dia)).toBe(texto));
});
