// Importar una lista de productos contra el host de comandos real, con 2,000
// y 20,000 renglones (el máximo): leer el libro y revisarlo (meta: menos de
// 3 s con 20,000), y guardar un lote por producto junto al ritmo propio del
// disco para lotes iguales, medido en la misma corrida (meta: la importación
// a no más de 3 veces ese tiempo). Los libros los escribe openpyxl.
// Cuántos: QUELMA_BENCH_IMPORTACION (por omisión "2000,20000").
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { bench, describe } from '../../interfaz/node_modules/vitest/dist/index.js';
import { abrirEscenarioCatalogo, DUENO, NEGOCIO } from '../../interfaz/pruebas/ayudantes/escenarios/inventario';
import type { Sentencia } from '../../interfaz/src/nucleo';
import { dependenciasCatalogo } from '../../interfaz/src/modulos/inventario';
import {
  detectarEncabezado,
  importarProductos,
  leerArchivoProductos,
  leerDatosRevision,
  revisarArchivo,
} from '../../interfaz/src/modulos/inventario/importacion';

const TAMANOS = (process.env.QUELMA_BENCH_IMPORTACION ?? '2000,20000')
  .split(',')
  .map((t) => Number.parseInt(t, 10))
  .filter((n) => n > 0);

/** Un libro de `n` renglones con el encabezado (el tope cuenta ese) escrito por openpyxl: nueve columnas, 40 categorías, códigos de texto. */
function libro(carpeta: string, n: number): Uint8Array {
  const ruta = join(carpeta, `lista-${n}.xlsx`);
  const guion = `
import sys, openpyxl
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet("Productos")
ws.append(["Nombre", "Precio de venta", "Código de barras", "Costo", "Existencia", "Mínimo", "Categoría", "Unidad", "Lleva IVA"])
for i in range(int(sys.argv[2]) - 1):
    ws.append([f"Producto de medición {i}", f"{15 + i % 300}.50", f"IMP{i:010d}", 10 + i % 200, i % 50, 5, f"Categoría {i % 40}",
               "Kilo" if i % 7 == 0 else "Pieza", "Sí" if i % 3 else "No"])
wb.save(sys.argv[1])`;
  execFileSync('/usr/bin/python3', ['-c', guion, ruta, String(n)], { timeout: 300_000 });
  return new Uint8Array(readFileSync(ruta));
}

const mib = (b: number) => (b / 1048576).toFixed(1);

async function medir(n: number): Promise<string> {
  const carpeta = mkdtempSync(join(tmpdir(), 'quelma-bench-importacion-'));
  const esc = await abrirEscenarioCatalogo();
  try {
    const bytes = libro(carpeta, n);
    const memoria = process.memoryUsage().rss;

    // Leer y revisar, como la pantalla al elegir el archivo.
    const t0 = performance.now();
    const filas = leerArchivoProductos(`lista-${n}.xlsx`, bytes);
    const t1 = performance.now();
    const encabezado = detectarEncabezado(filas);
    const datos = await leerDatosRevision(esc.adaptador, NEGOCIO);
    const { revision, errores } = revisarArchivo(filas, encabezado, datos, true);
    const t2 = performance.now();
    const crecio = process.memoryUsage().rss - memoria;
    const productos = n - 1;
    if (revision.nuevos.length !== productos || errores.length !== 0) throw new Error(`revisión inesperada: ${revision.nuevos.length} nuevos, ${errores.length} errores`);

    // Cada lote que manda la importación queda anotado, para repetirlo tal cual contra el disco.
    const lotes: Sentencia[][] = [];
    const generados = new Set<string>();
    const base = dependenciasCatalogo(esc.adaptador);
    const deps = {
      ...base,
      generarId: () => {
        const id = esc.deps.generarId();
        generados.add(id);
        return id;
      },
      reloj: esc.reloj,
      repositorio: dependenciasCatalogo({
        ...esc.adaptador,
        ejecutarLote: (s: Sentencia[]) => {
          lotes.push(s);
          return esc.adaptador.ejecutarLote(s);
        },
      }).repositorio,
    };
    const t3 = performance.now();
    const r = await importarProductos({ ...esc.como(DUENO), revision, actualizarExistentes: false, categorias: datos.categorias }, deps, {
      alAvanzar: () => {},
      seguir: () => true,
    });
    const t4 = performance.now();
    if (r.creados !== productos || r.errores.length > 0) throw new Error(`importación incompleta: ${r.creados} de ${productos}, ${r.errores.length} errores`);

    // El disco solo: los mismos lotes de cada producto, uno tras otro, sin lecturas ni reglas; los
    // ids que nacen en el lote y los códigos se cambian por otros nuevos (las categorías ya existen).
    const esDeProducto = (l: Sentencia[]) => l.some((s) => (Array.isArray(s) ? s[0] : s.sql).startsWith('INSERT INTO articulo'));
    const vistos = new Set<string>();
    const repetir: { lote: Sentencia[]; propios: Set<string> }[] = [];
    for (const lote of lotes) {
      const propios = new Set<string>();
      for (const s of lote)
        for (const v of (Array.isArray(s) ? s[1] : s.parametros) ?? []) if (typeof v === 'string' && generados.has(v) && !vistos.has(v)) propios.add(v);
      for (const v of propios) vistos.add(v);
      if (esDeProducto(lote)) repetir.push({ lote, propios });
    }
    const lotesProducto = repetir.map((r) => r.lote);
    const sentencias = lotesProducto.reduce((a, l) => a + l.length, 0) / lotesProducto.length;
    const t5 = performance.now();
    let k = 0;
    for (const { lote, propios } of repetir) {
      const cambio = new Map<string, string>();
      const nuevo = (v: unknown) => {
        if (typeof v !== 'string') return v;
        if (propios.has(v)) {
          let otro = cambio.get(v);
          if (!otro) cambio.set(v, (otro = esc.deps.generarId()));
          return otro;
        }
        return v.startsWith('IMP') ? `DISCO${k}` : v;
      };
      await esc.adaptador.ejecutarLote(
        lote.map((s) => {
          const [sql, parametros] = Array.isArray(s) ? s : [s.sql, s.parametros];
          return { sql, parametros: (parametros ?? []).map(nuevo) } as Sentencia;
        }),
      );
      k++;
    }
    const t6 = performance.now();

    const leer = (t1 - t0) / 1000;
    const revisar = (t2 - t1) / 1000;
    const importar = (t4 - t3) / 1000;
    const disco = (t6 - t5) / 1000;
    return (
      `importación de ${n.toLocaleString('es-MX')} renglones (${mib(bytes.length)} MiB): ` +
        `leer ${leer.toFixed(2)} s + revisar ${revisar.toFixed(2)} s = ${(leer + revisar).toFixed(2)} s (meta < 3 s; el proceso creció ${mib(crecio)} MiB); ` +
        `importar ${productos.toLocaleString('es-MX')} productos en ${importar.toFixed(1)} s = ${(productos / importar).toFixed(0)} productos/s; ` +
        `el disco con los mismos ${lotesProducto.length} lotes de ${sentencias.toFixed(1)} sentencias: ${disco.toFixed(1)} s = ${(lotesProducto.length / disco).toFixed(0)} lotes/s; ` +
        `razón ${(importar / disco).toFixed(2)}× (meta ≤ 3×)`
    );
  } finally {
    await esc.cerrar();
    rmSync(carpeta, { recursive: true, force: true });
  }
}

// Una medida por tamaño, en orden y antes del banco: la de 20,000 tarda minutos y no se repite.
const resultados: string[] = [];
for (const n of TAMANOS) {
  const linea = await medir(n);
  console.log(linea);
  resultados.push(linea);
}

describe('importación de productos', () => {
  bench(`medidas de ${TAMANOS.join(' y ')} renglones (arriba)`, () => {
    if (resultados.length !== TAMANOS.length) throw new Error('faltan medidas');
  });
});
