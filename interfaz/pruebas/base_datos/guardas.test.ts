// La guarda de lote contra el host real: la regla que rompe sigue en el esquema
// migrado, el lote de verdad se deshace entero, el motivo llega como su
// ErrorDominio con su texto, y entre guardas de motivos distintos se sabe cuál
// fue sin que el diagnóstico deje nada escrito.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import {
  ejecutarConGuardas,
  ErrorDominio,
  guardaLote,
  guardaSinCambio,
  mensajeDeError,
  REGLA_GUARDA,
  type Sentencia,
} from '../../src/nucleo';
import { abrirEscenario, type Escenario } from '../ayudantes/escenarios/usuarios';

let e: Escenario;

beforeAll(async () => {
  e = await abrirEscenario();
  await e.ejecutar('CREATE TABLE nota_guarda (id TEXT PRIMARY KEY, n INTEGER NOT NULL) STRICT');
});
afterAll(() => e?.cerrar());
beforeEach(() => e.ejecutar('DELETE FROM nota_guarda'));

const nota = (id: string, n = 1): Sentencia => ({ sql: 'INSERT INTO nota_guarda (id, n) VALUES (?, ?)', parametros: [id, n] });
const notas = async () => (await e.filas('SELECT id FROM nota_guarda ORDER BY id')).map((f) => f.id);

async function resultado(lote: Sentencia[]): Promise<string> {
  try {
    await ejecutarConGuardas(e.adaptador, lote);
    return 'ok';
  } catch (error) {
    if (error instanceof ErrorDominio) return `${error.codigo}: ${mensajeDeError(error)}`;
    return `host: ${String(error)}`;
  }
}

describe('guardas de lote', () => {
  it('la regla que rompe la guarda sigue en la tabla de sesiones migrada', async () => {
    const [tabla] = await e.filas("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'sesion_caja'");
    expect(String(tabla?.sql)).toContain(`CONSTRAINT ${REGLA_GUARDA} CHECK`);
  });

  const casos: [string, () => Sentencia[], string, string[]][] = [
    ['una guarda que no se cumple deja pasar el lote', () => [nota('a'), guardaLote('caja_cerrada', '0 = 1'), nota('b')], 'ok', ['a', 'b']],
    [
      'una guarda que se cumple deshace también lo que iba antes',
      () => [nota('a'), guardaLote('caja_cerrada', 'EXISTS (SELECT 1 FROM nota_guarda WHERE id = ?)', ['a']), nota('b')],
      'caja_cerrada: La caja está cerrada. Ábrela primero.',
      [],
    ],
    [
      'sin cambio: un UPDATE que no tocó filas',
      () => [nota('a'), { sql: 'UPDATE nota_guarda SET n = 2 WHERE id = ?', parametros: ['nadie'] }, guardaSinCambio('gasto_anulado')],
      'gasto_anulado: Ese gasto ya está anulado.',
      [],
    ],
    [
      'sin cambio deja pasar el UPDATE que sí tocó',
      () => [nota('a'), { sql: 'UPDATE nota_guarda SET n = 2 WHERE id = ?', parametros: ['a'] }, guardaSinCambio('gasto_anulado')],
      'ok',
      ['a'],
    ],
    [
      'de dos motivos distintos se nombra el que se cumplió (el segundo)',
      () => [
        guardaLote('venta_anulada', '0 = 1'),
        nota('a'),
        guardaLote('devolucion_excede', 'EXISTS (SELECT 1 FROM nota_guarda WHERE id = ?)', ['a']),
      ],
      'devolucion_excede: No se puede devolver más de lo vendido.',
      [],
    ],
    [
      'de dos motivos distintos se nombra el que se cumplió (el primero)',
      () => [guardaLote('venta_anulada', '1 = 1'), nota('a'), guardaLote('devolucion_excede', '1 = 1')],
      'venta_anulada: Esa venta ya está cancelada.',
      [],
    ],
    [
      'otra falla del lote sale tal cual, sin motivo de guarda',
      () => [guardaLote('caja_cerrada', '0 = 1'), nota('a'), nota('a')],
      'host: UNIQUE constraint failed: nota_guarda.id',
      [],
    ],
  ];

  it.each(casos)('%s', async (_nombre, lote, esperado, quedan) => {
    expect(await resultado(lote())).toBe(esperado);
    expect(await notas()).toEqual(quedan);
    // La fila imposible nunca queda: ni del lote ni de su diagnóstico.
    expect(await e.filas("SELECT count(*) AS n FROM sesion_caja WHERE id = ''")).toEqual([{ n: 0 }]);
  });
});
