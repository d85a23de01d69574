// Una compra de punta a punta en la aplicación real: con la sesión del dueño (la
// del almacén seguro, en el espacio propio de esta aplicación) se
// abre "Recibir compra" desde el menú, se anotan dos productos a crédito con
// un proveedor nuevo, la existencia y el costo cambian en Existencias y
// Productos, y en Proveedores se le abona parte de la deuda.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buscar, comandoHost, escribirEn, faseActual, mostrarMenu, pantallaActual, pulsar, recargar, reemplazarEn } from './apoyo/elementos';
import { Aplicacion, hasta } from './webdriver';

const NEGOCIO = '01900000-0000-7000-8000-00000000c0e0';
const DUENO = '01900000-0000-7000-8000-00000000c0e1';
const REFRESCO = '01900000-0000-7000-8000-00000000c0a1';
const GALLETAS = '01900000-0000-7000-8000-00000000c0a2';
const AHORA = '2026-01-10T18:00:00.000Z';
const ENTER = '\uE007';

let app: Aplicacion;

const fase = () => faseActual(app);
const pantalla = () => pantallaActual(app);
const textoPagina = () => app.ejecutar<string>('return document.body.innerText');

const comando = (nombre: string, args: Record<string, unknown>) => comandoHost(app, nombre, args);
const consultar = (sql: string, parametros: unknown[] = []) => comando('consultar', { sql, parametros }) as Promise<Record<string, unknown>[]>;

/** Marca con data-e2e el primer elemento que cumple el guion y lo devuelve para WebDriver. */
async function marcar(guion: string, ...args: unknown[]) {
  await app.ejecutar('document.querySelectorAll("[data-e2e]").forEach((x) => x.removeAttribute("data-e2e"));');
  await hasta(async () => app.ejecutar<boolean>(`const el = (() => { ${guion} })(); if (!el) return false; el.setAttribute('data-e2e', 'x'); return true;`, ...args), 10000);
  return buscar(app, '[data-e2e="x"]');
}
const boton = (texto: string) =>
  marcar('return [...document.querySelectorAll("button")].find((b) => b.textContent?.trim() === arguments[0] && !b.disabled);', texto);
/** El campo cuya etiqueta dice el texto, dentro del contenedor dado. */
const campo = (etiqueta: string, dentro = 'body') =>
  marcar(
    'const raiz = document.querySelector(arguments[1]); const l = [...raiz.querySelectorAll("label")].find((x) => x.textContent?.trim() === arguments[0]); return l ? document.getElementById(l.htmlFor) : null;',
    etiqueta,
    dentro,
  );
async function reemplazar(etiqueta: string, texto: string, dentro = 'body') {
  await reemplazarEn(app, await campo(etiqueta, dentro), texto);
}
async function abrirOpcion(modulo: string, opcion: string) {
  await mostrarMenu(app);
  const abierto = await app.ejecutar<string | null>(
    'return document.querySelector(arguments[0])?.getAttribute("aria-expanded") ?? null',
    `[data-menu-elemento="modulo"][data-modulo="${modulo}"]`,
  );
  if (abierto === 'false') await pulsar(app, await buscar(app, `[data-menu-elemento="modulo"][data-modulo="${modulo}"]`));
  await pulsar(
    app,
    await marcar(
      'return [...document.querySelectorAll(arguments[0])].find((b) => b.textContent === arguments[1]);',
      `[data-menu-elemento="opcion"][data-modulo="${modulo}"]`,
      opcion,
    ),
  );
  await hasta(async () => (await pantalla()) === `${modulo}.${opcion}`, 15000);
}

beforeAll(async () => {
  app = await Aplicacion.abrir({ TZ: 'America/Mexico_City' });
  // Su espacio del almacén seguro empieza vacío: arranca sin sesión.
  await hasta(async () => (await fase()) === 'acceso', 30000);
  const s = (sql: string, parametros: unknown[]) => ({ sql, parametros });
  await comando('ejecutar_lote', {
    sentencias: [
      s('INSERT INTO negocio (id, nombre, creado_en) VALUES (?, ?, ?)', [NEGOCIO, 'Abarrotes Compras', AHORA]),
      s("INSERT INTO usuario (id, negocio_id, nombre, rol, creado_en) VALUES (?, ?, ?, 'dueno', ?)", [DUENO, NEGOCIO, 'Rosa', AHORA]),
      s(
        'INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES (?, ?, ?) ON CONFLICT (clave) DO UPDATE SET valor = excluded.valor',
        ['negocio_id', NEGOCIO, AHORA],
      ),
      s('INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos, costo_centavos) VALUES (?, ?, ?, ?, ?, ?)', [
        REFRESCO,
        NEGOCIO,
        AHORA,
        'Refresco de cola',
        1500,
        700,
      ]),
      s('INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos, costo_centavos) VALUES (?, ?, ?, ?, ?, ?)', [
        GALLETAS,
        NEGOCIO,
        AHORA,
        'Galletas de avena',
        1200,
        500,
      ]),
    ],
  });
  await comando('guardar_secreto', {
    nombre: 'sesion',
    valor: JSON.stringify({
      refreshToken: 'token-de-prueba',
      usuario: { id: DUENO, nombre: 'Rosa', rol: 'dueno' },
      negocio: { id: NEGOCIO, nombre: 'Abarrotes Compras' },
      correo: 'rosa@example.com',
    }),
  });
  await recargar(app);
  await hasta(async () => (await fase()) === 'sistema' && (await pantalla()) !== null, 30000);
});

afterAll(async () => {
  await app?.llamar('comando', 'borrar_secreto', { nombre: 'sesion' }).catch(() => undefined);
  await app?.cerrar();
});

describe('recibir una compra y abonar al proveedor', () => {
  it('anota dos productos a crédito con un proveedor nuevo', async () => {
    await app.ejecutar('window.__errores = []; window.addEventListener("error", (e) => window.__errores.push(String(e.message)));');
    await abrirOpcion('compras', 'Recibir compra');
    await hasta(async () => (await textoPagina()).includes('No hay compras en este mes'), 10000);
    await pulsar(app, await boton('Nueva compra'));
    await hasta(async () => (await textoPagina()).includes('¿Qué llegó?'), 15000);

    await escribirEn(app, await campo('Proveedor o lugar'), 'Central de abasto');
    await hasta(async () => (await textoPagina()).includes('Nuevo: Central de abasto se agrega a tus proveedores al guardar.'), 15000);
    // El lector manda Enter: con una sola coincidencia agrega el producto y no guarda nada.
    await escribirEn(app, await campo('Escanea o busca el producto que llegó'), `refresco${ENTER}`);
    await hasta(async () => app.ejecutar<boolean>('return !!document.querySelector(\'fieldset[aria-label="Refresco de cola"]\')'), 15000);
    await escribirEn(app, await campo('Escanea o busca el producto que llegó'), `avena${ENTER}`);
    await hasta(async () => app.ejecutar<boolean>('return !!document.querySelector(\'fieldset[aria-label="Galletas de avena"]\')'), 15000);
    expect(await consultar('SELECT count(*) AS n FROM compra')).toEqual([{ n: 0 }]);

    await reemplazar('¿Cuántos pza?', '24', 'fieldset[aria-label="Refresco de cola"]');
    await reemplazar('Costo por pza', '8.50', 'fieldset[aria-label="Refresco de cola"]');
    await reemplazar('¿Cuántos pza?', '10', 'fieldset[aria-label="Galletas de avena"]');
    // Enter en el costo tampoco guarda.
    await reemplazar('Costo por pza', `5.00${ENTER}`, 'fieldset[aria-label="Galletas de avena"]');
    await hasta(async () => (await textoPagina()).includes('Cada pza te sale en $8.50'), 15000);
    expect(await consultar('SELECT count(*) AS n FROM compra')).toEqual([{ n: 0 }]);
    await pulsar(app, await boton('A crédito'));
    await hasta(async () => (await textoPagina()).includes('Queda como deuda con el proveedor. Le abonas desde Proveedores.'), 15000);
    await app.captura('compras-formulario.png');
    await pulsar(app, await boton('Guardar compra'));
    await hasta(async () => (await textoPagina()).includes('Listo. Se guardó la compra de $254.00.'), 10000);
    await hasta(async () => (await textoPagina()).includes('Compraste en el mes'), 15000);
    await app.captura('compras-lista.png');
    const [compra] = await consultar('SELECT forma_pago, total_centavos, (SELECT nombre FROM proveedor WHERE id = compra.proveedor_id) AS proveedor FROM compra');
    expect(compra).toEqual({ forma_pago: 'credito', total_centavos: 25400, proveedor: 'Central de abasto' });
  });

  it('la existencia y el costo cambian en Existencias y Productos', async () => {
    await abrirOpcion('inventario', 'Existencias');
    await hasta(async () => /Refresco de cola[\s\S]*24/.test(await textoPagina()), 10000);
    await app.captura('compras-existencias.png');
    await abrirOpcion('inventario', 'Productos');
    await hasta(async () => (await textoPagina()).includes('$8.50'), 10000);
    await app.captura('compras-productos.png');
    expect(await consultar('SELECT nombre, costo_centavos, (SELECT sum(cantidad_milesimas) FROM movimiento_inventario m WHERE m.articulo_id = articulo.id) AS existencia FROM articulo ORDER BY nombre')).toEqual([
      { nombre: 'Galletas de avena', costo_centavos: 500, existencia: 10000 },
      { nombre: 'Refresco de cola', costo_centavos: 850, existencia: 24000 },
    ]);
  });

  it('en Proveedores se abona parte de la deuda', async () => {
    await abrirOpcion('compras', 'Proveedores');
    await pulsar(app, await marcar('return [...document.querySelectorAll("#area-pagina tbody td")].find((c) => c.textContent?.includes("Central de abasto") && c.getBoundingClientRect().height > 0 && c.closest("tr")?.textContent?.includes("$254.00"));'));
    await hasta(async () => (await textoPagina()).includes('Estado de cuenta'), 15000);
    await hasta(async () => (await textoPagina()).includes('Compra a crédito del'), 15000);
    await pulsar(app, await boton('Abonar'));
    await escribirEn(app, await campo('¿Cuánto le pagas?'), '100');
    await pulsar(app, await boton('Transferencia'));
    await pulsar(app, await boton('Guardar abono'));
    await hasta(async () => (await textoPagina()).includes('Listo. Ahora le debes $154.00 a Central de abasto.'), 10000);
    await hasta(async () => (await textoPagina()).includes('Abono por transferencia'), 15000);
    await app.captura('compras-proveedores.png');
    expect(await consultar('SELECT sum(monto_centavos) AS saldo FROM movimiento_proveedor')).toEqual([{ saldo: 15400 }]);
    expect(await app.ejecutar<string[]>('return window.__errores')).toEqual([]);
  });
});
