// Cambiar precios y reetiquetar en la aplicación real: la dueña entra por la pantalla de acceso
// con la sesión de este equipo, abre "Productos" desde el menú, sube 10 % a dos productos y ve el
// aviso en la lista con los precios nuevos; en "Etiquetas" (desde el mosaico "Imprimir etiquetas"
// de inicio) agrega los que cambiaron esta semana y los imprime en una cola de CUPS propia, cuyo
// trabajo es reinicio, imagen, avance y corte, sin pulso del cajón, y sus códigos de barras se
// leen con un lector real.
import { execFileSync, spawnSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { comandoHost, escribirEnXpath, esperarXpath, faseActual, mostrarMenu, pantallaActual, recargar } from './apoyo/elementos';
import { trabajosEnCola } from './apoyo/cola';
import { Escritorio } from './apoyo/escritorio';
import { Aplicacion, hasta } from './webdriver';

const hayCups = Boolean(process.env.CUPS_SERVER);
const hayZbar = spawnSync('zbarimg', ['--version']).status === 0;
const COLA = `quelma-etiquetas-${String(process.pid)}`;
const NEGOCIO = '01900000-0000-7000-8000-00000000e3e0';
const DUENO = '01900000-0000-7000-8000-00000000e3e1';
const AHORA = new Date().toISOString();
const carpeta = mkdtempSync(join(tmpdir(), 'quelma-e2e-etiquetas-'));
const salida = join(carpeta, 'cola');

let app: Aplicacion;
let escritorio: Escritorio | undefined;

const claveElemento = 'element-6066-11e4-a52e-4f735466cecf';
type Elemento = Record<typeof claveElemento, string>;
const ENTER = '\uE007';

function pedir(metodo: string, ruta: string, cuerpo?: unknown): Promise<unknown> {
  return (app as unknown as { pedir(m: string, r: string, c?: unknown): Promise<unknown> }).pedir(metodo, ruta, cuerpo);
}

const elemento = (xpath: string, ms?: number): Promise<Elemento> => esperarXpath(app, xpath, ms);

/** Clic de WebDriver; mientras el marco se acomoda el elemento puede no aceptar clics todavía. */
async function pulsar(xpath: string, ms = 15000): Promise<void> {
  let ultimo: unknown = null;
  await hasta(async () => {
    try {
      await pedir('POST', `/element/${(await elemento(xpath, 3000))[claveElemento]}/click`, {});
      return true;
    } catch (error) {
      ultimo = error;
      return false;
    }
  }, ms).catch(() => {
    throw ultimo instanceof Error ? ultimo : new Error(`no se pudo pulsar ${xpath}`);
  });
}
const escribir = (xpath: string, texto: string) => escribirEnXpath(app, xpath, texto);
const boton = (texto: string) => `//button[not(@disabled) and normalize-space(.)='${texto}']`;
const textoVisible = (texto: string) => `//*[not(self::script) and contains(normalize-space(.), '${texto}')]`;
const campo = (etiqueta: string) => `//input[@id=//label[normalize-space(.)='${etiqueta}']/@for]`;
const pantalla = () => pantallaActual(app);
const fase = () => faseActual(app);

const comando = (nombre: string, args: Record<string, unknown>) => comandoHost(app, nombre, args);

/** Abre una opción del menú lateral como lo hace el usuario: el módulo, y dentro la opción. */
async function abrirOpcion(modulo: string, opcion: string): Promise<void> {
  const selector = `//button[@data-menu-elemento='modulo' and @data-modulo='${modulo}']`;
  await mostrarMenu(app);
  const css = `[data-menu-elemento="modulo"][data-modulo="${modulo}"]`;
  await hasta(() => app.ejecutar<boolean>('return document.querySelector(arguments[0]) !== null', css), 15000);
  const abierto = await app.ejecutar<string | null>('return document.querySelector(arguments[0]).getAttribute("aria-expanded")', css);
  if (abierto === 'false') await pulsar(selector);
  await pulsar(`//*[@data-menu-elemento='opcion' and @data-modulo='${modulo}' and normalize-space(.)='${opcion}']`);
  await hasta(async () => (await pantalla()) === `${modulo}.${opcion}`, 10000);
}

/** Los comandos ESC/POS del trabajo, con cada banda de imagen como uno solo, y la imagen como PBM. */
function leerTrabajo(bytes: Buffer): { comandos: string[]; pbm: Buffer } {
  const comandos: string[] = [];
  const bandas: Buffer[] = [];
  let ancho = 0;
  let alto = 0;
  let i = 0;
  while (i < bytes.length) {
    if (bytes[i] === 29 && bytes[i + 1] === 118 && bytes[i + 2] === 48) {
      const porFila = bytes[i + 4]! | (bytes[i + 5]! << 8);
      const filas = bytes[i + 6]! | (bytes[i + 7]! << 8);
      bandas.push(bytes.subarray(i + 8, i + 8 + porFila * filas));
      ancho = porFila * 8;
      alto += filas;
      comandos.push('GS v 0');
      i += 8 + porFila * filas;
    } else if (bytes[i] === 27 && bytes[i + 1] === 64) {
      comandos.push('ESC @');
      i += 2;
    } else if (bytes[i] === 27 && bytes[i + 1] === 100) {
      comandos.push(`ESC d ${String(bytes[i + 2])}`);
      i += 3;
    } else if (bytes[i] === 29 && bytes[i + 1] === 86) {
      comandos.push(`GS V ${String(bytes[i + 2])} ${String(bytes[i + 3])}`);
      i += 4;
    } else {
      comandos.push(`? ${String(bytes[i])} ${String(bytes[i + 1])}`);
      i += 1;
    }
  }
  return { comandos, pbm: Buffer.concat([Buffer.from(`P4\n${String(ancho)} ${String(alto)}\n`), ...bandas]) };
}

const trabajos = (): Buffer[] => trabajosEnCola(salida);

beforeAll(async () => {
  if (!hayCups) return;
  mkdirSync(salida, { recursive: true });
  chmodSync(salida, 0o777);
  execFileSync('lpadmin', ['-p', COLA, '-v', `quelma-archivo:${salida}`, '-E']);
  escritorio = await Escritorio.levantar({ gestorDeVentanas: true });
  app = await Aplicacion.abrir({ TZ: 'America/Mexico_City', DISPLAY: escritorio.pantalla });
}, 120000);

afterAll(async () => {
  // La sesión de este recorrido no se queda en el almacén.
  await app?.llamar('comando', 'borrar_secreto', { nombre: 'sesion' }).catch(() => undefined);
  await app?.cerrar();
  await escritorio?.cerrar();
  if (hayCups) spawnSync('lpadmin', ['-x', COLA]);
  rmSync(carpeta, { recursive: true, force: true });
});

describe.skipIf(!hayCups)('cambiar precios y reetiquetar en la aplicación real', () => {
  it('sube 10 % desde "Productos", ve el aviso en la lista y manda las etiquetas a la cola', async () => {
    try {
      await recorrido();
    } catch (error) {
      await app.captura('etiquetas-fallo.png');
      throw error;
    }
  }, 180000);
});

async function recorrido(): Promise<void> {
  // Su espacio del almacén seguro empieza vacío: ninguna sesión de otro recorrido.
  await hasta(async () => (await fase()) !== null, 30000);
  const producto = (id: string, nombre: string, codigo: string) => ({
    sql: 'INSERT INTO articulo (id, negocio_id, nombre, codigo, precio_centavos, creado_en) VALUES (?, ?, ?, ?, 1850, ?)',
    parametros: [id, NEGOCIO, nombre, codigo, AHORA],
  });
  await comando('ejecutar_lote', {
    sentencias: [
      { sql: 'INSERT INTO negocio (id, nombre, creado_en) VALUES (?, ?, ?)', parametros: [NEGOCIO, 'Abarrotes Etiquetas', AHORA] },
      { sql: "INSERT INTO usuario (id, negocio_id, nombre, rol, creado_en) VALUES (?, ?, ?, 'dueno', ?)", parametros: [DUENO, NEGOCIO, 'Rosa', AHORA] },
      {
        sql: 'INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES (?, ?, ?) ON CONFLICT (clave) DO UPDATE SET valor = excluded.valor',
        parametros: ['negocio_id', NEGOCIO, AHORA],
      },
      // La impresora de tickets de este equipo es la cola de la prueba, a 384 puntos; con cajón.
      {
        sql: 'INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES (?, ?, ?) ON CONFLICT (clave) DO UPDATE SET valor = excluded.valor',
        parametros: ['impresora_tickets', JSON.stringify({ nombre: COLA, anchoPuntos: 384 }), AHORA],
      },
      {
        sql: 'INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES (?, ?, ?) ON CONFLICT (clave) DO UPDATE SET valor = excluded.valor',
        parametros: ['cajon_dinero', JSON.stringify({ conector: 2 }), AHORA],
      },
      producto('01900000-0000-7000-8000-00000000e3a1', 'Aceite 1 l', '7501055300021'),
      producto('01900000-0000-7000-8000-00000000e3a2', 'Frijol negro 1 kg', 'FRIJOL-1'),
    ],
  });
  // La sesión como la deja el gestor en el almacén seguro: al recargar, la pantalla de acceso entra sola.
  await comando('guardar_secreto', {
    nombre: 'sesion',
    valor: JSON.stringify({
      refreshToken: 'token-de-prueba',
      usuario: { id: DUENO, nombre: 'Rosa', rol: 'dueno' },
      negocio: { id: NEGOCIO, nombre: 'Abarrotes Etiquetas' },
      correo: 'rosa@example.com',
    }),
  });
  await recargar(app);
  await hasta(async () => (await fase()) === 'sistema' && (await pantalla()) !== null, 30000);
  // La ventana arranca maximizándose: se espera a que deje de cambiar de tamaño.
  let ancho = -1;
  await hasta(async () => {
    const ahora = await app.ejecutar<number>('return innerWidth;');
    const quieto = ahora > 0 && ahora === ancho;
    ancho = ahora;
    return quieto;
  }, 30000, 300);

  // "Productos" → "Cambiar precios": +10 % a 50 centavos.
  await abrirOpcion('inventario', 'Productos');
  await pulsar(boton('Cambiar precios'));
  await elemento("//h1[normalize-space(.)='Cambiar precios']");
  await escribir(campo('Cuánto (%)'), `10${ENTER}`);
  await elemento(textoVisible('$20.50'));
  await app.captura('precios-propuesta.png');
  await pulsar(boton('Cambiar 2 precios'));

  // De vuelta en la lista: el aviso y los precios nuevos.
  await elemento(textoVisible('Listo. Cambiaron 2 precios.'), 20000);
  await elemento("//h1[normalize-space(.)='Productos']");
  await hasta(async () => (await app.ejecutar<number>("return [...document.querySelectorAll('#area-pagina td')].filter((c) => c.textContent === '$20.50').length")) === 2, 10000);
  await app.captura('precios-lista.png');
  const precios = (await comando('consultar', {
    sql: 'SELECT nombre, precio_centavos FROM articulo WHERE negocio_id = ? ORDER BY nombre',
    parametros: [NEGOCIO],
  })) as { nombre: string; precio_centavos: number }[];
  expect(precios).toEqual([
    { nombre: 'Aceite 1 l', precio_centavos: 2050 },
    { nombre: 'Frijol negro 1 kg', precio_centavos: 2050 },
  ]);

  // "Etiquetas" desde el mosaico de inicio: los dos cambiaron esta semana; se agregan y se imprime una copia de cada uno.
  await abrirOpcion('inicio', 'Accesos rápidos');
  await pulsar("//button[contains(@class,'mosaico') and normalize-space(.)='Imprimir etiquetas']");
  await hasta(async () => (await pantalla()) === 'inventario.Etiquetas', 10000);
  await elemento(textoVisible('2 productos cambiaron de precio esta semana.'));
  await pulsar(boton('Agregarlos'));
  await elemento(boton('Imprimir 2 etiquetas'));
  await app.captura('etiquetas-elegidas.png');
  await pulsar(boton('Imprimir 2 etiquetas'));
  await elemento(textoVisible('Listo. La impresora lo recibió.'), 30000);

  await hasta(async () => trabajos().length >= 1, 20000);
  const lista = trabajos();
  expect(lista).toHaveLength(1);
  const bytes = lista[0]!;
  expect([...bytes.subarray(0, 2)]).toEqual([0x1b, 0x40]);
  expect([...bytes.subarray(-7)]).toEqual([0x1b, 0x64, 0x04, 0x1d, 0x56, 0x42, 0x00]);
  const { comandos, pbm } = leerTrabajo(bytes);
  // Fuera de la imagen solo hay reinicio, avance y corte: ningún ESC p (1B 70) aunque haya cajón.
  expect(comandos.filter((c) => c !== 'GS v 0')).toEqual(['ESC @', 'ESC d 4', 'GS V 66 0']);
  if (hayZbar) {
    const archivo = join(carpeta, 'etiquetas.pbm');
    writeFileSync(archivo, pbm);
    const leidos = execFileSync('zbarimg', ['--quiet', '--raw', '-Sdisable', '-Scode128.enable', archivo], { stdio: ['ignore', 'pipe', 'ignore'] })
      .toString()
      .trim()
      .split('\n')
      .sort();
    expect(leidos).toEqual(['7501055300021', 'FRIJOL-1']);
  }
}
