// Un escritorio propio para una prueba: su Xvfb, si se pide con openbox, y si se pide un servicio de
// ajustes de X con el tema de GTK, que se cambia en vivo como lo haría el panel del escritorio. Así
// las ventanas de otras pruebas que corren a la vez no le quitan el foco ni le cambian el tema.
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// Su ayuda termina con 1: lo que importa es que el programa exista.
export const hayAjustesX = spawnSync('xsettingsd', ['--help'], { stdio: 'ignore' }).error === undefined;

/** Espera en la salida del proceso un texto que cumpla `patron`; devuelve la coincidencia. */
function esperarSalida(proceso: ChildProcess, flujo: NodeJS.ReadableStream, patron: RegExp, ms: number): Promise<RegExpMatchArray> {
  return new Promise((res, rej) => {
    let texto = '';
    const reloj = setTimeout(() => fin(new Error(`no apareció ${patron} en ${ms} ms: ${texto}`)), ms);
    const leer = (b: Buffer) => {
      texto += b.toString();
      const m = texto.match(patron);
      if (m) fin(null, m);
    };
    const salio = (codigo: number | null) => fin(new Error(`el proceso terminó (${codigo}): ${texto}`));
    function fin(error: Error | null, m?: RegExpMatchArray) {
      clearTimeout(reloj);
      flujo.off('data', leer);
      proceso.off('exit', salio);
      if (error || !m) rej(error);
      else res(m);
    }
    flujo.on('data', leer);
    proceso.once('exit', salio);
  });
}

async function terminar(proceso: ChildProcess | undefined): Promise<void> {
  if (!proceso || proceso.exitCode !== null || proceso.signalCode !== null) return;
  const salida = new Promise((r) => proceso.once('exit', r));
  proceso.kill();
  await salida;
}

export class Escritorio {
  private ajustes: ChildProcess | undefined;
  private gestor: ChildProcess | undefined;

  private constructor(
    /** Valor de DISPLAY para los programas de este escritorio. */
    readonly pantalla: string,
    private readonly xvfb: ChildProcess,
    private readonly carpeta: string,
  ) {}

  static async levantar({ gestorDeVentanas = false } = {}): Promise<Escritorio> {
    // Xvfb elige un número libre y lo escribe en el descriptor 3.
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1366x768x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    const flujo = xvfb.stdio[3];
    if (!flujo || !('on' in flujo)) throw new Error('Xvfb sin descriptor 3');
    const [, numero] = await esperarSalida(xvfb, flujo as NodeJS.ReadableStream, /^(\d+)\n/, 10000);
    const escritorio = new Escritorio(`:${numero}`, xvfb, mkdtempSync(join(tmpdir(), 'quelma-e2e-escritorio-')));
    if (gestorDeVentanas) {
      try {
        await escritorio.arrancarGestor();
      } catch (error) {
        await escritorio.cerrar();
        throw error;
      }
    }
    return escritorio;
  }

  private async arrancarGestor(): Promise<void> {
    // openbox corre el guion de inicio cuando ya maneja la pantalla.
    const gestor = spawn('openbox', ['--sm-disable', '--startup', 'echo gestor-listo'], {
      env: { ...process.env, DISPLAY: this.pantalla },
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    this.gestor = gestor;
    if (!gestor.stdout) throw new Error('openbox sin salida');
    await esperarSalida(gestor, gestor.stdout, /gestor-listo/, 10000);
  }

  private get archivoAjustes(): string {
    return join(this.carpeta, 'ajustes-x');
  }

  /** Pone el tema de GTK del escritorio; la primera vez arranca el servicio de ajustes de X. */
  async ponerTemaGtk(nombre: string): Promise<void> {
    writeFileSync(this.archivoAjustes, `Net/ThemeName "${nombre}"\n`);
    if (!this.ajustes) {
      const ajustes = spawn('xsettingsd', ['-c', this.archivoAjustes], {
        env: { ...process.env, DISPLAY: this.pantalla },
        stdio: ['ignore', 'ignore', 'pipe'],
      });
      this.ajustes = ajustes;
      if (!ajustes.stderr) throw new Error('xsettingsd sin salida de errores');
      await esperarSalida(ajustes, ajustes.stderr, /Took ownership of selection/, 5000);
      return;
    }
    // Con SIGHUP vuelve a leer el archivo y avisa el cambio a las aplicaciones.
    const stderr = this.ajustes.stderr;
    if (!stderr) throw new Error('xsettingsd sin salida de errores');
    const leido = esperarSalida(this.ajustes, stderr, /Loaded \d+ settings? from/, 5000);
    this.ajustes.kill('SIGHUP');
    await leido;
  }

  async cerrar(): Promise<void> {
    await terminar(this.ajustes);
    await terminar(this.gestor);
    await terminar(this.xvfb);
    rmSync(this.carpeta, { recursive: true, force: true });
  }
}
