// "Ventas del día" y "Devoluciones" en la aplicación real, por la pantalla de acceso y el marco,
// con la base del host y una cola de CUPS propia: la cajera encuentra una venta, la cancela con el
// PIN de la supervisora; la supervisora devuelve en efectivo una pieza de otra venta y a la cola
// llega el pulso del cajón.
import { execFileSync, spawnSync } from 'node:child_process';
import { chmodSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { build } from 'vite';
import { formatearFolio } from '../../src/nucleo';
import { escribirEnXpath, esperarXpath, faseActual, llamarEnPagina, pantallaActual, recargar } from './apoyo/elementos';
import { trabajosEnCola } from './apoyo/cola';
import { Escritorio } from './apoyo/escritorio';
import { Aplicacion, hasta } from './webdriver';

const hayCups = Boolean(process.env.CUPS_SERVER);
const COLA = `quelma-ventas-dia-${process.pid}`;
const carpeta = mkdtempSync(join(tmpdir(), 'quelma-e2e-ventas-dia-'));
const salida = join(carpeta, 'cola');
// ESC @ y ESC p al conector 2: solo el pulso, sin ticket.
const PULSO = [27, 64, 27, 112, 0, 25, 250];
const NEGOCIO = '01900000-0000-7000-8000-00000000d1a0';
const DUENO = '01900000-0000-7000-8000-00000000d1a1';

let app: Aplicacion;
let escritorio: Escritorio | undefined;
let paquete = '';

const claveElemento = 'element-6066-11e4-a52e-4f735466cecf';
type Elemento = Record<typeof claveElemento, string>;

function pedir(metodo: string, ruta: string, cuerpo?: unknown): Promise<unknown> {
  return (app as unknown as { pedir(m: string, r: string, c?: unknown): Promise<unknown> }).pedir(metodo, ruta, cuerpo);
}

const elemento = (xpath: string, ms?: number): Promise<Elemento> => esperarXpath(app, xpath, ms);

/** Clic con el ratón en el centro del elemento, como el usuario. */
async function pulsar(xpath: string): Promise<void> {
  const e = await elemento(xpath);
  await app.ejecutar("arguments[0].scrollIntoView({ block: 'center' });", e);
  await pedir('POST', '/actions', {
    actions: [
      {
        type: 'pointer',
        id: 'raton',
        parameters: { pointerType: 'mouse' },
        actions: [
          { type: 'pointerMove', origin: e, x: 0, y: 0, duration: 0 },
          { type: 'pointerDown', button: 0 },
          { type: 'pointerUp', button: 0 },
        ],
      },
    ],
  });
  await pedir('DELETE', '/actions');
}
const escribir = (xpath: string, texto: string) => escribirEnXpath(app, xpath, texto);
const boton = (texto: string) => `//button[not(@disabled) and normalize-space(.)='${texto}']`;
const textoVisible = (texto: string) => `//*[not(self::script) and contains(normalize-space(.), '${texto}')]`;
const campo = (etiqueta: string) => `//*[@id=//label[normalize-space(.)='${etiqueta}']/@for]`;
const fase = () => faseActual(app);
const pantalla = () => pantallaActual(app);

async function consultar(sql: string, parametros: (string | number)[] = []): Promise<Record<string, unknown>[]> {
  const r = await app.llamar('comando', 'consultar', { sql, parametros });
  if (typeof r.error === 'string') throw new Error(r.error);
  return r.ok as Record<string, unknown>[];
}

const enPagina = <T,>(nombre: string, ...args: unknown[]): Promise<T> => llamarEnPagina<T>(app, 'ventasDelDia', nombre, args, 30000);

/** Los trabajos que llegaron a la cola, en orden. */
const trabajos = (): Buffer[] => trabajosEnCola(salida);

beforeAll(async () => {
  if (!hayCups) return;
  execFileSync('mkdir', ['-p', salida]);
  chmodSync(salida, 0o777);
  execFileSync('lpadmin', ['-p', COLA, '-v', `quelma-archivo:${salida}`, '-E']);
  const ajustes = readFileSync(resolve(import.meta.dirname, '../../../ajustes.json'), 'utf8');
  const entorno = process.env.NODE_ENV;
  process.env.NODE_ENV = 'production';
  await build({
    configFile: false,
    logLevel: 'error',
    mode: 'production',
    root: resolve(import.meta.dirname, '../..'),
    define: { __AJUSTES__: ajustes, 'process.env.NODE_ENV': '"production"' },
    build: {
      outDir: join(carpeta, 'dist'),
      emptyOutDir: true,
      lib: { entry: resolve(import.meta.dirname, 'apoyo/ventasDelDiaEnPagina.ts'), formats: ['iife'], name: 'ventasDelDiaE2e', fileName: () => 'ventas.js' },
    },
  }).finally(() => {
    process.env.NODE_ENV = entorno;
  });
  paquete = readFileSync(join(carpeta, 'dist/ventas.js'), 'utf8');
  escritorio = await Escritorio.levantar({ gestorDeVentanas: true });
  app = await Aplicacion.abrir({ TZ: 'America/Mexico_City', DISPLAY: escritorio.pantalla });
}, 120000);

afterAll(async () => {
  await app?.llamar('comando', 'borrar_secreto', { nombre: 'sesion' }).catch(() => undefined);
  await app?.cerrar();
  await escritorio?.cerrar();
  if (hayCups) spawnSync('lpadmin', ['-x', COLA]);
  rmSync(carpeta, { recursive: true, force: true });
});

/** Entra con PIN por la pantalla de acceso. */
async function entrarComo(nombre: string, pin: string): Promise<void> {
  await hasta(async () => (await fase()) === 'acceso', 30000);
  await pulsar(`//div[@aria-label='¿Quién eres?']//button[.//*[normalize-space(.)='${nombre}']]`);
  await elemento(`//p[contains(@class,'acceso-pin-de')]//strong[normalize-space(.)='${nombre}']`);
  for (const d of pin) await pulsar(`//button[contains(@class,'acceso-tecla') and normalize-space(.)='${d}']`);
  await pulsar(boton('Entrar'));
  await hasta(async () => (await fase()) === 'sistema' && (await pantalla()) !== null, 30000);
}

/** Abre una opción de Ventas desde el menú lateral. */
async function abrirOpcion(opcion: string): Promise<void> {
  const modulo = '[data-menu-elemento="modulo"][data-modulo="ventas"]';
  const abierto = await app.ejecutar<string | null>('return document.querySelector(arguments[0])?.getAttribute("aria-expanded") ?? null', modulo);
  if (abierto === 'false') await pulsar(`//*[@data-menu-elemento='modulo' and @data-modulo='ventas']`);
  await pulsar(`//*[@data-menu-elemento='opcion' and @data-modulo='ventas' and normalize-space(.)='${opcion}']`);
  await hasta(async () => (await pantalla()) === `ventas.${opcion}`, 10000);
}

describe.skipIf(!hayCups)('ventas del día y devoluciones en la aplicación real', () => {
  it('la cajera cancela una venta con el PIN de la supervisora; la supervisora devuelve una pieza en efectivo y se abre el cajón', async () => {
    try {
      await recorrido();
    } catch (error) {
      await app.captura('ventas-dia-fallo.png');
      throw error;
    }
  }, 240000);
});

async function recorrido(): Promise<void> {
  await hasta(async () => (await fase()) !== null, 30000);
  await app.ejecutar(paquete);
  const d = await enPagina<{ sara: string; carla: string; primera: { id: string; folio: number }; segunda: { id: string; folio: number } }>('preparar', {
    impresora: COLA,
    negocio: NEGOCIO,
    dueno: DUENO,
  });
  // La sesión de la dueña, como la guarda el gestor, en el espacio propio de esta aplicación en el
  // almacén seguro. Con personal en el equipo, se entra con PIN.
  const guardado = await app.llamar('comando', 'guardar_secreto', {
    nombre: 'sesion',
    valor: JSON.stringify({
      refreshToken: 'token-de-prueba',
      usuario: { id: DUENO, nombre: 'Rosa', rol: 'dueno' },
      negocio: { id: NEGOCIO, nombre: 'Abarrotes La Esquina' },
      correo: 'rosa@example.com',
    }),
  });
  expect(guardado.error).toBeUndefined();
  await recargar(app);

  // La cajera entra con su PIN y busca la primera venta por su número.
  await entrarComo('Carla', '1357');
  await abrirOpcion('Ventas del día');
  const primera = formatearFolio(d.primera.folio);
  const segunda = formatearFolio(d.segunda.folio);
  await elemento(`//td[normalize-space(.)='${segunda}']`);
  await escribir("//input[@aria-label='Número de ticket o quién atendió']", `#${d.primera.folio}`);
  await hasta(async () => (await app.ejecutar<number>("return document.querySelectorAll('.tabla tbody tr').length")) === 1, 5000);
  await pulsar(`//td[normalize-space(.)='${primera}']`);
  await elemento(`//h2[normalize-space(.)='Ticket ${primera}']`);
  await app.captura('ventas-dia-detalle.png');

  // No puede cancelar sola: autoriza Sara con su PIN.
  await pulsar(boton('Cancelar venta'));
  await elemento(textoVisible('Un encargado tiene que autorizarlo con su PIN.'));
  await escribir(campo('Motivo'), 'El cliente se arrepintió');
  // La opción de un selector se elige con el clic de WebDriver: la lista nativa no es parte de la página.
  await pedir('POST', `/element/${(await elemento(`${campo('Autoriza')}/option[normalize-space(.)='Sara']`))[claveElemento]}/click`, {});
  await escribir(campo('Su PIN'), '2468');
  await pulsar(boton('Autorizar'));
  await elemento(textoVisible('Autorizó Sara.'));
  await app.captura('ventas-dia-autorizada.png');
  await pulsar(boton('Cancelar la venta'));
  await elemento(textoVisible('Listo. La venta se canceló.'));
  await elemento(textoVisible('Se canceló: El cliente se arrepintió'));
  await app.captura('ventas-dia-cancelada.png');

  // La supervisora devuelve un jabón de la segunda venta, en efectivo.
  await recargar(app);
  await entrarComo('Sara', '2468');
  await abrirOpcion('Ventas del día');
  await pulsar(`//td[normalize-space(.)='${segunda}']`);
  await pulsar(boton('Devolver productos'));
  await hasta(async () => (await pantalla()) === 'ventas.Devoluciones', 10000);
  await pulsar("//label[.//strong[normalize-space(.)='Jabón']]//input[@type='checkbox']");
  await hasta(async () => (await app.ejecutar<string | null>('return document.getElementById(arguments[0])?.value ?? null', await app.ejecutar<string>(
    "return [...document.querySelectorAll('label')].find((l) => l.textContent === 'Dinero que se regresa')?.htmlFor ?? ''",
  ))) === '20.00', 10000);
  const antes = trabajos().length;
  await app.captura('devoluciones-marcada.png');
  await pulsar(boton('Devolver'));
  await elemento(textoVisible('Listo. Se devolvieron $20.00 y la mercancía regresó al inventario.'));
  await hasta(async () => trabajos().length > antes, 20000, 200);
  expect([...trabajos()[antes]!]).toEqual(PULSO);
  await app.captura('devoluciones-hecha.png');

  const [anulada] = await consultar('SELECT anulado_en IS NOT NULL AS anulada, motivo_anulacion FROM venta WHERE id = ?', [d.primera.id]);
  expect(anulada).toEqual({ anulada: 1, motivo_anulacion: 'El cliente se arrepintió' });
  const [rastro] = await consultar("SELECT usuario_id, valor_nuevo FROM bitacora_auditoria WHERE accion = 'anular_venta' AND entidad_id = ?", [d.primera.id]);
  expect(rastro!.usuario_id).toBe(d.sara);
  expect(JSON.parse(String(rastro!.valor_nuevo))).toMatchObject({ atendio: d.carla });
  expect(await consultar("SELECT monto_centavos FROM movimiento_efectivo WHERE tipo = 'anulacion' AND venta_id = ?", [d.primera.id])).toEqual([{ monto_centavos: -5000 }]);
  expect(await consultar('SELECT forma, monto_centavos, usuario_id FROM devolucion WHERE venta_id = ?', [d.segunda.id])).toEqual([
    { forma: 'efectivo', monto_centavos: 2000, usuario_id: d.sara },
  ]);
  expect(await consultar("SELECT monto_centavos FROM movimiento_efectivo WHERE tipo = 'devolucion' AND venta_id = ?", [d.segunda.id])).toEqual([{ monto_centavos: -2000 }]);
}
