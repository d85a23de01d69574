// La terminal de venta en la aplicación real, con la base del host y una cola de CUPS propia: el
// dueño entra en la pantalla de acceso con su PIN, abre la terminal con Ctrl+T, abre la caja con
// fondo, escanea un código como lo haría el lector y cobra en efectivo con "150"; los bytes que
// llegan a la cola traen el pulso del cajón y un código de barras que se lee con un lector real y
// da el folio. Después una cajera entra con el suyo: un fiado que pasa del límite autorizado con el
// PIN de una supervisora y un ticket que se pone en espera y se retoma.
import { execFileSync, spawnSync } from 'node:child_process';
import { chmodSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { build } from 'vite';
import { formatearFolio } from '../../src/nucleo';
import { escribirEnXpath, esperarXpath, faseActual, guardarSesionDueno, llamarEnPagina, recargar, teclaCon } from './apoyo/elementos';
import { trabajosEnCola } from './apoyo/cola';
import { Escritorio } from './apoyo/escritorio';
import { Aplicacion, hasta } from './webdriver';

const hayZbar = spawnSync('zbarimg', ['--version']).status === 0;
const hayCups = Boolean(process.env.CUPS_SERVER);
const COLA = `quelma-terminal-${process.pid}`;
const NEGOCIO = '01900000-0000-7000-8000-00000000000a';
const DUENO = '01900000-0000-7000-8000-0000000000d0';
const CODIGO = '7501055300021';
const carpeta = mkdtempSync(join(tmpdir(), 'quelma-e2e-terminal-'));
const salida = join(carpeta, 'cola');
let app: Aplicacion;
let escritorio: Escritorio | undefined;
/** Las ayudas que corren en la página (preparar el negocio, leer sus cifras), ya empaquetadas. */
let paquete = '';

const claveElemento = 'element-6066-11e4-a52e-4f735466cecf';
type Elemento = Record<typeof claveElemento, string>;
const ENTER = '\uE007';
const CONTROL = '\uE009';
const SOLTAR = '\uE000';

function pedir(metodo: string, ruta: string, cuerpo?: unknown): Promise<unknown> {
  return (app as unknown as { pedir(m: string, r: string, c?: unknown): Promise<unknown> }).pedir(metodo, ruta, cuerpo);
}

const elemento = (xpath: string, ms?: number): Promise<Elemento> => esperarXpath(app, xpath, ms);

/** Clic con el ratón en el centro del elemento, con las acciones de WebDriver. */
async function pulsar(xpath: string): Promise<void> {
  const e = await elemento(xpath);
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
const BUSQUEDA = "//input[@aria-label='Escanea el código o escribe el nombre']";
const campo = (etiqueta: string) => `//input[@id=//label[normalize-space(.)='${etiqueta}']/@for]`;

const enPagina = <T,>(nombre: string, ...args: unknown[]): Promise<T> => llamarEnPagina<T>(app, 'terminal', nombre, args, 20000);

/** Los trabajos que llegaron a la cola, en orden. */
const trabajos = (): Buffer[] => trabajosEnCola(salida);

/** Lee el flujo ESC/POS: si trae el pulso del cajón y la imagen de sus bandas GS v 0 como PBM. */
function leerTicket(bytes: Buffer): { pulso: boolean; pbm: Buffer } {
  let i = 0;
  expect([bytes[0], bytes[1]]).toEqual([27, 64]);
  i = 2;
  let pulso = false;
  if (bytes[i] === 27 && bytes[i + 1] === 112) {
    pulso = true;
    i += 5;
  }
  const bandas: Buffer[] = [];
  let ancho = 0;
  let alto = 0;
  while (bytes[i] === 29 && bytes[i + 1] === 118 && bytes[i + 2] === 48) {
    const porFila = bytes[i + 4]! | (bytes[i + 5]! << 8);
    const filas = bytes[i + 6]! | (bytes[i + 7]! << 8);
    i += 8;
    bandas.push(bytes.subarray(i, i + porFila * filas));
    i += porFila * filas;
    ancho = porFila * 8;
    alto += filas;
  }
  return { pulso, pbm: Buffer.concat([Buffer.from(`P4\n${ancho} ${alto}\n`), ...bandas]) };
}

beforeAll(async () => {
  if (!hayCups || !hayZbar) return;
  execFileSync('mkdir', ['-p', salida]);
  chmodSync(salida, 0o777);
  execFileSync('lpadmin', ['-p', COLA, '-v', `quelma-archivo:${salida}`, '-E']);
  const ajustes = readFileSync(resolve(import.meta.dirname, '../../../ajustes.json'), 'utf8');
  // Vitest corre con NODE_ENV=test; el paquete va como el de la aplicación.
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
      cssCodeSplit: false,
      lib: { entry: resolve(import.meta.dirname, 'apoyo/terminalEnPagina.tsx'), formats: ['iife'], name: 'terminalE2e', fileName: () => 'terminal.js' },
    },
  }).finally(() => {
    process.env.NODE_ENV = entorno;
  });
  const dist = join(carpeta, 'dist');
  // Un escritorio propio con gestor de ventanas: la ventana se maximiza y otras pruebas no le quitan el foco.
  escritorio = await Escritorio.levantar({ gestorDeVentanas: true });
  app = await Aplicacion.abrir({ TZ: 'America/Mexico_City', DISPLAY: escritorio.pantalla });
  paquete = readFileSync(join(dist, 'terminal.js'), 'utf8');
  await app.ejecutar(paquete);
}, 120000);

afterAll(async () => {
  // La sesión guardada no se queda en el almacén.
  await app?.llamar('comando', 'borrar_secreto', { nombre: 'sesion' }).catch(() => undefined);
  await app?.cerrar();
  await escritorio?.cerrar();
  if (hayCups) spawnSync('lpadmin', ['-x', COLA]);
  rmSync(carpeta, { recursive: true, force: true });
});

const fase = () => faseActual(app);

/** Vuelve a cargar la página: el marco se rehace y hay que entrar de nuevo; las ayudas de la página se cargan otra vez. */
async function recargarConAyudas(): Promise<void> {
  await recargar(app);
  await hasta(async () => (await fase()) === 'acceso', 30000);
  await app.ejecutar(paquete);
  await enPagina('conectar');
}

/** Entra en la pantalla de acceso como lo hace cada quien: se elige y marca su PIN en el teclado de la pantalla. */
async function entrarConPin(nombre: string, pin: string): Promise<void> {
  await pulsar(`//button[@role='radio'][.//span[normalize-space(.)='${nombre}']]`);
  await elemento(`//p[contains(@class,'acceso-pin-de')][contains(., '${nombre}')]`);
  for (const digito of pin) await pulsar(`//button[contains(@class,'acceso-tecla') and normalize-space(.)='${digito}']`);
  await pulsar(boton('Entrar'));
  await hasta(async () => (await fase()) === 'sistema', 20000);
}

/** Ctrl+T desde el marco abre la terminal de venta. */
async function abrirTerminal(): Promise<void> {
  await elemento("//*[@id='area-pagina']");
  await teclaCon(app, CONTROL, 't');
  await elemento(BUSQUEDA);
}

describe.skipIf(!hayCups || !hayZbar)('terminal de venta en la aplicación real', () => {
  const conCaptura = async (nombre: string, paso: () => Promise<void>) => {
    try {
      await paso();
    } catch (error) {
      await app.captura(`${nombre}-fallo.png`);
      throw error;
    }
  };

  it('el dueño entra con su PIN, abre la terminal con Ctrl+T, abre la caja, escanea, cobra con 150 e imprime con el pulso y el folio', async () => {
    await conCaptura('terminal', recorridoDueno);
  }, 180000);

  it('una cajera entra con su PIN, fía con el PIN de la supervisora y retoma un ticket en espera', async () => {
    await conCaptura('terminal-cajera', recorridoCajera);
  }, 180000);
});

async function recorridoDueno(): Promise<void> {
  // La ventana arranca maximizándose: se espera a que deje de cambiar de tamaño.
  let ancho = -1;
  await hasta(async () => {
    const ahora = await app.ejecutar<number>('return innerWidth;');
    const quieto = ahora > 0 && ahora === ancho;
    ancho = ahora;
    return quieto;
  }, 30000, 300);
  await enPagina('preparar', { codigo: CODIGO, precioCentavos: 10330, existenciaMilesimas: 50000, impresora: COLA });
  await guardarSesionDueno(app, { id: DUENO, nombre: 'Rosa' }, { id: NEGOCIO, nombre: 'Abarrotes La Esquina' });
  // Con personal en el equipo, el dueño también entra con su PIN.
  await recargarConAyudas();
  await app.captura('terminal-acceso.png');
  await entrarConPin('Rosa', '2580');
  await abrirTerminal();

  // La caja está cerrada: se abre con fondo.
  await elemento(textoVisible('La caja está cerrada. ¿Con cuánto efectivo empiezas?'));
  await escribir(campo('Fondo inicial'), '500');
  await pulsar(boton('Abrir caja'));
  await elemento(textoVisible('Abierta · Rosa'));

  // El lector escribe el código de corrido y da Enter.
  await escribir(BUSQUEDA, CODIGO + ENTER);
  await elemento("//li[@data-renglon]//span[normalize-space(.)='Aceite 1 l']");
  await elemento(textoVisible('Cobrar $103.30'));
  await app.captura('terminal-ticket.png');

  // Enter con la búsqueda vacía abre el cobro.
  await escribir(BUSQUEDA, ENTER);
  await escribir(campo('El cliente paga con'), '150');
  await elemento("//div[contains(@class,'venta-total-grande')][contains(., 'Total a pagar')][contains(., '$103.50')]");
  await elemento("//div[contains(@class,'venta-cifra')][contains(., 'Cambio')][contains(., '$46.50')]");
  await app.captura('terminal-cobro.png');
  await pulsar(boton('Cobrar e imprimir ticket'));
  await elemento("//h2[normalize-space(.)='Venta guardada']");
  await elemento("//div[contains(@class,'venta-cambio')][contains(., '$46.50')]");
  await elemento(textoVisible('Listo. La impresora recibió el ticket.'), 30000);
  await app.captura('terminal-venta-guardada.png');

  const cifras = await enPagina<{ venta: { folio: number }; resumen: { tickets: number; ventasCentavos: number }; existencia: number }>('cifras');
  expect(cifras.resumen).toMatchObject({ tickets: 1, ventasCentavos: 10330 });
  expect(cifras.existencia).toBe(49000);

  await hasta(async () => trabajos().length >= 1, 20000);
  const { pulso, pbm } = leerTicket(trabajos()[trabajos().length - 1]!);
  expect(pulso).toBe(true);
  const archivo = join(carpeta, 'ticket.pbm');
  writeFileSync(archivo, pbm);
  const leido = execFileSync('zbarimg', ['--quiet', '--raw', '-Sdisable', '-Scode128.enable', archivo], { stdio: ['ignore', 'pipe', 'ignore'] }).toString();
  expect(leido).toBe(`${formatearFolio(cifras.venta.folio)}\n`);
  await pulsar(boton('Nueva venta (Enter)'));
}

async function recorridoCajera(): Promise<void> {
  // Una cajera fía por encima del límite: lo autoriza la supervisora con su PIN.
  await recargarConAyudas();
  await entrarConPin('Carla', '1357');
  await abrirTerminal();
  await escribir(BUSQUEDA, CODIGO + ENTER);
  await elemento("//li[@data-renglon]//span[normalize-space(.)='Aceite 1 l']");
  // El marco sigue debajo de la terminal, con su módulo "Clientes": el botón es el de la tecla Ctrl E.
  await pulsar("//button[contains(normalize-space(.), 'Cliente') and contains(normalize-space(.), 'Ctrl E')]");
  await escribir("//div[@role='dialog']//input", 'pepe' + ENTER);
  await elemento(textoVisible('Don Pepe: no debe'));
  await escribir(BUSQUEDA, ENTER);
  await pulsar(boton('Fiado'));
  await elemento(textoVisible('Con esto deberá $103.30: pasa de su límite.'));
  await elemento("//button[@disabled and normalize-space(.)='Falta que lo autorice un encargado']");
  // Elegir en la lista es el clic de WebDriver sobre la opción.
  await pedir('POST', `/element/${(await elemento("//select/option[normalize-space(.)='Sara']"))[claveElemento]}/click`, {});
  await escribir(campo('Su PIN'), '2468');
  await pulsar(boton('Autorizar'));
  await pulsar(boton('Apuntar e imprimir ticket'));
  await elemento("//h2[normalize-space(.)='Venta guardada']");
  await app.captura('terminal-fiado.png');
  await pulsar(boton('Nueva venta (Enter)'));

  // Un ticket en espera y de regreso.
  await escribir(BUSQUEDA, CODIGO + ENTER);
  await elemento('//li[@data-renglon]');
  await escribir(BUSQUEDA, CONTROL + 'p' + SOLTAR);
  await pulsar(boton('En espera 1'));
  await elemento(textoVisible('Tickets en espera'));
  await app.captura('terminal-en-espera.png');
  await pulsar(boton('Retomar'));
  await elemento("//li[@data-renglon]//span[normalize-space(.)='Aceite 1 l']");

  const despues = await enPagina<{ fiado: { monto_centavos: number }[]; autorizo: { usuario_id: string }[]; supervisora: string; espera: { resuelto: number }[] }>('cifras');
  expect(despues.fiado).toEqual([{ monto_centavos: 10330 }]);
  expect(despues.autorizo).toEqual([{ usuario_id: despues.supervisora }]);
  expect(despues.espera).toEqual([{ resuelto: 1 }]);
}
