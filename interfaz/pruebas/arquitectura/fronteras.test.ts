import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { leerArchivos, revisarFronteras } from './fronteras';

const SRC = resolve(import.meta.dirname, '../../src');

describe('fronteras entre módulos', () => {
  it('ningún import de src/ entra a otro módulo sin su index.ts ni cierra un ciclo', () => {
    const archivos = leerArchivos(SRC);
    expect(archivos.size).toBeGreaterThan(0);
    expect(revisarFronteras(archivos)).toEqual([]);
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
