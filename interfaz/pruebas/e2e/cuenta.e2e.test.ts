// La cuenta de punta a punta en la aplicación real con el servicio local de
// `make run`: la ventana de registro con su recuadro anti-robots de verdad, el
// código leído de la bandeja del servicio y la política de contenido de cada página.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Aplicacion, BINARIO, hasta } from './webdriver';
import { buscar, escribirEn, pulsar } from './apoyo/elementos';

const RAIZ_BUILD = dirname(dirname(BINARIO));
const ajustesCompilados = join(RAIZ_BUILD, 'ajustes.json');
const programaNube = join(RAIZ_BUILD, 'nube-local', 'nube-local.mjs');
const ajustes = existsSync(ajustesCompilados)
  ? (JSON.parse(readFileSync(ajustesCompilados, 'utf8')) as { perfil?: string; nube: string; verificacionClaveSitio: string })
  : null;
const desarrollo = ajustes?.perfil === 'desarrollo' && existsSync(programaNube);

const CORREO = 'rosa.e2e@abarrotes.mx';
const CONTRASENA = 'frijol-y-maiz';

let nube: ChildProcess | undefined;
let datosNube = '';
let app: Aplicacion | undefined;

async function levantarNube(): Promise<void> {
  if (!ajustes) return;
  datosNube = mkdtempSync(join(tmpdir(), 'quelma-e2e-nube-'));
  const puerto = new URL(ajustes.nube).port;
  nube = spawn('node', [programaNube, '--carpeta', datosNube, '--puerto', puerto, '--clave-sitio', ajustes.verificacionClaveSitio], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let salida = '';
  nube.stdout?.on('data', (b: Buffer) => (salida += b.toString()));
  nube.stderr?.on('data', (b: Buffer) => (salida += b.toString()));
  await hasta(async () => {
    if (nube?.exitCode !== null) throw new Error(`la nube local no arrancó: ${salida}`);
    return salida.includes('escuchando en');
  }, 10000);
}

function codigoDeLaBandeja(correo: string): string {
  const lineas = readFileSync(join(datosNube, 'bandeja.log'), 'utf8').trim().split('\n');
  const linea = lineas.reverse().find((l) => l.includes(`para ${correo} `));
  const codigo = linea?.match(/: ([0-9]{6})$/)?.[1];
  if (!codigo) throw new Error(`no hay código para ${correo} en la bandeja: ${lineas.join(' | ')}`);
  return codigo;
}

async function pedirNube(base: string, ruta: string, cuerpo: unknown): Promise<{ estado: number; cuerpo: unknown }> {
  const r = await fetch(base + ruta, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(cuerpo) });
  return { estado: r.status, cuerpo: (await r.json()) as unknown };
}

beforeAll(async () => {
  if (!desarrollo) return;
  await levantarNube();
  app = await Aplicacion.abrir();
});

afterAll(async () => {
  await app?.cerrar();
  if (nube && nube.exitCode === null) {
    const salio = new Promise((r) => nube?.once('exit', r));
    nube.kill();
    await salio;
  }
  if (datosNube) rmSync(datosNube, { recursive: true, force: true });
});

describe.skipIf(!desarrollo)('la cuenta con la nube local', () => {
  it('la página principal no carga el guion del proveedor; la de registro sí, y crea la cuenta', async () => {
    const a = app as Aplicacion;
    const base = (ajustes?.nube ?? '').replace(/\/+$/, '');
    // En main (que tiene todos los comandos) la política bloquea el guion de la verificación.
    await a.ejecutar(
      `window.__guion = 'cargando';
       const s = document.createElement('script');
       s.src = arguments[0];
       s.onload = () => { window.__guion = typeof window.turnstile; };
       s.onerror = () => { window.__guion = 'bloqueado'; };
       document.head.appendChild(s);`,
      `${base}/turnstile/v0/api.js?render=explicit`,
    );
    await hasta(async () => (await a.ejecutar<string>('return window.__guion')) !== 'cargando', 5000);
    expect(await a.ejecutar('return window.__guion')).toBe('bloqueado');

    await a.plataforma('evento:escuchar', { evento: 'registro-enviado' });
    await a.ejecutar(`window.__avisos = []; window.__quelmaEvento = (e) => window.__avisos.push(e);`);
    await a.plataforma('webview:crear', {
      etiqueta: 'registro', pagina: 'registro.html', titulo: 'Crear cuenta · Quelma',
      anchoMinimo: 800, altoMinimo: 600, visible: true, marcoNativo: false, maximizada: true,
    });
    const principal = await a.ventanaActiva();
    let registro = '';
    await hasta(async () => {
      registro = (await a.ventanas()).find((h) => h !== principal) ?? '';
      return registro !== '';
    }, 5000);
    await a.cambiarA(registro);
    await hasta(async () => (await a.ejecutar<boolean>('return !!document.querySelector("input[name=nombreNegocio]")')) === true, 10000);

    // Paso 1.
    await escribirEn(a, await buscar(a, 'input[name=nombreNegocio]'), 'Abarrotes La Esquina');
    await pulsar(a, await buscar(a, 'button[data-giro=abarrotes]'));
    await escribirEn(a, await buscar(a, 'input[name=nombreDueno]'), 'Rosa');
    await escribirEn(a, await buscar(a, 'input[name=whatsapp]'), '(55) 1111-2222');
    await pulsar(a, await buscar(a, 'form button[type=submit]'));
    await hasta(async () => (await a.ejecutar<boolean>('return !!document.querySelector("input[name=correo]")')) === true, 5000);

    // Paso 2: el recuadro local, dentro de su marco, da el token y habilita el botón.
    await escribirEn(a, await buscar(a, 'input[name=correo]'), CORREO);
    await escribirEn(a, await buscar(a, 'input[name=contrasena]'), CONTRASENA);
    await pulsar(a, await buscar(a, 'input[name=aceptaLegales]'));
    await hasta(
      async () => (await a.ejecutar<boolean>('return document.querySelector("form button[type=submit]")?.disabled === false')) === true,
      20000,
    );
    expect(await a.ejecutar('return typeof window.turnstile')).toBe('object');
    await new Promise((r) => setTimeout(r, 500));
    await a.captura('registro-paso-2.png');
    await pulsar(a, await buscar(a, 'form button[type=submit]'));

    // La ventana de registro avisa a main con el correo y se cierra.
    await a.cambiarA(principal);
    await hasta(async () => (await a.plataforma<string[]>('ventana:listar')).length === 1, 15000);
    await hasta(async () => (await a.ejecutar<unknown[]>('return window.__avisos')).length === 1, 5000);
    expect(await a.ejecutar('return window.__avisos[0]')).toEqual({ evento: 'registro-enviado', datos: { correo: CORREO }, origen: 'registro' });

    // El código llegó a la bandeja del servicio; con él la cuenta se activa y se puede entrar.
    const codigo = codigoDeLaBandeja(CORREO);
    const verificada = await pedirNube(base, '/api/cuentas/verificacion', { correo: CORREO, codigo });
    expect(verificada).toEqual({ estado: 200, cuerpo: { verificada: true } });
    const entrada = await pedirNube(base, '/api/sesiones', {
      correo: CORREO,
      contrasena: CONTRASENA,
      dispositivo: { id: '0194f1a2-0000-7000-8000-000000000001', nombre: 'Caja', plataforma: 'ubuntu', versionApp: '10.1.3' },
    });
    expect(entrada).toMatchObject({ estado: 200, cuerpo: { negocio: { nombre: 'Abarrotes La Esquina' }, usuario: { nombre: 'Rosa', rol: 'dueno' } } });
  });
});
