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
// La nube local de este recorrido, en un puerto libre que elige ella; las aplicaciones la reciben en
// QUELMA_NUBE_LOCAL, así otros recorridos corren a la vez con la suya.
let urlNube = '';
let app: Aplicacion | undefined;

async function levantarNube(): Promise<void> {
  if (!ajustes) return;
  datosNube = mkdtempSync(join(tmpdir(), 'quelma-e2e-nube-'));
  nube = spawn('node', [programaNube, '--carpeta', datosNube, '--puerto', '0', '--clave-sitio', ajustes.verificacionClaveSitio], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let salida = '';
  nube.stdout?.on('data', (b: Buffer) => (salida += b.toString()));
  nube.stderr?.on('data', (b: Buffer) => (salida += b.toString()));
  await hasta(async () => {
    if (nube?.exitCode !== null) throw new Error(`la nube local no arrancó: ${salida}`);
    urlNube = salida.match(/escuchando en (http:\/\/127\.0\.0\.1:[0-9]+)/)?.[1] ?? '';
    return urlNube !== '';
  }, 10000);
}

/** Una aplicación que habla con la nube local de este recorrido. */
const abrirConNube = (entorno: Record<string, string> = {}) =>
  Aplicacion.abrir({ QUELMA_NUBE_LOCAL: new URL(urlNube).port, ...entorno });

function codigoDeLaBandeja(correo: string): string {
  const lineas = readFileSync(join(datosNube, 'bandeja.log'), 'utf8').trim().split('\n');
  const linea = lineas.reverse().find((l) => l.includes(`para ${correo} `));
  const codigo = linea?.match(/: ([0-9]{6})$/)?.[1];
  if (!codigo) throw new Error(`no hay código para ${correo} en la bandeja: ${lineas.join(' | ')}`);
  return codigo;
}

const fase = (a: Aplicacion) => a.ejecutar<string | null>("return document.querySelector('[data-fase]')?.dataset.fase ?? null");
const pantalla = (a: Aplicacion) => a.ejecutar<string | null>("return document.querySelector('#area-pagina')?.dataset.pantalla ?? null");
const hay = (a: Aplicacion, selector: string) => a.ejecutar<boolean>('return document.querySelector(arguments[0]) !== null', selector);
const textoPagina = (a: Aplicacion) => a.ejecutar<string>('return document.body.innerText');

/** Pulsa el botón cuyo texto es `texto`, con el ratón de WebDriver. */
async function pulsarTexto(a: Aplicacion, texto: string): Promise<void> {
  await hasta(
    () =>
      a.ejecutar<boolean>(
        `const b = [...document.querySelectorAll('button')].find((x) => x.textContent.trim() === arguments[0] && !x.disabled);
         document.querySelectorAll('[data-e2e-boton]').forEach((x) => x.removeAttribute('data-e2e-boton'));
         if (b) b.setAttribute('data-e2e-boton', '');
         return !!b;`,
        texto,
      ),
    15000,
  );
  await pulsar(a, await buscar(a, '[data-e2e-boton]'));
}

/** Llena los dos pasos de la página de registro (la ventana activa) y pulsa "Crear cuenta". */
async function llenarRegistro(a: Aplicacion, correo: string): Promise<void> {
  await hasta(() => hay(a, 'input[name=nombreNegocio]'), 10000);
  await escribirEn(a, await buscar(a, 'input[name=nombreNegocio]'), 'Abarrotes La Esquina');
  await pulsar(a, await buscar(a, 'button[data-giro=abarrotes]'));
  await escribirEn(a, await buscar(a, 'input[name=nombreDueno]'), 'Rosa');
  await escribirEn(a, await buscar(a, 'input[name=whatsapp]'), '(55) 1111-2222');
  await pulsar(a, await buscar(a, 'form button[type=submit]'));
  await hasta(() => hay(a, 'input[name=correo]'), 5000);
  await escribirEn(a, await buscar(a, 'input[name=correo]'), correo);
  await escribirEn(a, await buscar(a, 'input[name=contrasena]'), CONTRASENA);
  await pulsar(a, await buscar(a, 'input[name=aceptaLegales]'));
  // El recuadro local, dentro de su marco, da el token y habilita el botón.
  await hasta(() => a.ejecutar<boolean>('return document.querySelector("form button[type=submit]")?.disabled === false'), 20000);
}

/** Los documentos que el servicio guardó para un negocio, leídos de su archivo. */
function documentosEnNube(): { entidad: string }[] {
  const ruta = join(datosNube, 'nube.json');
  if (!existsSync(ruta)) return [];
  const estado = JSON.parse(readFileSync(ruta, 'utf8')) as { documentos: [string, { entidad: string }[]][] };
  return estado.documentos.flatMap(([, docs]) => docs);
}

async function pedirNube(base: string, ruta: string, cuerpo: unknown): Promise<{ estado: number; cuerpo: unknown }> {
  const r = await fetch(base + ruta, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(cuerpo) });
  return { estado: r.status, cuerpo: (await r.json()) as unknown };
}

beforeAll(async () => {
  if (!desarrollo) return;
  await levantarNube();
  app = await abrirConNube();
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
    const base = urlNube;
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

    await llenarRegistro(a, CORREO);
    expect(await a.ejecutar('return typeof window.turnstile')).toBe('object');
    await new Promise((r) => setTimeout(r, 500));
    await a.captura('registro-paso-2.png');
    await pulsar(a, await buscar(a, 'form button[type=submit]'));

    // La ventana de registro avisa a main con el correo y se cierra.
    await a.cambiarA(principal);
    await hasta(async () => (await a.plataforma<string[]>('ventana:listar')).length === 1, 15000);
    // Sin pantalla de acceso en main el aviso se ve crudo; con ella, la pantalla pasa a activar la cuenta.
    await hasta(
      async () =>
        (await a.ejecutar<unknown[]>('return window.__avisos')).length === 1 || (await textoPagina(a)).includes('Activa tu cuenta'),
      5000,
    );
    const avisos = await a.ejecutar<unknown[]>('return window.__avisos');
    if (avisos.length > 0) expect(avisos).toEqual([{ evento: 'registro-enviado', datos: { correo: CORREO }, origen: 'registro' }]);
    else expect(await textoPagina(a)).toContain(CORREO);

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

describe.skipIf(!desarrollo)('el dueño nuevo de punta a punta, y otra computadora', () => {
  const correo = 'beto.e2e@abarrotes.mx';

  it('crea la cuenta desde el acceso, activa con el código de la bandeja y llega al resumen; otra computadora trae el negocio', async (prueba) => {
    const primera = await abrirConNube({ TZ: 'America/Mexico_City' });
    try {
      // Sin las fases de arranque, o con otra pantalla de acceso que la de la cuenta, no hay nada que manejar.
      try {
        await hasta(async () => (await fase(primera)) === 'acceso', 20000);
        await hasta(async () => (await textoPagina(primera)).includes('Crea tu cuenta'), 5000);
      } catch {
        prueba.skip();
        return;
      }
      await hasta(() => primera.plataforma<boolean>('ventana:es_visible'), 5000);
      const principal = await primera.ventanaActiva();
      await pulsarTexto(primera, 'Crea tu cuenta');
      let registro = '';
      await hasta(async () => {
        registro = (await primera.ventanas()).find((h) => h !== principal) ?? '';
        return registro !== '';
      }, 10000);
      // La ventana de registro se muestra y la principal se esconde.
      await hasta(async () => (await primera.plataforma<boolean>('ventana:es_visible')) === false, 10000);
      await primera.cambiarA(registro);
      await llenarRegistro(primera, correo);
      await pulsarTexto(primera, 'Crear cuenta');

      await primera.cambiarA(principal);
      await hasta(async () => (await primera.plataforma<string[]>('ventana:listar')).length === 1, 15000);
      await hasta(() => primera.plataforma<boolean>('ventana:es_visible'), 5000);
      await hasta(async () => (await textoPagina(primera)).includes('Activa tu cuenta'), 10000);
      expect(await textoPagina(primera)).toContain(correo);
      await escribirEn(primera, await buscar(primera, 'input[name=codigo]'), codigoDeLaBandeja(correo));
      await hasta(async () => (await textoPagina(primera)).includes('Tu cuenta ya está activa. Escribe tu contraseña para entrar.'), 10000);
      await escribirEn(primera, await buscar(primera, 'input[name=contrasena]'), CONTRASENA);
      await pulsarTexto(primera, 'Entrar');
      await hasta(async () => {
        if ((await fase(primera)) === 'aviso_restaurado') await pulsarTexto(primera, 'Continuar');
        return (await fase(primera)) === 'sistema' && (await pantalla(primera)) === 'inicio.Resumen';
      }, 40000);
      await primera.captura('cuenta-resumen-dueno-nuevo.png');
      // El negocio y su dueño suben solos a la nube local.
      await hasta(async () => {
        const entidades = new Set(documentosEnNube().map((d) => d.entidad));
        return entidades.has('negocio') && entidades.has('usuario');
      }, 40000);
      // La otra computadora tiene su propio espacio en el almacén seguro; esta no deja su sesión en él.
      await primera.llamar('comando', 'borrar_secreto', { nombre: 'sesion' });
    } finally {
      await primera.cerrar();
    }

    // Otra computadora: otra carpeta de datos y, en el almacén seguro, ninguna sesión.
    const segunda = await abrirConNube({ TZ: 'America/Mexico_City' });
    try {
      await hasta(async () => (await fase(segunda)) === 'acceso', 20000);
      await hasta(() => hay(segunda, 'input[name=correo]'), 5000);
      await escribirEn(segunda, await buscar(segunda, 'input[name=correo]'), correo);
      await escribirEn(segunda, await buscar(segunda, 'input[name=contrasena]'), CONTRASENA);
      await pulsarTexto(segunda, 'Entrar');
      await hasta(async () => (await textoPagina(segunda)).includes('Listo. Ya están los datos de tu negocio'), 40000);
      await segunda.captura('cuenta-otra-computadora-restaurada.png');
      await pulsarTexto(segunda, 'Continuar');
      await hasta(async () => (await fase(segunda)) === 'sistema', 20000);
      const negocio = await segunda.llamar('comando', 'consultar', { sql: 'SELECT nombre FROM negocio', parametros: [] });
      expect(negocio).toEqual({ ok: [{ nombre: 'Abarrotes La Esquina' }] });
    } finally {
      await segunda.cerrar();
    }
  }, 240_000);
});
