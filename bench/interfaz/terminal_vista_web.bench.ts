// La terminal en la vista web real (WebKitGTK manejada por WebKitWebDriver) con un catálogo
// grande: una tecla hasta los mosaicos, un código escaneado hasta el renglón y "Cobrar" hasta
// "Venta guardada" sin imprimir, cada mediana contra una consulta sola al host desde la página.
// Después reparte la tecla entre la búsqueda sola, el dibujo, el maquetado y el pintado, y mide
// la recarga tras una venta contra una lectura del catálogo (bench/interfaz/terminal_en_pagina.ts).
// Metas con 50,000 productos: la tecla hasta los mosaicos en menos de 8 ms de guion, el código
// hasta el renglón en menos de 50 ms, "Cobrar" hasta "Venta guardada" en menos de 100 ms; la
// recarga tras una venta no más lenta que una lectura del catálogo (a 20,000 productos). El
// reloj de la página cuenta milisegundos enteros: del guion se da también la media.
// Cuántos productos: QUELMA_BENCH_PRODUCTOS (por omisión 50000). Necesita DISPLAY.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { bench, describe } from '../../interfaz/node_modules/vitest/dist/index.js';
import { build } from '../../interfaz/node_modules/vite/dist/node/index.js';
import { Escritorio } from '../../interfaz/pruebas/e2e/apoyo/escritorio';
import { Aplicacion, hasta } from '../../interfaz/pruebas/e2e/webdriver';

const CUANTOS = Math.max(1, Number.parseInt(process.env.QUELMA_BENCH_PRODUCTOS ?? '', 10) || 50000);
const hayVista = Boolean(process.env.DISPLAY) && spawnSync('WebKitWebDriver', ['--help']).error === undefined;

async function enPagina<T>(app: Aplicacion, nombre: string, ...args: unknown[]): Promise<T> {
  const clave = `k${Math.random().toString(36).slice(2)}`;
  await app.ejecutar('window.__terminal[arguments[0]](arguments[1], ...arguments[2]);', nombre, clave, args);
  let r: { ok?: T; error?: string } | undefined;
  await hasta(async () => {
    const v = await app.ejecutar<string | undefined>('return (window.__terminalE2e ?? {})[arguments[0]];', clave);
    if (typeof v === 'string') r = JSON.parse(v) as { ok?: T; error?: string };
    return r !== undefined;
  }, 600000, 100);
  if (r?.error) throw new Error(r.error);
  return r!.ok as T;
}

if (hayVista) {
  const carpeta = mkdtempSync(join(tmpdir(), 'quelma-bench-terminal-'));
  const raiz = resolve(import.meta.dirname, '../../interfaz');
  const entorno = process.env.NODE_ENV;
  process.env.NODE_ENV = 'production';
  await build({
    configFile: false,
    logLevel: 'error',
    mode: 'production',
    root: raiz,
    define: { __AJUSTES__: readFileSync(join(raiz, '../ajustes.json'), 'utf8'), 'process.env.NODE_ENV': '"production"' },
    build: {
      outDir: join(carpeta, 'dist'),
      emptyOutDir: true,
      cssCodeSplit: false,
      lib: { entry: resolve(import.meta.dirname, 'terminal_en_pagina.ts'), formats: ['iife'], name: 'terminalE2e', fileName: () => 'terminal.js' },
    },
  });
  process.env.NODE_ENV = entorno;
  const dist = join(carpeta, 'dist');
  const css = readdirSync(dist)
    .filter((f) => f.endsWith('.css'))
    .map((f) => readFileSync(join(dist, f), 'utf8'))
    .join('\n');
  const escritorio = await Escritorio.levantar({ gestorDeVentanas: true });
  const app = await Aplicacion.abrir({ TZ: 'America/Mexico_City', DISPLAY: escritorio.pantalla });
  try {
    await hasta(async () => (await app.ejecutar<number>('return innerWidth;')) > 0, 30000);
    await app.ejecutar('const s = document.createElement("style"); s.textContent = arguments[0]; document.head.appendChild(s);', css);
    await app.ejecutar(readFileSync(join(dist, 'terminal.js'), 'utf8'));
    await enPagina(app, 'preparar', { codigo: '7501055300021', precioCentavos: 10330, existenciaMilesimas: 50000, impresora: 'ninguna' });
    const codigos = await enPagina<string[]>(app, 'sembrar', CUANTOS - 1);
    await enPagina(app, 'abrirCaja');
    await enPagina(app, 'montar', 'dueno');
    await hasta(async () => (await app.ejecutar<number>('return document.querySelectorAll("[data-mosaico]").length;')) > 0, 120000, 200);
    const m = await enPagina<Record<string, number>>(app, 'medir', codigos);
    const d = await enPagina<Record<string, number>>(app, 'medirDetalle');
    const base = m.consulta ?? 1;
    const fila = (nombre: string, ms = 0) => `${nombre.padEnd(26)} ${ms.toFixed(2).padStart(9)} ms  ×${(ms / base).toFixed(1)}`;
    const contra = (nombre: string, ms = 0, piso = 1) => `${nombre.padEnd(26)} ${ms.toFixed(2).padStart(9)} ms  ×${(ms / piso).toFixed(2)} la lectura del catálogo`;
    console.log(
      [
        `Terminal en la vista web con ${CUANTOS} productos (medianas; × = veces una consulta sola al host)`,
        fila('consulta sola (SELECT 1)', m.consulta),
        fila('tecla → mosaicos', m.tecla),
        fila('código → renglón', m.codigo),
        fila('Cobrar → Venta guardada', m.cobro),
        'La tecla por partes (desde que se escribe):',
        fila('  guion (media)', d.guion),
        fila('  guion (mediana)', d.guionMediana),
        fila('  búsqueda sola', d.busqueda),
        fila('  dibujo urgente', d.urgente),
        fila('  mosaicos puestos', d.mosaicos),
        fila('  maquetado', d.maquetado),
        fila('  cuadro pintado', d.pintado),
        fila('  (dos cuadros sin cambios)', d.cuadros),
        'Después de una venta:',
        fila('  lectura del catálogo', d.lectura),
        contra('  carga completa', d.carga, d.lectura),
        fila('  registrar la venta', d.venta),
        contra('  recarga tras la venta', d.recarga, d.lectura),
      ].join('\n'),
    );
  } finally {
    await app.cerrar();
    await escritorio.cerrar();
    rmSync(carpeta, { recursive: true, force: true });
  }
}

describe('terminal en la vista web', () => {
  bench.skipIf(!hayVista)('medido arriba, en la página', () => undefined);
});
