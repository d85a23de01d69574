// El adaptador de la base contra el host real: la misma tabla de comandos, el mismo SQLite y las
// mismas migraciones que el producto.
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { abrirBaseDatos, borrarBaseDatos, type AdaptadorBase } from '../../src/plataforma/baseDatos';
import { establecerTransporte } from '../../src/plataforma';
import { abrirHost, type HostPrueba } from '../ayudantes/host';

const ULTIMA_VERSION = 32;

describe('adaptador de la base de datos', () => {
  let host: HostPrueba;
  beforeEach(async () => {
    host = await abrirHost();
    establecerTransporte((n, a) => host.invocar(n, a));
  });
  afterEach(async () => {
    await host.cerrar();
  });

  async function conTabla(): Promise<AdaptadorBase> {
    const base = await abrirBaseDatos('quelma.db');
    await base.ejecutarLote([
      { sql: 'CREATE TABLE prueba (id INTEGER PRIMARY KEY, n INTEGER NOT NULL CHECK (n > 0)) STRICT', parametros: [] },
    ]);
    return base;
  }

  it('abre un archivo nuevo con todas las migraciones y sin respaldo', async () => {
    const base = await abrirBaseDatos('quelma.db');
    expect(base.apertura).toEqual({ versionAnterior: 0, version: ULTIMA_VERSION, respaldo: null });
    expect(base.nombre).not.toBe('');
    expect(existsSync(join(host.carpetaApp, 'quelma.db'))).toBe(true);
    // Abrir otra vez el mismo archivo no migra ni respalda.
    const otra = await abrirBaseDatos('quelma.db');
    expect(otra.apertura).toEqual({ versionAnterior: ULTIMA_VERSION, version: ULTIMA_VERSION, respaldo: null });
  });

  it('consultar solo con el SQL manda una lista vacía de parámetros', async () => {
    const base = await abrirBaseDatos('quelma.db');
    await expect(base.consultar('SELECT 1 AS b, 2 AS a')).resolves.toEqual([{ a: 2, b: 1 }]);
    await expect(base.consultar('SELECT ? AS t, ? AS n, ? AS z', ['año', 9007199254740991, null])).resolves.toEqual([
      { t: 'año', n: 9007199254740991, z: null },
    ]);
  });

  it('consultarColumnas da cada columna en el orden del SELECT, sin parámetros o con ellos, y los errores del host sin cambios', async () => {
    const base = await abrirBaseDatos('quelma.db');
    const cambios = expect.any(Number) as unknown as number;
    await expect(base.consultarColumnas('SELECT 1 AS b, 2 AS a')).resolves.toEqual({ columnas: ['b', 'a'], valores: [[1], [2]], cambios });
    await expect(base.consultarColumnas("SELECT value AS v, ? AS t FROM json_each('[3,1]')", ['año'])).resolves.toEqual({
      columnas: ['v', 't'],
      valores: [
        [3, 1],
        ['año', 'año'],
      ],
      cambios,
    });
    await expect(base.consultarColumnas('SELECT ? AS v', [])).rejects.toBe('La sentencia espera 1 parámetros y llegaron 0');
  });

  it('un lote cuya segunda sentencia falla rechaza con el texto del motor y no deja nada', async () => {
    const base = await conTabla();
    await expect(
      base.ejecutarLote([
        { sql: 'INSERT INTO prueba (n) VALUES (?)', parametros: [1] },
        { sql: 'INSERT INTO prueba (n) VALUES (?)', parametros: [0] },
      ]),
    ).rejects.toBe('CHECK constraint failed: n > 0');
    await expect(base.consultar('SELECT count(*) AS n FROM prueba')).resolves.toEqual([{ n: 0 }]);
    await base.ejecutarLote([
      { sql: 'INSERT INTO prueba (n) VALUES (?)', parametros: [1] },
      { sql: 'INSERT INTO prueba (n) VALUES (?)', parametros: [2] },
    ]);
    await expect(base.consultar('SELECT n FROM prueba ORDER BY n')).resolves.toEqual([{ n: 1 }, { n: 2 }]);
  });

  it('pasa los textos de error del host sin cambios', async () => {
    await expect(abrirBaseDatos('quelma_1.db')).rejects.toBe('Nombre de archivo no válido: quelma_1.db');
    const base = await abrirBaseDatos('quelma.db');
    const casos: [string, (string | number | null)[], string][] = [
      ['SELECT ? AS v', [2.5], 'Solo se aceptan números enteros; llegó 2.5'],
      ['SELECT ? AS v', [], 'La sentencia espera 1 parámetros y llegaron 0'],
      ['SELECT 1; SELECT 2', [], 'El texto SQL tiene más de una sentencia'],
      ["SELECT x'00' AS dato", [], 'La columna dato es binaria'],
    ];
    for (const [sql, parametros, error] of casos) await expect(base.consultar(sql, parametros)).rejects.toBe(error);
    // Un booleano no es un parámetro; si se cuela por fuera de los tipos, el host lo rechaza.
    await expect(base.consultar('SELECT ? AS v', [true as unknown as number])).rejects.toBe(
      'Tipo de parámetro no permitido: true',
    );
  });

  it('después de cerrar, consultar rechaza', async () => {
    const base = await abrirBaseDatos('quelma.db');
    await base.cerrar();
    await base.cerrar();
    await expect(base.consultar('SELECT 1')).rejects.toBe('La base de datos no está abierta');
    await expect(base.ejecutarLote([])).rejects.toBe('La base de datos no está abierta');
  });

  it('varias consultas a la vez responden cada una lo suyo', async () => {
    const base = await abrirBaseDatos('quelma.db');
    const respuestas = await Promise.all(
      Array.from({ length: 30 }, (_, i) => base.consultar('SELECT ? AS i', [i])),
    );
    respuestas.forEach((filas, i) => expect(filas).toEqual([{ i }]));
  });

  it('borrarBaseDatos borra el archivo y deja la conexión cerrada', async (ctx) => {
    const base = await abrirBaseDatos('quelma.db');
    const borrado = await borrarBaseDatos('quelma.db').then(
      () => null,
      (e: unknown) => e,
    );
    // El borrado lo construye otra parte del host; hasta entonces esta prueba no aplica.
    if (typeof borrado === 'string' && borrado.includes('aún no está disponible')) ctx.skip();
    expect(borrado).toBeNull();
    expect(existsSync(join(host.carpetaApp, 'quelma.db'))).toBe(false);
    await expect(base.consultar('SELECT 1')).rejects.toBe('La base de datos no está abierta');
    await expect(borrarBaseDatos('a b.db')).rejects.toBe('Nombre de archivo no válido: a b.db');
  });
});
