// Lo que se declara de cada tabla que viaja a la nube contra el esquema migrado
// de verdad: cada columna declarada existe, y cada columna de la tabla viaja, es
// de control o está declarada como local. Una migración que agrega una columna
// sin decir si sube falla aquí, antes de perder ese dato en una restauración.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { COLUMNAS_CONTROL, entidadesSync, mutabilidadPorEntidad, tablas } from '../../src/modulos/nube';
import { abrirEscenario, type Escenario } from '../ayudantes/escenarios/usuarios';

let e: Escenario;

beforeAll(async () => {
  e = await abrirEscenario();
});
afterAll(() => e?.cerrar());

async function columnasDe(tabla: string): Promise<string[]> {
  return (await e.filas('SELECT name FROM pragma_table_info(?) ORDER BY cid', [tabla])).map((f) => String(f.name));
}

describe('descriptores de las tablas que viajan', () => {
  it.each(Object.entries(tablas))('%s coincide con PRAGMA table_info', async (tabla, d) => {
    const reales = await columnasDe(tabla);
    expect(reales.length).toBeGreaterThan(0);
    expect(d.columnas.filter((c) => !reales.includes(c))).toEqual([]);
    const conocidas = new Set([...d.columnas, ...COLUMNAS_CONTROL, ...(d.locales ?? [])]);
    expect(reales.filter((c) => !conocidas.has(c))).toEqual([]);
    expect(d.columnas.filter((c) => COLUMNAS_CONTROL.includes(c) || (d.locales ?? []).includes(c))).toEqual([]);
  });

  it('cada clase de documento tiene su tabla declarada y su mutabilidad', () => {
    expect(entidadesSync.filter((entidad) => !Object.hasOwn(tablas, entidad))).toEqual([]);
    expect([...entidadesSync].sort()).toEqual(Object.keys(mutabilidadPorEntidad).sort());
  });
});
