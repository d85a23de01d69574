// Lo común de las mediciones del catálogo en la vista web: el negocio sembrado, sus productos
// y el guion del piso (la lectura sola) armado con el mismo código de la interfaz.
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from '../../interfaz/node_modules/vite/dist/node/index.js';
import { RAIZ, canal } from '../aplicacion.mjs';

export const NEGOCIO = '01900000-0000-7000-8000-0000000c0001';
export const DUENO = '01900000-0000-7000-8000-0000000c0002';

/** El guion del piso, para inyectarlo en la página. */
export async function armarPiso() {
  const carpeta = mkdtempSync(join(tmpdir(), 'quelma-bench-piso-'));
  const entorno = process.env.NODE_ENV;
  process.env.NODE_ENV = 'production';
  try {
    await build({
      configFile: false,
      logLevel: 'error',
      mode: 'production',
      root: join(RAIZ, 'interfaz'),
      define: { __AJUSTES__: readFileSync(join(RAIZ, 'ajustes.json'), 'utf8'), 'process.env.NODE_ENV': '"production"' },
      build: {
        outDir: join(carpeta, 'dist'),
        emptyOutDir: true,
        lib: { entry: join(RAIZ, 'bench/vista_web/catalogoEnPagina.ts'), formats: ['iife'], name: 'catalogoBench', fileName: () => 'piso.js' },
      },
    });
    const dist = join(carpeta, 'dist');
    return readdirSync(dist)
      .filter((f) => f.endsWith('.js'))
      .map((f) => readFileSync(join(dist, f), 'utf8'))
      .join('\n');
  } finally {
    process.env.NODE_ENV = entorno;
    rmSync(carpeta, { recursive: true, force: true });
  }
}

/**
 * Siembra los productos [desde, hasta) en un solo lote: con código, categoría y unidad; tres de
 * cada cuatro con existencia, uno de cada tres con mínimo, la mitad con una caja y, con
 * `escalones`, uno de cada cinco con precio por cantidad.
 */
export function sembrarCatalogo(app, desde, hasta, { escalones = false } = {}) {
  return app.promesa(`${canal}
    const [N, desde, hasta, escalones] = ${JSON.stringify([NEGOCIO, desde, hasta, escalones])};
    const ahora = new Date().toISOString();
    const serie = 'WITH RECURSIVE n(i) AS (SELECT ?2 UNION ALL SELECT i + 1 FROM n WHERE i < ?3) ';
    const p = [N, desde, hasta - 1, ahora];
    const sentencias = [
      { sql: serie + "INSERT INTO articulo (id, negocio_id, creado_en, nombre, codigo, precio_centavos, costo_centavos, minimo_milesimas, categoria_id, unidad_id) " +
          "SELECT printf('p%08d', i), ?1, ?4, 'Producto ' || i, printf('750%010d', i), 1000 + i % 500, 700 + i % 300, " +
          "CASE WHEN i % 3 = 0 THEN 5000 END, 'cat-bench', 'uni-bench' FROM n", parametros: p },
      { sql: serie + "INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo, motivo) " +
          "SELECT printf('m%08d', i), ?1, ?4, printf('p%08d', i), 1000 * (i % 9 + 1), 'ajuste', 'inicial' FROM n WHERE i % 4 <> 0", parametros: p },
      { sql: serie + "INSERT INTO presentacion (id, negocio_id, creado_en, articulo_id, nombre, factor_milesimas, codigo, precio_centavos) " +
          "SELECT printf('c%08d', i), ?1, ?4, printf('p%08d', i), 'Caja', 12000, printf('751%010d', i), 11000 FROM n WHERE i % 2 = 0", parametros: p },
    ];
    if (escalones) sentencias.push(
      { sql: serie + "INSERT INTO precio_cantidad (id, negocio_id, creado_en, articulo_id, desde_milesimas, precio_centavos) " +
          "SELECT printf('q%08d', i), ?1, ?4, printf('p%08d', i), 6000, 900 + i % 500 FROM n WHERE i % 5 = 0", parametros: p },
    );
    if (desde === 0) sentencias.unshift(
      { sql: "INSERT INTO categoria (id, negocio_id, creado_en, nombre) VALUES ('cat-bench', ?, ?, 'Abarrotes')", parametros: [N, ahora] },
      { sql: "INSERT INTO unidad (id, negocio_id, creado_en, nombre, abreviatura, permite_fraccion) VALUES ('uni-bench', ?, ?, 'Pieza', 'pza', 0)", parametros: [N, ahora] },
    );
    await llamar({ tipo: 'comando', nombre: 'ejecutar_lote', args: { sentencias } });
    return true;`);
}
