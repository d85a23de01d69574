import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { leerArchivos, revisarFronteras, revisarSql } from './fronteras';

const SRC = resolve(import.meta.dirname, '../../src');

describe('fronteras entre módulos', () => {
  it('ningún import de src/ entra a otro módulo sin su index.ts ni cierra un ciclo', () => {
    const archivos = leerArchivos(SRC);
    expect(archivos.size).toBeGreaterThan(0);
    expect(revisarFronteras(archivos)).toEqual([]);
  });

  it('ninguna pantalla lleva SQL y cada tabla con dueño la escribe solo él', () => {
    expect(revisarSql(leerArchivos(SRC))).toEqual([]);
  });
});

// Árboles mínimos que muestran que cada regla sí se detecta.
const casos: [string, Record<string, string>, string[]][] = [
  [
    'entrar al repositorio de otro módulo',
    {
      'modulos/caja/index.ts': "export { leer } from './repositorio';",
      'modulos/caja/repositorio.ts': 'export const leer = 1;',
      'modulos/ventas/index.ts': "import { leer } from '../caja/repositorio';",
    },
    ["modulos/ventas/index.ts: '../caja/repositorio' entra a caja sin pasar por su index.ts"],
  ],
  [
    'entrar por la carpeta de pantallas con un export',
    {
      'modulos/caja/index.ts': '',
      'modulos/caja/pantallas/index.ts': 'export const P = 1;',
      'modulos/ventas/reglas.ts': "export { P } from '../caja/pantallas';",
    },
    ["modulos/ventas/reglas.ts: '../caja/pantallas' entra a caja sin pasar por su index.ts"],
  ],
  [
    'un ciclo de tres módulos por sus index.ts, aunque uno sea de tipos',
    {
      'modulos/a/index.ts': "import { b } from '../b';\nexport const a = b;",
      'modulos/b/index.ts': "import { c } from '../c';\nexport const b = c;",
      'modulos/c/index.ts': "import type { A } from '../a/index';\nexport const c = 1;",
    },
    ['ciclo entre módulos: a → b → c → a'],
  ],
  [
    'el contexto traído en tiempo de ejecución',
    {
      'contexto/index.ts': 'export const x = 1;',
      'modulos/caja/pantallas/registro.ts': "import { x } from '../../../contexto';",
    },
    ["modulos/caja/pantallas/registro.ts: '../../../contexto' trae el contexto en tiempo de ejecución; solo se permiten tipos"],
  ],
  [
    'el núcleo que depende de un módulo',
    {
      'modulos/caja/index.ts': 'export const x = 1;',
      'nucleo/dinero.ts': "import { x } from '../modulos/caja';",
    },
    ["nucleo/dinero.ts: '../modulos/caja' hace depender nucleo de caja"],
  ],
  [
    'lo permitido: el index de otro módulo, tipos del contexto y un import() dentro del módulo',
    {
      'contexto/index.ts': 'export type C = 1;',
      'modulos/caja/index.ts': "export const x = 1;\nexport { y } from './y';",
      'modulos/caja/y.ts': "export const y = () => import('./index');",
      'modulos/ventas/index.ts': "import { x } from '../caja';\nimport type { C } from '../../contexto';\nimport { type C as D } from '../../contexto/index';",
    },
    [],
  ],
];

describe('revisión de fronteras sobre árboles de ejemplo', () => {
  it.each(casos)('%s', (_nombre, arbol, esperado) => {
    expect(revisarFronteras(new Map(Object.entries(arbol)))).toEqual(esperado);
  });
});

const casosSql: [string, Record<string, string>, string[]][] = [
  [
    'una consulta en una pantalla, también dentro de una plantilla',
    {
      'modulos/caja/pantallas/Corte.tsx': "const q = `SELECT id FROM sesion_caja WHERE id = ${'?'}`;",
      'modulos/caja/pantallas/Otra.tsx': "const t = 'Selecciona una caja';",
    },
    ['modulos/caja/pantallas/Corte.tsx: una pantalla lleva SQL; va en el repositorio de caja'],
  ],
  [
    'un módulo que escribe la tabla de otro, y la cola fuera del rastro',
    {
      'modulos/ventas/repositorio.ts': "const a = 'INSERT INTO movimiento_efectivo (id) VALUES (?)';\nconst b = 'UPDATE cola_cambios SET x = 1';",
      'modulos/caja/repositorio.ts': "const c = 'INSERT INTO movimiento_efectivo (id) VALUES (?)';",
      'nucleo/rastro.ts': "const d = 'INSERT OR IGNORE INTO cola_cambios (id) VALUES (?)';",
    },
    [
      'modulos/ventas/repositorio.ts: escribe cola_cambios, que solo escribe nucleo/rastro.ts',
      'modulos/ventas/repositorio.ts: escribe movimiento_efectivo, que solo escribe modulos/caja/',
    ],
  ],
  [
    'lo permitido: leer la tabla de otro y escribir en las pruebas',
    {
      'modulos/reportes/repositorio.ts': "const a = 'SELECT sum(monto_centavos) FROM movimiento_efectivo';",
      'modulos/ventas/pantallas/Terminal.test.tsx': "const b = 'INSERT INTO movimiento_efectivo (id) VALUES (?)';",
    },
    [],
  ],
];

describe('revisión del SQL sobre árboles de ejemplo', () => {
  it.each(casosSql)('%s', (_nombre, arbol, esperado) => {
    expect(revisarSql(new Map(Object.entries(arbol)))).toEqual(esperado);
  });
});
