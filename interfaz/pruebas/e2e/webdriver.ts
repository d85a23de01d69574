// Cliente mínimo del protocolo WebDriver para manejar la aplicación real con WebKitWebDriver.
// Cada aplicación arranca con su propio WebKitWebDriver, su carpeta de datos, su carpeta de
// ejecución (la de la instancia única), su espacio en el almacén de secretos y su dirección de la
// nube, así que varias pruebas pueden correr a la vez sin verse la sesión ni la nube.
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

export const RAIZ = resolve(import.meta.dirname, '../../..');
export const BINARIO = process.env.QUELMA_BIN ?? join(RAIZ, 'build/relwithdebinfo/quelma');
export const ARTEFACTOS = process.env.QUELMA_ARTEFACTOS ?? join(RAIZ, 'build/artefactos');

/**
 * Una nube que no contesta: toma un puerto y corta cada conexión, así la aplicación ve lo mismo
 * que sin internet. Mientras vive, nadie más toma su puerto.
 */
async function nubeCerrada(): Promise<Server> {
  return new Promise((res, rej) => {
    const s = createServer((conexion) => conexion.destroy());
    s.once('error', rej);
    // No retiene al proceso de la prueba si una aplicación no llegó a cerrarse.
    s.unref();
    s.listen(0, '127.0.0.1', () => res(s));
  });
}

function puertoDe(s: Server): number {
  const a = s.address();
  return typeof a === 'object' && a ? a.port : 0;
}

async function puertoLibre(): Promise<number> {
  return new Promise((res, rej) => {
    const s = createServer();
    s.once('error', rej);
    s.listen(0, '127.0.0.1', () => {
      const a = s.address();
      const puerto = typeof a === 'object' && a ? a.port : 0;
      s.close(() => res(puerto));
    });
  });
}

const esperar = (ms: number) => new Promise((r) => setTimeout(r, ms));

function vive(pid: number): boolean {
  return existsSync(`/proc/${pid}`);
}

function hijosDe(pid: number): number[] {
  const r: number[] = [];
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

function descendientesDe(pid: number): number[] {
  const r: number[] = [];
  for (const h of hijosDe(pid)) r.push(h, ...descendientesDe(h));
  return r;
}

export interface RespuestaHost {
  ok?: unknown;
  error?: string;
}

export class Aplicacion {
  private constructor(
    private readonly driver: ChildProcess,
    private readonly base: string,
    private readonly sesion: string,
    readonly datos: string,
    readonly ejecucion: string,
    readonly entorno: NodeJS.ProcessEnv,
    readonly arrancoEn: number,
    private readonly cerrada: Server | undefined,
  ) {}

  /**
   * Arranca la aplicación. Sin `QUELMA_NUBE_LOCAL` en `entorno` (el puerto de la nube local de la
   * prueba), su nube es una que no contesta: como sin internet, y nunca la nube de otra prueba ni
   * la de `make run`.
   */
  static async abrir(entorno: Record<string, string> = {}): Promise<Aplicacion> {
    const cerrada = entorno.QUELMA_NUBE_LOCAL === undefined ? await nubeCerrada() : undefined;
    const datos = mkdtempSync(join(tmpdir(), 'quelma-e2e-datos-'));
    const ejecucion = mkdtempSync(join(tmpdir(), 'quelma-e2e-run-'));
    const env: NodeJS.ProcessEnv = {
      ...process.env,
      XDG_DATA_HOME: datos,
      XDG_CACHE_HOME: join(datos, 'cache'),
      XDG_RUNTIME_DIR: ejecucion,
      QUELMA_AUTOMATIZACION: '1',
      // Sus secretos (la sesión guardada) van en su propio espacio del almacén.
      QUELMA_ESPACIO_SECRETOS: `e2e-${randomBytes(8).toString('hex')}`,
      ...(cerrada ? { QUELMA_NUBE_LOCAL: String(puertoDe(cerrada)) } : {}),
      ...entorno,
    };
    const puerto = await puertoLibre();
    const driver = spawn('WebKitWebDriver', [`--port=${puerto}`], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let salida = '';
    driver.stderr?.on('data', (b: Buffer) => (salida += b.toString()));
    const base = `http://127.0.0.1:${puerto}`;
    for (let i = 0; ; i++) {
      try {
        const r = await fetch(`${base}/status`);
        if (r.ok) break;
      } catch {
        // todavía no escucha
      }
      if (i > 100) throw new Error(`WebKitWebDriver no respondió: ${salida}`);
      await esperar(50);
    }
    const arrancoEn = Date.now();
    const r = await fetch(`${base}/session`, {
      method: 'POST',
      body: JSON.stringify({
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: BINARIO, args: ['--automation'] } } },
      }),
    });
    const cuerpo = (await r.json()) as { value: { sessionId?: string; message?: string } };
    if (!cuerpo.value.sessionId) throw new Error(`no se abrió la sesión: ${JSON.stringify(cuerpo)} ${salida}`);
    return new Aplicacion(driver, base, cuerpo.value.sessionId, datos, ejecucion, env, arrancoEn, cerrada);
  }

  private async pedir(metodo: string, ruta: string, cuerpo?: unknown): Promise<unknown> {
    const r = await fetch(`${this.base}/session/${this.sesion}${ruta}`, {
      method: metodo,
      body: cuerpo === undefined ? undefined : JSON.stringify(cuerpo),
    });
    const j = (await r.json()) as { value: unknown };
    const v = j.value as { error?: string; message?: string } | null;
    if (!r.ok) throw new Error(`${metodo} ${ruta}: ${v?.error} ${v?.message}`);
    return j.value;
  }

  /** Corre un guion en la página de la ventana activa y devuelve lo que regrese. */
  ejecutar<T = unknown>(guion: string, ...args: unknown[]): Promise<T> {
    return this.pedir('POST', '/execute/sync', { script: guion, args }) as Promise<T>;
  }

  /**
   * Una llamada por el canal de la página, como la hace la interfaz. El guion asíncrono de
   * WebDriver no vuelve cuando lo resuelve una respuesta del host: se arranca y se consulta.
   */
  async llamar(tipo: 'comando' | 'plataforma', nombre: string, args: Record<string, unknown> = {}): Promise<RespuestaHost> {
    const clave = `r${Math.random().toString(36).slice(2)}`;
    await this.ejecutar(
      `const [clave, mensaje] = arguments;
       const r = (window.__e2e ??= {});
       r[clave] = undefined;
       window.webkit.messageHandlers.quelma.postMessage(mensaje)
         .then((v) => { r[clave] = v; }, (e) => { r[clave] = JSON.stringify({ error: 'rechazo: ' + e }); });`,
      clave,
      JSON.stringify(tipo === 'comando' ? { tipo, nombre, args } : { tipo, operacion: nombre, args }),
    );
    for (let i = 0; i < 500; i++) {
      const v = await this.ejecutar<string | null | undefined>('return window.__e2e[arguments[0]];', clave);
      if (typeof v === 'string') return JSON.parse(v) as RespuestaHost;
      await esperar(10);
    }
    throw new Error(`sin respuesta a ${nombre}`);
  }

  async plataforma<T = unknown>(nombre: string, args: Record<string, unknown> = {}): Promise<T> {
    const r = await this.llamar('plataforma', nombre, args);
    if (typeof r.error === 'string') throw new Error(r.error);
    return r.ok as T;
  }

  ventanas(): Promise<string[]> {
    return this.pedir('GET', '/window/handles') as Promise<string[]>;
  }

  async cambiarA(handle: string): Promise<void> {
    await this.pedir('POST', '/window', { handle });
  }

  ventanaActiva(): Promise<string> {
    return this.pedir('GET', '/window') as Promise<string>;
  }

  async captura(nombre: string): Promise<string> {
    const b64 = (await this.pedir('GET', '/screenshot')) as string;
    mkdirSync(ARTEFACTOS, { recursive: true });
    const ruta = join(ARTEFACTOS, nombre);
    writeFileSync(ruta, Buffer.from(b64, 'base64'));
    return ruta;
  }

  /** Arranca el programa otra vez, como lo haría el usuario, con el mismo entorno. */
  segundoArranque(): { codigo: number | null; ms: number } {
    const t = Date.now();
    const { QUELMA_AUTOMATIZACION: _a, ...sinAutomatizacion } = this.entorno;
    const r = spawnSync(BINARIO, ['--algo'], { env: sinAutomatizacion, timeout: 15000, stdio: 'ignore' });
    return { codigo: r.status, ms: Date.now() - t };
  }

  async cerrar(): Promise<void> {
    // Toda la descendencia: los procesos de la vista web cuelgan de la aplicación, no del driver.
    const apps = this.driver.pid ? descendientesDe(this.driver.pid) : [];
    await fetch(`${this.base}/session/${this.sesion}`, { method: 'DELETE' }).catch(() => undefined);
    this.driver.kill();
    await new Promise((r) => (this.driver.exitCode !== null ? r(null) : this.driver.once('exit', r)));
    // La aplicación termina por su cuenta al cerrarse la sesión; si no, se termina aquí.
    for (let i = 0; i < 100 && apps.some(vive); i++) await esperar(50);
    for (const p of apps) if (vive(p)) process.kill(p, 'SIGKILL');
    for (let i = 0; i < 40 && apps.some(vive); i++) await esperar(50);
    // Los procesos de la vista web pueden seguir escribiendo su caché un momento: se reintenta.
    rmSync(this.datos, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    rmSync(this.ejecucion, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    this.cerrada?.close();
  }
}

/** Espera a que `condicion` se cumpla, o falla al pasar `limiteMs`. */
export async function hasta(condicion: () => Promise<boolean>, limiteMs: number, paso = 50): Promise<void> {
  const fin = Date.now() + limiteMs;
  for (;;) {
    if (await condicion()) return;
    if (Date.now() > fin) throw new Error(`no se cumplió en ${limiteMs} ms`);
    await esperar(paso);
  }
}
