// Una cotización de punta a punta en la aplicación real: la dueña entra con
// su PIN en la pantalla de acceso, el mosaico "Nueva cotización" abre el editor, el
// lector agrega el producto, se guarda, el PDF se guarda con el diálogo nativo
// (lo lee pdftotext) y "Convertir en venta" la lleva a la terminal, donde se
// abre la caja y se cobra en efectivo con sus precios.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buscar, escribirEn, faseActual, pantallaActual, pulsar, recargar } from './apoyo/elementos';
import { escribirEnDialogo } from './apoyo/dialogoGuardar';
import { Escritorio } from './apoyo/escritorio';
import { Aplicacion, hasta } from './webdriver';

const NEGOCIO = '01900000-0000-7000-8000-00000000e4e0';
const DUENO = '01900000-0000-7000-8000-00000000e4e1';
const ARTICULO = '01900000-0000-7000-8000-00000000e4e2';
const ANTES = '2024-01-01T00:00:00.000Z';
const CODIGO = '7501055300021';
const ENTER = '\uE007';

let escritorio: Escritorio;
let app: Aplicacion;
const carpeta = mkdtempSync(join(tmpdir(), 'quelma-e2e-cotizacion-'));

const pantalla = () => pantallaActual(app);
const fase = () => faseActual(app);
const hayTexto = (texto: string) => app.ejecutar<boolean>('return document.body.innerText.includes(arguments[0])', texto);

async function comando<T = unknown>(nombre: string, args: Record<string, unknown>): Promise<T> {
  const r = await app.llamar('comando', nombre, args);
  if (typeof r.error === 'string') throw new Error(`${nombre}: ${r.error}`);
  return r.ok as T;
}

/** Marca el primer elemento visible que cumpla el selector y el texto, y lo pulsa como el usuario. */
async function pulsarTexto(selector: string, texto: string, empieza = false): Promise<void> {
  await hasta(
    () =>
      app.ejecutar<boolean>(
        `const [sel, texto, empieza] = arguments;
         const b = [...document.querySelectorAll(sel)].find((x) => {
           const t = x.textContent.trim();
           return (empieza ? t.startsWith(texto) : t === texto) && !x.disabled && x.offsetParent !== null;
         });
         if (!b) return false;
         b.setAttribute('data-e2e', 'x');
         return true;`,
        selector,
        texto,
        empieza,
      ),
    15000,
  );
  await pulsar(app, await buscar(app, '[data-e2e="x"]'));
  await app.ejecutar('document.querySelectorAll("[data-e2e]").forEach((x) => x.removeAttribute("data-e2e"))');
}

/** Escribe en el campo de esa etiqueta, como el teclado. */
/** Teclas sueltas por el protocolo, como las oprime el usuario. */
async function teclear(teclas: string[]): Promise<void> {
  const pedir = (app as unknown as { pedir(m: string, r: string, c?: unknown): Promise<unknown> }).pedir.bind(app);
  await pedir('POST', '/actions', {
    actions: [{ type: 'key', id: 'teclado', actions: teclas.flatMap((t) => [{ type: 'keyDown', value: t }, { type: 'keyUp', value: t }]) }],
  });
  await pedir('DELETE', '/actions');
}

async function escribirConEtiqueta(etiqueta: string, texto: string): Promise<void> {
  await hasta(
    () =>
      app.ejecutar<boolean>(
        `const l = [...document.querySelectorAll('label')].find((x) => x.textContent.trim() === arguments[0] && x.offsetParent !== null);
         const c = l && document.getElementById(l.htmlFor);
         if (!c) return false;
         c.setAttribute('data-e2e-campo', 'x');
         return true;`,
        etiqueta,
      ),
    15000,
  );
  await escribirEn(app, await buscar(app, '[data-e2e-campo="x"]'), texto);
  await app.ejecutar('document.querySelectorAll("[data-e2e-campo]").forEach((x) => x.removeAttribute("data-e2e-campo"))');
}

async function escribirEnCampo(selector: string, texto: string): Promise<void> {
  await hasta(() => app.ejecutar<boolean>('return document.querySelector(arguments[0]) !== null', selector), 15000);
  await escribirEn(app, await buscar(app, selector), texto);
}

beforeAll(async () => {
  escritorio = await Escritorio.levantar({ gestorDeVentanas: true });
  // Su espacio del almacén seguro empieza vacío: entra como una tienda sin cuenta.
  app = await Aplicacion.abrir({
    DISPLAY: escritorio.pantalla,
    TZ: 'America/Mexico_City',
  });
  await hasta(async () => (await fase()) === 'acceso', 30000);
  const s = (sql: string, parametros: unknown[]) => ({ sql, parametros });
  const hashPin = await comando<string>('calcular_hash_pin', { pin: '2580' });
  await comando('ejecutar_lote', {
    sentencias: [
      s('INSERT INTO negocio (id, nombre, creado_en) VALUES (?, ?, ?)', [NEGOCIO, 'Abarrotes Prueba', ANTES]),
      s("INSERT INTO usuario (id, negocio_id, nombre, rol, hash_pin, creado_en) VALUES (?, ?, 'Rosa', 'dueno', ?, ?)", [DUENO, NEGOCIO, hashPin, ANTES]),
      s(
        'INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES (?, ?, ?) ON CONFLICT (clave) DO UPDATE SET valor = excluded.valor',
        ['negocio_id', NEGOCIO, ANTES],
      ),
      s('INSERT INTO articulo (id, negocio_id, creado_en, nombre, codigo, precio_centavos, costo_centavos) VALUES (?, ?, ?, ?, ?, ?, ?)', [
        ARTICULO,
        NEGOCIO,
        ANTES,
        'Aceite 1 l',
        CODIGO,
        4550,
        3000,
      ]),
      s("INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo) VALUES (?, ?, ?, ?, 50000, 'entrada_inicial')", [
        `${ARTICULO}-m`,
        NEGOCIO,
        ANTES,
        ARTICULO,
      ]),
    ],
  });
  // Se entra por la pantalla de acceso con el PIN de la dueña, como en la tienda.
  await recargar(app);
  await hasta(async () => (await fase()) === 'acceso' && (await app.ejecutar<boolean>('return document.querySelector("[data-acceso=pin] [role=radio]") !== null')), 30000);
  await app.captura('cotizacion-acceso.png');
  await teclear(['2', '5', '8', '0', ENTER]);
  await hasta(async () => (await fase()) === 'sistema' && (await pantalla()) !== null, 30000);
}, 120000);

afterAll(async () => {
  await app?.cerrar();
  await escritorio?.cerrar();
  rmSync(carpeta, { recursive: true, force: true });
});

describe('una cotización en la aplicación real', () => {
  it('se hace desde el mosaico, se guarda en PDF con el diálogo y se convierte en venta en la terminal', async () => {
    try {
      await recorrido();
    } catch (error) {
      await app.captura('cotizacion-fallo.png');
      throw error;
    }
  }, 180000);
});

async function recorrido(): Promise<void> {
  // Inicio → Accesos rápidos → "Nueva cotización": la pantalla abre directo en el editor.
  const abierto = await app.ejecutar<string | null>('return document.querySelector(\'[data-menu-elemento="modulo"][data-modulo="inicio"]\').getAttribute("aria-expanded")');
  if (abierto === 'false') await pulsar(app, await buscar(app, '[data-menu-elemento="modulo"][data-modulo="inicio"]'));
  await pulsarTexto('[data-menu-elemento="opcion"][data-modulo="inicio"]', 'Accesos rápidos');
  await hasta(async () => (await pantalla()) === 'inicio.Accesos rápidos', 5000);
  await pulsarTexto('button.mosaico', 'Nueva cotización');
  await hasta(async () => (await pantalla()) === 'ventas.Cotizaciones', 5000);
  const BUSQUEDA = 'input[aria-label="Escanea el código o escribe el nombre"]';
  await hasta(() => app.ejecutar<boolean>('return document.activeElement?.matches(arguments[0]) ?? false', BUSQUEDA), 15000);

  // El lector escribe el código y da Enter dos veces: dos piezas, sin guardar nada todavía.
  await escribirEnCampo(BUSQUEDA, CODIGO + ENTER);
  await escribirEnCampo(BUSQUEDA, CODIGO + ENTER);
  await hasta(() => hayTexto('$91.00'), 10000);
  await escribirConEtiqueta('Nombre (opcional)', 'José Pérez' + ENTER);
  expect(await comando<unknown[]>('consultar', { sql: 'SELECT id FROM cotizacion', parametros: [] })).toEqual([]);
  await app.captura('cotizacion-editor.png');
  await pulsarTexto('button', 'Guardar cotización');
  await hasta(() => hayTexto('Listo. Se guardó la cotización C-0000001.'), 15000);
  await hasta(() => hayTexto('2 × Aceite 1 l'), 15000);
  await app.captura('cotizacion-detalle.png');

  // El PDF con el diálogo nativo: sin terminación, el .pdf lo pone el diálogo o la pantalla.
  const destino = join(carpeta, 'para-jose');
  await pulsarTexto('button', 'Guardar PDF');
  await escribirEnDialogo(escritorio.pantalla, 'Guardar cotización', destino);
  const ruta = `${destino}.pdf`;
  await hasta(() => hayTexto(`Listo. Se guardó en ${ruta}`), 20000);
  const texto = execFileSync('pdftotext', ['-layout', ruta, '-'], { encoding: 'utf8' });
  expect(texto).toContain('C-0000001');
  expect(texto).toContain('José Pérez');
  expect(texto).toMatch(/2\s+Aceite 1 l\s+\$45\.50\s+\$91\.00/);
  expect(texto).toMatch(/Total\s+\$91\.00/);

  // Sube el precio: la venta respeta el de la cotización vigente.
  await comando('ejecutar_lote', { sentencias: [{ sql: 'UPDATE articulo SET precio_centavos = 5000 WHERE id = ?', parametros: [ARTICULO] }] });
  await pulsarTexto('button', 'Convertir en venta');
  await hasta(() => hayTexto('Cotización C-0000001'), 15000);
  await hasta(() => hayTexto('La caja está cerrada. ¿Con cuánto efectivo empiezas?'), 15000);
  await escribirConEtiqueta('Fondo inicial', '500');
  await pulsarTexto('button', 'Abrir caja');
  await hasta(() => hayTexto('Cobrar $91.00'), 15000);
  await app.captura('cotizacion-terminal.png');
  // Enter con la búsqueda vacía abre el cobro; se paga con 100.
  await escribirEnCampo(BUSQUEDA, ENTER);
  await hasta(() => hayTexto('El cliente paga con'), 10000);
  await escribirConEtiqueta('El cliente paga con', '100');
  const cobrar = (await hayTexto('Cobrar sin ticket')) ? 'Cobrar sin ticket' : 'Cobrar e imprimir ticket';
  await pulsarTexto('button', cobrar, true);
  await hasta(() => hayTexto('Venta guardada'), 20000);
  await app.captura('cotizacion-venta.png');

  const ventas = await comando<{ cotizacion_id: string | null; total_centavos: number }[]>('consultar', {
    sql: 'SELECT cotizacion_id, total_centavos FROM venta WHERE negocio_id = ?',
    parametros: [NEGOCIO],
  });
  const [cotizacion] = await comando<{ id: string }[]>('consultar', { sql: 'SELECT id FROM cotizacion WHERE folio = 1', parametros: [] });
  expect(ventas).toEqual([{ cotizacion_id: cotizacion?.id, total_centavos: 9100 }]);

  // Se sale de la terminal: la lista de cotizaciones, que siguió abierta debajo, ya la da por vendida.
  let seguir = '';
  await hasta(async () => {
    const texto = await app.ejecutar<string | null>(
      `const b = [...document.querySelectorAll('button')].find((x) => /^(Nueva venta|Seguir sin ticket) \\(Enter\\)$/.test(x.textContent.trim()) && !x.disabled);
       return b ? b.textContent.trim() : null;`,
    );
    seguir = texto ?? '';
    return texto !== null;
  }, 20000);
  await pulsarTexto('button', seguir);
  await pulsarTexto('button', 'Menú');
  await hasta(() => hayTexto('Terminal de venta').then((hay) => !hay), 10000);
  expect(await pantalla()).toBe('ventas.Cotizaciones');
  await hasta(
    () => app.ejecutar<boolean>("return [...document.querySelectorAll('tr')].some((tr) => tr.textContent.includes('C-0000001') && tr.textContent.includes('Vendida'))"),
    15000,
  );
  expect(await hayTexto('Convertir en venta')).toBe(false);
  await app.captura('cotizacion-vendida.png');
}
