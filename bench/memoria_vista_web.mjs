// Memoria del proceso web de la aplicación real (WebKitGTK con WebKitWebDriver, ventana de
// 1366 × 768) con "Productos" abierta a 1,000, 5,000 y 20,000 productos, junto a su piso: una
// página vacía (about:blank) en la misma vista, con los mismos ajustes y el mismo proceso.
// De cada proceso web se leen, de /proc/<pid>/smaps_rollup y /proc/<pid>/smaps:
//   RSS   páginas residentes, contando enteras las de bibliotecas que comparte con otros procesos;
//   PSS   cada página compartida dividida entre los procesos que la tienen;
//   privada sucia  lo que es solo de este proceso y escribió (montículo de JS, malloc, búferes).
// y el desglose por origen (código de WebKit, otras bibliotecas, anónima, memoria compartida…).
// Medianas de tres lecturas por estado, cada una en una página recién cargada.
// Uso: node bench/memoria_vista_web.mjs [1000,5000,20000] [--desglose]
import { readFileSync } from 'node:fs';
import { abrirAplicacion, esperar, mediana, sembrarNegocio } from './aplicacion.mjs';
import { DUENO, NEGOCIO, sembrarCatalogo } from './vista_web/catalogoSembrado.mjs';

const TAMANOS = (process.argv[2] && !process.argv[2].startsWith('--') ? process.argv[2] : '1000,5000,20000').split(',').map(Number);
const DESGLOSE = process.argv.includes('--desglose');
const CORRIDAS = 3;
const OBJETIVO_MIB = 400;

const mib = (kib) => kib / 1024;

/** RSS, PSS y privada sucia de un proceso en KiB (smaps_rollup). */
function rollup(pid) {
  const t = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  const campo = (n) => Number(new RegExp(`^${n}:\\s+(\\d+)`, 'm').exec(t)?.[1] ?? 0);
  return { rss: campo('Rss'), pss: campo('Pss'), privada: campo('Private_Dirty') + campo('Private_Clean'), sucia: campo('Private_Dirty') };
}

// De dónde viene cada mapeo: el código de WebKit, el de otras bibliotecas, archivos de datos
// (fuentes, ICU), memoria anónima (montículos de JS y de malloc) y la compartida (búferes).
function clase(ruta) {
  if (!ruta) return 'anónima';
  if (ruta === '[heap]') return 'anónima';
  if (ruta.startsWith('[')) return 'otras';
  if (/libwebkit2gtk|libjavascriptcoregtk/.test(ruta)) return 'WebKit y JSC (código)';
  if (/libLLVM|libgallium|dri\/|libGL|libEGL|libgbm|mesa/i.test(ruta)) return 'GL y Mesa (código)';
  if (/\.so(\.|$)/.test(ruta)) return 'otras bibliotecas';
  if (/memfd:|\/dev\/shm|SYSV|\/dev\/dri|\/drm/.test(ruta)) return 'compartida (búferes)';
  if (/\.(ttf|otf|woff2?|pfb|icu|dat|res)$|fonts|icu/.test(ruta)) return 'fuentes e ICU';
  return 'otros archivos';
}

function desglose(pid) {
  const t = readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n');
  const suma = new Map();
  let actual = null;
  for (const l of t) {
    const cab = /^[0-9a-f]+-[0-9a-f]+\s+\S+\s+\S+\s+\S+\s+\d+\s*(.*)$/.exec(l);
    if (cab) {
      const c = clase(cab[1].trim());
      actual = suma.get(c) ?? { rss: 0, pss: 0, sucia: 0 };
      suma.set(c, actual);
      continue;
    }
    const m = /^(Rss|Pss|Private_Dirty):\s+(\d+)/.exec(l);
    if (m && actual) actual[m[1] === 'Rss' ? 'rss' : m[1] === 'Pss' ? 'pss' : 'sucia'] += Number(m[2]);
  }
  return suma;
}

/** El proceso web que tiene la página: el hijo WebKitWebProcess del host (si hubiera más, el de más memoria). */
function procesoDeLaPagina(app) {
  const web = app.procesosWeb().web.filter((p) => p.nombre.startsWith('WebKitWebProces'));
  if (web.length === 0) throw new Error('no hay proceso web');
  return { pid: web.sort((a, b) => b.rssKiB - a.rssKiB)[0].pid, cuantos: web.length, red: app.procesosWeb().web.filter((p) => p.nombre.startsWith('WebKitNetwork')) };
}

async function medir(app, etiqueta) {
  await esperar(1500);
  const { pid, cuantos } = procesoDeLaPagina(app);
  const r = rollup(pid);
  return { etiqueta, pid, cuantos, ...r, partes: DESGLOSE ? desglose(pid) : null };
}

// Abre una opción de Inventario desde el menú y espera su tabla pintada; devuelve las filas en la página.
const abrir = (opcion) => `
  const opcion = ${JSON.stringify(opcion)};
  const dormir = (ms) => new Promise((r) => setTimeout(r, ms));
  const area = () => document.querySelector('#area-pagina');
  const m = document.querySelector('[data-menu-elemento="modulo"][data-modulo="inventario"]');
  if (m && m.getAttribute('aria-expanded') === 'false') { m.click(); await dormir(50); }
  const b = [...document.querySelectorAll('[data-menu-elemento="opcion"][data-modulo="inventario"]')].find((x) => x.textContent === opcion);
  if (!b) throw new Error('no está la opción ' + opcion);
  b.click();
  const filas = () => area()?.querySelectorAll('tbody tr:not(.tabla-relleno)').length ?? 0;
  while (area()?.dataset.pantalla !== 'inventario.' + opcion || filas() === 0) await dormir(10);
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  return filas();`;

async function cargarAplicacion(app) {
  await app.pedir('POST', '/url', { url: 'quelma://app/index.html' });
}

async function pisoVacio(app) {
  await app.pedir('POST', '/url', { url: 'about:blank' });
  await app.hasta("return location.href === 'about:blank' && document.readyState === 'complete'");
  return medir(app, 'página vacía');
}

function linea(m) {
  return `${m.etiqueta.padEnd(34)} RSS ${mib(m.rss).toFixed(0).padStart(5)} MiB  PSS ${mib(m.pss).toFixed(0).padStart(5)} MiB  privada ${mib(m.privada).toFixed(0).padStart(5)} MiB` +
    (m.cuantos > 1 ? `  (${m.cuantos} procesos web)` : '');
}

function medianaDe(ms, etiqueta) {
  const r = { etiqueta, cuantos: Math.max(...ms.map((m) => m.cuantos)) };
  for (const k of ['rss', 'pss', 'privada', 'sucia']) r[k] = mediana(ms.map((m) => m[k]));
  r.partes = ms[Math.floor(ms.length / 2)].partes;
  return r;
}

function imprimirDesglose(m) {
  if (!m.partes) return;
  for (const [c, v] of [...m.partes].sort((a, b) => b[1].rss - a[1].rss))
    if (v.rss > 1024) console.log(`    ${c.padEnd(28)} RSS ${mib(v.rss).toFixed(0).padStart(5)}  PSS ${mib(v.pss).toFixed(0).padStart(5)}  privada sucia ${mib(v.sucia).toFixed(0).padStart(5)}`);
}

const app = await abrirAplicacion();
try {
  await app.hasta("return document.querySelector('[data-fase]')?.dataset.fase === 'acceso'");
  await sembrarNegocio(app, { negocio: NEGOCIO, dueno: DUENO });
  await sembrarCatalogo(app, 0, TAMANOS[0]);
  const pisos = [];
  for (let i = 0; i < CORRIDAS; i++) pisos.push(await pisoVacio(app));
  const piso = medianaDe(pisos, 'piso: página vacía en la vista');
  console.log(linea(piso));
  imprimirDesglose(piso);
  let sembrados = TAMANOS[0];
  const cifras = [];
  for (const n of TAMANOS) {
    if (n > sembrados) {
      await cargarAplicacion(app);
      await app.hasta("return document.querySelector('#area-pagina')?.dataset.pantalla === 'inicio.Resumen'", 120000);
      await sembrarCatalogo(app, sembrados, n);
      sembrados = n;
    }
    const resumen = [];
    const productos = [];
    let filas = 0;
    for (let i = 0; i < CORRIDAS; i++) {
      await cargarAplicacion(app);
      await app.hasta("return document.querySelector('#area-pagina')?.dataset.pantalla === 'inicio.Resumen'", 120000);
      resumen.push(await medir(app, 'Resumen'));
      filas = await app.promesa(abrir('Productos'));
      productos.push(await medir(app, 'Productos'));
    }
    // En la misma página: tres idas y vueltas entre Productos y Existencias. Lo que cada
    // pantalla deje vivo al irse (copias del catálogo, oyentes) se suma aquí.
    for (let i = 0; i < CORRIDAS; i++) {
      await app.promesa(abrir('Existencias'));
      await app.promesa(abrir('Productos'));
    }
    const vueltas = await medir(app, `${n} productos, Productos tras ${CORRIDAS} vueltas`);
    const r = medianaDe(resumen, `${n} productos, Resumen`);
    const p = medianaDe(productos, `${n} productos, Productos abierta`);
    cifras.push({ n, p, vueltas });
    console.log(linea(r));
    if (n === TAMANOS[0]) imprimirDesglose(r);
    console.log(`${linea(p)}  (${(p.rss / piso.rss).toFixed(2)}× RSS y ${(p.pss / piso.pss).toFixed(2)}× PSS del piso; sobre el piso: RSS +${mib(p.rss - piso.rss).toFixed(0)} MiB, PSS +${mib(p.pss - piso.pss).toFixed(0)} MiB)`);
    imprimirDesglose(p);
    console.log(`${linea(vueltas)}  (filas de la tabla en la página: ${filas})`);
  }
  console.log(`objetivo a 20,000: proceso web < ${OBJETIVO_MIB} MiB con Productos abierta`);
  const [a, b] = [cifras[0], cifras.at(-1)];
  if (a && b && a !== b)
    console.log(
      `de ${a.n} a ${b.n} productos (${(b.n / a.n).toFixed(0)}× más) con Productos abierta: RSS ${mib(a.p.rss).toFixed(0)} → ${mib(b.p.rss).toFixed(0)} MiB (${(b.p.rss / a.p.rss).toFixed(2)}×), ` +
        `PSS ${mib(a.p.pss).toFixed(0)} → ${mib(b.p.pss).toFixed(0)} MiB (${(b.p.pss / a.p.pss).toFixed(2)}×), privada ${mib(a.p.privada).toFixed(0)} → ${mib(b.p.privada).toFixed(0)} MiB`,
    );
} catch (error) {
  console.error('memoria_vista_web:', error);
  process.exitCode = 1;
} finally {
  await app.cerrar();
}
