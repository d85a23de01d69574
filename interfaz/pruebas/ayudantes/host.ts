// Arranca el ejecutable de comandos del host (la misma tabla de comandos y
// permisos que la aplicación) y ofrece un `invocar` con la semántica real.
import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Argumentos } from '../../src/plataforma/invocar';

export const RUTA_COMANDOS =
  process.env.QUELMA_COMANDOS ?? resolve(import.meta.dirname, '../../../build/relwithdebinfo/quelma-comandos');

export interface HostPrueba {
  /** Carpeta que hace de XDG_DATA_HOME. */
  datos: string;
  /** Carpeta de datos de la aplicación dentro de `datos`. */
  carpetaApp: string;
  invocar<T = unknown>(nombre: string, args?: Argumentos, ventana?: string): Promise<T>;
  /** Termina el proceso y borra la carpeta temporal (salvo que se pida conservarla). */
  cerrar(opciones?: { conservar?: boolean }): Promise<void>;
  proceso: ChildProcessWithoutNullStreams;
}

interface Pendiente {
  resolver: (v: unknown) => void;
  rechazar: (e: unknown) => void;
}

export async function abrirHost(opciones: { datos?: string; entorno?: Record<string, string> } = {}): Promise<HostPrueba> {
  if (!existsSync(RUTA_COMANDOS)) throw new Error(`No existe ${RUTA_COMANDOS}: corre make build`);
  const datos = opciones.datos ?? mkdtempSync(join(tmpdir(), 'quelma-prueba-'));
  const proceso = spawn(RUTA_COMANDOS, [], {
    env: { ...process.env, XDG_DATA_HOME: datos, ...opciones.entorno },
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  const pendientes = new Map<number, Pendiente>();
  let siguiente = 1;
  let stderr = '';
  proceso.stderr.on('data', (b: Buffer) => {
    stderr += b.toString();
  });
  const atender = (linea: string) => {
    const r = JSON.parse(linea) as { id: number; ok?: unknown; error?: string };
    const p = pendientes.get(r.id);
    if (!p) return;
    pendientes.delete(r.id);
    if (typeof r.error === 'string') p.rechazar(r.error);
    else p.resolver(r.ok ?? null);
  };
  // Una respuesta por línea. Las líneas se cortan sobre los bytes y se decodifican enteras: una
  // respuesta de miles de filas llega en cientos de trozos, y armarla como texto trozo a trozo
  // (lo que hace readline) cuesta más que leerla.
  let trozos: Buffer[] = [];
  proceso.stdout.on('data', (b: Buffer) => {
    let desde = 0;
    for (let fin = b.indexOf(10); fin >= 0; fin = b.indexOf(10, desde)) {
      trozos.push(b.subarray(desde, fin));
      const linea = trozos.length === 1 ? trozos[0]! : Buffer.concat(trozos);
      trozos = [];
      desde = fin + 1;
      if (linea.length > 0) atender(linea.toString('utf8'));
    }
    if (desde < b.length) trozos.push(b.subarray(desde));
  });
  let cerrado = false;
  const terminado = new Promise<void>((res) => proceso.on('close', () => res()));
  proceso.on('close', (codigo) => {
    cerrado = true;
    for (const p of pendientes.values()) p.rechazar(new Error(`el host terminó (${codigo}): ${stderr}`));
    pendientes.clear();
  });
  const { identificador } = (await import('../../../ajustes.json', { with: { type: 'json' } })).default as {
    identificador: string;
  };
  return {
    datos,
    carpetaApp: join(datos, identificador),
    proceso,
    invocar<T>(nombre: string, args: Argumentos = {}, ventana = 'main'): Promise<T> {
      const id = siguiente++;
      if (cerrado || proceso.stdin.writableEnded) return Promise.reject(new Error('el host de prueba ya se cerró'));
      return new Promise<T>((resolver, rechazar) => {
        pendientes.set(id, { resolver: resolver as (v: unknown) => void, rechazar });
        proceso.stdin.write(JSON.stringify({ id, ventana, comando: nombre, args }) + '\n');
      });
    },
    async cerrar({ conservar = false } = {}) {
      proceso.stdin.end();
      await terminado;
      if (!conservar && !opciones.datos) rmSync(datos, { recursive: true, force: true });
    },
  };
}
