// Arranque común de las mediciones en la aplicación real (WebKitGTK manejada con
// WebKitWebDriver bajo Xvfb): carpetas propias de datos, el controlador en un puerto
// libre, la sesión con el binario, guiones en la página y el cierre de todo lo que abrió.
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

export const RAIZ = resolve(import.meta.dirname, '..');
export const BINARIO = process.env.QUELMA_BIN ?? join(RAIZ, 'build/relwithdebinfo/quelma');
export const esperar = (ms) => new Promise((r) => setTimeout(r, ms));

function puertoLibre() {
  return new Promise((res) => {
    const s = createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => res(port));
    });
  });
}

/** Los procesos cuyo padre es `pid`. */
export function hijos(pid) {
  const r = [];
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
      if (Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === pid) r.push(Number(d));
    } catch {
      // terminó mientras se leía
    }
  }
  return r;
}

/** Nombre y memoria residente de un proceso, o null si ya no existe. */
export function proceso(pid) {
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

/** Llamada al host desde un guion de la página: `await llamar({ tipo, nombre | operacion, args })`. */
export const canal = `const llamar = async (m) => { const r = JSON.parse(await window.webkit.messageHandlers.quelma.postMessage(JSON.stringify(m))); if (r && typeof r.error === 'string') throw new Error(r.error); return r ? r.ok : null; };`;

/** Abre la aplicación con datos nuevos; `t0` es el instante en que se pidió la sesión. */
export async function abrirAplicacion() {
  const datos = mkdtempSync(join(tmpdir(), 'quelma-bench-'));
  const ejecucion = mkdtempSync(join(tmpdir(), 'quelma-bench-run-'));
  // Cada apertura guarda su sesión en su propio espacio del almacén de secretos: la de una
  // medición anterior no debe saltarse la pantalla de acceso de la siguiente.
  const env = {
    ...process.env,
    XDG_DATA_HOME: datos,
    XDG_CACHE_HOME: join(datos, 'cache'),
    XDG_RUNTIME_DIR: ejecucion,
    QUELMA_AUTOMATIZACION: '1',
    QUELMA_ESPACIO_SECRETOS: `medicion-${randomBytes(8).toString('hex')}`,
  };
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
  const pedir = async (metodo, ruta, cuerpo) => {
    const x = await fetch(`${base}/session/${sesion}${ruta}`, { method: metodo, body: cuerpo ? JSON.stringify(cuerpo) : undefined });
    return (await x.json()).value;
  };
  const ejecutar = (script, ...args) => pedir('POST', '/execute/sync', { script, args });
  // Espera el resultado de una promesa de la página (el guion asíncrono de WebDriver no sirve aquí).
  const promesa = async (cuerpo, limiteMs = 120000) => {
    const clave = `b${Math.random().toString(36).slice(2)}`;
    await ejecutar(`const k = arguments[0]; (window.__b ??= {})[k] = undefined;
      (async () => { ${cuerpo} })().then((v) => { window.__b[k] = { v }; }, (e) => { window.__b[k] = { e: String(e) }; });`, clave);
    const fin = Date.now() + limiteMs;
    while (Date.now() < fin) {
      const v = await ejecutar('return window.__b?.[arguments[0]] ?? null', clave);
      if (v) {
        if ('e' in v) throw new Error(v.e);
        return v.v;
      }
      await esperar(5);
    }
    throw new Error('sin respuesta');
  };
  const hasta = async (guion, limiteMs = 60000) => {
    const fin = Date.now() + limiteMs;
    while (Date.now() < fin) {
      if (await ejecutar(guion)) return;
      await esperar(50);
    }
    throw new Error(`no se cumplió: ${guion}`);
  };
  /** Los procesos web de la aplicación (hijos del host) con su memoria. */
  const procesosWeb = () => {
    const host = hijos(driver.pid).map(proceso).filter((p) => p && p.nombre.startsWith('quelma'))[0];
    return { host, web: host ? hijos(host.pid).map(proceso).filter(Boolean) : [] };
  };
  const cerrar = async () => {
    const apps = hijos(driver.pid);
    await fetch(`${base}/session/${sesion}`, { method: 'DELETE' }).catch(() => {});
    driver.kill();
    await new Promise((res) => (driver.exitCode !== null ? res() : driver.once('exit', res)));
    await terminar(apps);
    for (const d of [datos, ejecucion]) {
      try {
        rmSync(d, { recursive: true, force: true });
      } catch {
        // la vista web aún escribe su caché: se queda en /tmp
      }
    }
  };
  return { t0, driver, pedir, ejecutar, promesa, hasta, procesosWeb, cerrar };
}

/** Da de alta un negocio con su dueña y deja guardada su sesión: al recargar se entra al marco. */
export async function sembrarNegocio(app, { negocio, dueno, nombre = 'Abarrotes Medición' }) {
  await app.promesa(`${canal}
    const ahora = new Date().toISOString();
    const [N, D, nombre] = ${JSON.stringify([negocio, dueno, nombre])};
    await llamar({ tipo: 'comando', nombre: 'ejecutar_lote', args: { sentencias: [
      { sql: 'INSERT INTO negocio (id, nombre, creado_en) VALUES (?, ?, ?)', parametros: [N, nombre, ahora] },
      { sql: "INSERT INTO usuario (id, negocio_id, nombre, rol, creado_en) VALUES (?, ?, ?, 'dueno', ?)", parametros: [D, N, 'Rosa', ahora] },
      { sql: "INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES ('negocio_id', ?, ?)", parametros: [N, ahora] },
    ] } });
    await llamar({ tipo: 'comando', nombre: 'guardar_secreto', args: { nombre: 'sesion', valor: JSON.stringify({
      refreshToken: 'token-de-medicion', usuario: { id: D, nombre: 'Rosa', rol: 'dueno' }, negocio: { id: N, nombre } }) } });
    return true;`);
}

export function mediana(v) {
  const s = [...v].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

export function percentil(v, p) {
  const s = [...v].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(s.length * p))];
}
