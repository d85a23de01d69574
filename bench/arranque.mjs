// Mediciones del arranque de la aplicación real bajo Xvfb, manejada con WebKitWebDriver:
//   - arranque en frío hasta el primer cuadro de la página (mediana de varias corridas);
//   - memoria residente del host y de los procesos web después de arrancar;
//   - ida y vuelta de una llamada inmediata desde la página.
// Uso: node bench/arranque.mjs [corridas]   (requiere DISPLAY y build/relwithdebinfo/quelma)
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const RAIZ = resolve(import.meta.dirname, '..');
const BINARIO = process.env.QUELMA_BIN ?? join(RAIZ, 'build/relwithdebinfo/quelma');
const CORRIDAS = Number(process.argv[2] ?? 7);
const esperar = (ms) => new Promise((r) => setTimeout(r, ms));

function puertoLibre() {
  return new Promise((res) => {
    const s = createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => res(port));
    });
  });
}

function hijos(pid) {
  const r = [];
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (ppid === pid) r.push(Number(d));
    } catch {
      // terminó mientras se leía
    }
  }
  return r;
}

function proceso(pid) {
  try {
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    const nombre = /^Name:\s+(.*)$/m.exec(status)?.[1] ?? '?';
    const rss = Number(/^VmRSS:\s+(\d+)/m.exec(status)?.[1] ?? 0);
    return { pid, nombre, rssKiB: rss };
  } catch {
    return null;
  }
}

// Espera a que terminen los procesos de la aplicación; si no terminan, los termina.
async function terminar(pids) {
  for (let i = 0; i < 100 && pids.some((p) => proceso(p)); i++) await esperar(50);
  for (const p of pids) if (proceso(p)) process.kill(p, 'SIGKILL');
  for (let i = 0; i < 40 && pids.some((p) => proceso(p)); i++) await esperar(50);
}

async function abrir() {
  const datos = mkdtempSync(join(tmpdir(), 'quelma-bench-'));
  const ejecucion = mkdtempSync(join(tmpdir(), 'quelma-bench-run-'));
  const env = { ...process.env, XDG_DATA_HOME: datos, XDG_CACHE_HOME: join(datos, 'cache'), XDG_RUNTIME_DIR: ejecucion, QUELMA_AUTOMATIZACION: '1' };
  const puerto = await puertoLibre();
  const driver = spawn('WebKitWebDriver', [`--port=${puerto}`], { env, stdio: 'ignore' });
  const base = `http://127.0.0.1:${puerto}`;
  for (let i = 0; i < 200; i++) {
    try {
      if ((await fetch(`${base}/status`)).ok) break;
    } catch {
      await esperar(20);
    }
  }
  const t0 = Date.now();
  const r = await fetch(`${base}/session`, {
    method: 'POST',
    body: JSON.stringify({ capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: BINARIO, args: ['--automation'] } } } }),
  });
  const sesion = (await r.json()).value.sessionId;
  const ejecutar = async (script, ...args) => {
    const x = await fetch(`${base}/session/${sesion}/execute/sync`, { method: 'POST', body: JSON.stringify({ script, args }) });
    return (await x.json()).value;
  };
  const cerrar = async () => {
    const apps = hijos(driver.pid);
    await fetch(`${base}/session/${sesion}`, { method: 'DELETE' }).catch(() => {});
    driver.kill();
    await new Promise((res) => (driver.exitCode !== null ? res() : driver.once('exit', res)));
    await terminar(apps);
    rmSync(datos, { recursive: true, force: true });
    rmSync(ejecucion, { recursive: true, force: true });
  };
  // Espera el resultado de una promesa de la página (el guion asíncrono de WebDriver no sirve aquí).
  const promesa = async (cuerpo, limiteMs = 30000) => {
    const clave = `b${Math.random().toString(36).slice(2)}`;
    await ejecutar(`const k = arguments[0]; (window.__b ??= {})[k] = undefined;
      (async () => { ${cuerpo} })().then((v) => { window.__b[k] = { v }; }, (e) => { window.__b[k] = { e: String(e) }; });`, clave);
    const fin = Date.now() + limiteMs;
    while (Date.now() < fin) {
      const v = await ejecutar('return window.__b[arguments[0]] ?? null', clave);
      if (v) {
        if ('e' in v) throw new Error(v.e);
        return v.v;
      }
      await esperar(5);
    }
    throw new Error('sin respuesta');
  };
  return { t0, driver, ejecutar, promesa, cerrar };
}

const canal = `const llamar = (m) => window.webkit.messageHandlers.quelma.postMessage(JSON.stringify(m)).then((t) => JSON.parse(t));`;

function mediana(v) {
  const s = [...v].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}
function percentil(v, p) {
  const s = [...v].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(s.length * p))];
}

const cuadros = [];
const cargas = [];
let memoria = null;
let idaYVuelta = null;
for (let i = 0; i < CORRIDAS; i++) {
  const app = await abrir();
  try {
    // La ventana nace oculta y una página oculta no pinta: se muestra en cuanto la página existe.
    const r = await app.promesa(`${canal}
      await llamar({ tipo: 'plataforma', operacion: 'ventana:mostrar', args: {} });
      if (document.readyState !== 'complete') await new Promise((r) => addEventListener('load', r, { once: true }));
      for (let i = 0; i < 200 && !performance.getEntriesByName('first-contentful-paint').length; i++)
        await new Promise((r) => setTimeout(r, 10));
      const nav = performance.getEntriesByType('navigation')[0];
      const pintura = performance.getEntriesByName('first-contentful-paint')[0] ?? performance.getEntriesByName('first-paint')[0];
      return { origen: performance.timeOrigin, carga: nav ? nav.loadEventEnd : null, pintura: pintura ? pintura.startTime : null };`);
    cargas.push(r.origen + r.carga - app.t0);
    if (r.pintura !== null) cuadros.push(r.origen + r.pintura - app.t0);
    if (i === CORRIDAS - 1) {
      await esperar(1000);
      const host = hijos(app.driver.pid).map(proceso).filter((p) => p && p.nombre.startsWith('quelma'))[0];
      const web = host ? hijos(host.pid).map(proceso).filter(Boolean) : [];
      memoria = { host, web };
      idaYVuelta = await app.promesa(`${canal}
        // El reloj de la página tiene resolución de 1 ms: se mide por tandas y se divide.
        const medir = async (m, n) => {
          const tandas = [];
          for (let t = 0; t < 10; t++) {
            const a = performance.now();
            for (let i = 0; i < n / 10; i++) await llamar(m);
            tandas.push((performance.now() - a) / (n / 10));
          }
          tandas.sort((x, y) => x - y);
          return { mediana: tandas[5], p95: tandas[9] };
        };
        await medir({ tipo: 'comando', nombre: 'datos_equipo', args: {} }, 50);
        return {
          datos_equipo: await medir({ tipo: 'comando', nombre: 'datos_equipo', args: {} }, 2000),
          guardar_archivo_sin_args: await medir({ tipo: 'comando', nombre: 'guardar_archivo', args: {} }, 2000),
          version_app: await medir({ tipo: 'plataforma', operacion: 'app:version', args: {} }, 2000),
        };`);
    }
  } finally {
    await app.cerrar();
  }
}

const ms = (x) => `${x.toFixed(1)} ms`;
console.log(`arranque hasta el primer cuadro (mediana de ${cuadros.length}): ${ms(mediana(cuadros))}  [objetivo < 1000 ms]  corridas: ${cuadros.map((c) => Math.round(c)).join(', ')}`);
console.log(`arranque hasta el fin de carga de la página (mediana de ${cargas.length}): ${ms(mediana(cargas))}  p95 ${ms(percentil(cargas, 0.95))}`);
if (memoria?.host) {
  console.log(`memoria residente: host ${(memoria.host.rssKiB / 1024).toFixed(1)} MiB`);
  for (const p of memoria.web) console.log(`  ${p.nombre} ${(p.rssKiB / 1024).toFixed(1)} MiB`);
  const total = memoria.host.rssKiB + memoria.web.reduce((s, p) => s + p.rssKiB, 0);
  console.log(`  total ${(total / 1024).toFixed(1)} MiB`);
}
if (idaYVuelta) {
  for (const [nombre, { mediana: m, p95 }] of Object.entries(idaYVuelta))
    console.log(`ida y vuelta desde la página, ${nombre}: ${m.toFixed(3)} ms por llamada (mediana de 10 tandas; la peor ${p95.toFixed(3)} ms)  [objetivo < 1 ms]`);
}
