// Secretos por quelma-comandos: la vuelta completa en el llavero de pruebas, el almacén que no
// se puede abrir y un llavero bloqueado que no se desbloquea.
import { execFileSync, spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { abrirHost, type HostPrueba } from '../ayudantes/host';

const hayLlavero = Boolean(process.env.DBUS_SESSION_BUS_ADDRESS);
const nombre = (sufijo: string) => `prueba-${process.pid}-${sufijo}`;

function hayPrograma(programa: string): boolean {
  try {
    execFileSync('sh', ['-c', `command -v ${programa}`], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

describe.skipIf(!hayLlavero)('secretos en el llavero de pruebas', () => {
  let host: HostPrueba;
  beforeAll(async () => {
    host = await abrirHost();
  });
  afterAll(async () => {
    await host.cerrar();
  });

  it('guarda, lee exacto, reemplaza y borra', async () => {
    const n = nombre('vitest');
    const valor = JSON.stringify({ token: 'ñandú.€.🧾', lista: [1, '\\', null], c: '"\'\n' });
    await expect(host.invocar('leer_secreto', { nombre: n })).resolves.toBeNull();
    await expect(host.invocar('guardar_secreto', { nombre: n, valor })).resolves.toBeNull();
    await expect(host.invocar('leer_secreto', { nombre: n })).resolves.toBe(valor);
    await expect(host.invocar('guardar_secreto', { nombre: n, valor: 'otro' })).resolves.toBeNull();
    await expect(host.invocar('leer_secreto', { nombre: n })).resolves.toBe('otro');
    await expect(host.invocar('borrar_secreto', { nombre: n })).resolves.toBeNull();
    await expect(host.invocar('borrar_secreto', { nombre: n })).resolves.toBeNull();
    await expect(host.invocar('leer_secreto', { nombre: n })).resolves.toBeNull();
  });
});

describe('sin almacén seguro', () => {
  let host: HostPrueba;
  const sinBus = mkdtempSync(join(tmpdir(), 'quelma-sin-bus-'));
  beforeAll(async () => {
    host = await abrirHost({ entorno: { DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(sinBus, 'no-existe')}` } });
  });
  afterAll(async () => {
    await host.cerrar();
    rmSync(sinBus, { recursive: true, force: true });
  });

  it('cada comando falla al abrir, y un nombre inválido se rechaza antes de tocarlo', async () => {
    for (const [comando, args] of [
      ['leer_secreto', { nombre: 'sesion' }],
      ['guardar_secreto', { nombre: 'sesion', valor: 'x' }],
      ['borrar_secreto', { nombre: 'sesion' }],
    ] as const) {
      const error = await host.invocar(comando, args).catch((e: unknown) => e);
      expect(error).toMatch(/^No se pudo abrir el almacén seguro: .+/);
      await expect(host.invocar(comando, { ...args, nombre: 'Sesion' })).rejects.toBe(
        'Nombre de secreto no válido: Sesion',
      );
    }
  });
});

// Un llavero propio, levantado con el mismo servicio que usan las pruebas, que luego se bloquea.
// Sin pantalla el aviso de desbloqueo no aparece y se descarta enseguida.
describe.skipIf(!hayPrograma('gnome-keyring-daemon') || !hayPrograma('dbus-daemon'))('llavero bloqueado', () => {
  let servicio: ChildProcessWithoutNullStreams;
  let host: HostPrueba;
  let direccion = '';
  const carpeta = mkdtempSync(join(tmpdir(), 'quelma-llavero-'));

  beforeAll(async () => {
    const script = resolve(import.meta.dirname, '../../../scripts/servicios/llavero.sh');
    servicio = spawn(
      'bash',
      ['-c', `source "${script}" && iniciar_llavero >&2 && echo "$DBUS_SESSION_BUS_ADDRESS" && read -r _; detener_llavero`],
      { env: { ...process.env, SERVICIOS_DIR: carpeta }, stdio: ['pipe', 'pipe', 'pipe'] },
    );
    let avisos = '';
    servicio.stderr.on('data', (b: Buffer) => (avisos += b.toString()));
    const lineas = createInterface({ input: servicio.stdout });
    direccion = await new Promise<string>((res, rej) => {
      lineas.once('line', res);
      servicio.once('close', () => rej(new Error(`el llavero no levantó: ${avisos}`)));
    });
    host = await abrirHost({ entorno: { DBUS_SESSION_BUS_ADDRESS: direccion } });
  }, 30_000);
  afterAll(async () => {
    await host?.cerrar();
    if (servicio && servicio.exitCode === null) {
      const fin = new Promise((res) => servicio.once('close', res));
      servicio.stdin.end();
      await fin;
    }
    rmSync(carpeta, { recursive: true, force: true });
  });

  it('leer y borrar una entrada bloqueada fallan y la entrada queda', async () => {
    await host.invocar('guardar_secreto', { nombre: 'sesion', valor: 'guardada' });
    execFileSync(
      'dbus-send',
      ['--session', '--print-reply', '--dest=org.freedesktop.secrets', '/org/freedesktop/secrets',
        'org.freedesktop.Secret.Service.Lock', 'array:objpath:/org/freedesktop/secrets/collection/login'],
      { env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: direccion }, stdio: 'ignore' },
    );
    await expect(host.invocar('leer_secreto', { nombre: 'sesion' })).rejects.toBe(
      'No se pudo leer del almacén seguro: la entrada está bloqueada',
    );
    await expect(host.invocar('borrar_secreto', { nombre: 'sesion' })).rejects.toBe(
      'No se pudo borrar del almacén seguro: la entrada está bloqueada',
    );
    const error = await host.invocar('guardar_secreto', { nombre: 'sesion', valor: 'nueva' }).catch((e: unknown) => e);
    expect(error).toMatch(/^No se pudo guardar en el almacén seguro: .+/);
    // Un nombre sin entrada sigue leyéndose como ausente.
    await expect(host.invocar('leer_secreto', { nombre: 'otra' })).resolves.toBeNull();
    // Sigue ahí: el propio llavero la muestra (bloqueada) y no cambió.
    const buscado = execFileSync('secret-tool', ['search', '--all', 'usuario', 'sesion'], {
      env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: direccion },
      encoding: 'utf8',
    });
    expect(buscado).toContain('label = Quelma: sesion');
  });
});
