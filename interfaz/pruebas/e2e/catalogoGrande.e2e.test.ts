// Una tienda con 20,000 productos en la aplicación real: la dueña entra, abre
// "Productos" desde el menú, la tabla monta solo una ventana de filas, la tecla
// Fin lleva la lista hasta el último producto y la búsqueda lo encuentra.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buscar, comandoHost, escribirEn, pantallaActual, pulsar, recargar } from './apoyo/elementos';
import { empezarSinSesion } from './apoyo/sinSesion';
import { Aplicacion, hasta } from './webdriver';

const NEGOCIO = '01900000-0000-7000-8000-00000000c9a0';
const DUENO = '01900000-0000-7000-8000-00000000c9a1';
const AHORA = '2026-01-10T18:00:00.000Z';
const PRODUCTOS = 20000;
const ULTIMO = `Producto ${String(PRODUCTOS - 1).padStart(5, '0')}`;

let app: Aplicacion;

const pantalla = () => pantallaActual(app);
const filas = () =>
  app.ejecutar<string[]>(
    "return [...document.querySelectorAll('#area-pagina tbody tr:not(.tabla-relleno)')].map((f) => f.querySelector('td')?.textContent ?? '')",
  );

const comando = (nombre: string, args: Record<string, unknown>) => comandoHost(app, nombre, args);

/** Una tecla sola por el protocolo, como la oprime el usuario. */
async function tecla(valor: string): Promise<void> {
  const pedir = (app as unknown as { pedir(m: string, r: string, c?: unknown): Promise<unknown> }).pedir.bind(app);
  await pedir('POST', '/actions', {
    actions: [{ type: 'key', id: 'teclado', actions: [{ type: 'keyDown', value: valor }, { type: 'keyUp', value: valor }] }],
  });
  await pedir('DELETE', '/actions');
}

beforeAll(async () => {
  app = await Aplicacion.abrir({ TZ: 'America/Mexico_City' });
  await empezarSinSesion(app);
  // Un solo lote por el host: el negocio, la dueña y los 20,000 productos con código y existencia.
  const serie = 'WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?3) ';
  await comando('ejecutar_lote', {
    sentencias: [
      { sql: 'INSERT INTO negocio (id, nombre, creado_en) VALUES (?, ?, ?)', parametros: [NEGOCIO, 'Abarrotes Grande', AHORA] },
      { sql: "INSERT INTO usuario (id, negocio_id, nombre, rol, creado_en) VALUES (?, ?, ?, 'dueno', ?)", parametros: [DUENO, NEGOCIO, 'Rosa', AHORA] },
      {
        sql: 'INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES (?, ?, ?) ON CONFLICT (clave) DO UPDATE SET valor = excluded.valor',
        parametros: ['negocio_id', NEGOCIO, AHORA],
      },
      {
        sql:
          serie +
          "INSERT INTO articulo (id, negocio_id, creado_en, nombre, codigo, precio_centavos) SELECT printf('e2e-p%05d', i), ?1, ?2, " +
          "printf('Producto %05d', i), printf('750%010d', i), 1000 + i % 700 FROM n",
        parametros: [NEGOCIO, AHORA, PRODUCTOS - 1],
      },
      {
        sql:
          serie +
          "INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo, motivo) " +
          "SELECT printf('e2e-m%05d', i), ?1, ?2, printf('e2e-p%05d', i), 1000 * (i % 7 + 1), 'ajuste', 'inicial' FROM n",
        parametros: [NEGOCIO, AHORA, PRODUCTOS - 1],
      },
    ],
  });
  await comando('guardar_secreto', {
    nombre: 'sesion',
    valor: JSON.stringify({
      refreshToken: 'token-de-prueba',
      usuario: { id: DUENO, nombre: 'Rosa', rol: 'dueno' },
      negocio: { id: NEGOCIO, nombre: 'Abarrotes Grande' },
      correo: 'rosa@example.com',
    }),
  });
  await recargar(app);
  await hasta(async () => (await pantalla()) === 'inicio.Resumen', 60000);
}, 180000);

afterAll(async () => {
  await app?.cerrar();
});

describe('una tienda con 20,000 productos', () => {
  it('abre "Productos" con una ventana de filas, llega al último con Fin y lo encuentra buscándolo', async () => {
    const modulo = '[data-menu-elemento="modulo"][data-modulo="inventario"]';
    if ((await app.ejecutar<string | null>('return document.querySelector(arguments[0]).getAttribute("aria-expanded")', modulo)) === 'false')
      await pulsar(app, await buscar(app, modulo));
    await app.ejecutar(
      'const b = [...document.querySelectorAll(\'[data-menu-elemento="opcion"][data-modulo="inventario"]\')].find((x) => x.textContent === "Productos"); b.setAttribute("data-e2e", "productos");',
    );
    await pulsar(app, await buscar(app, '[data-e2e="productos"]'));
    await hasta(async () => (await pantalla()) === 'inventario.Productos' && (await filas()).length > 0, 60000);
    const primeras = await filas();
    expect(primeras[0]).toContain('Producto 00000');
    // La tabla monta las filas que se ven y unas pocas más, nunca las 20,000.
    expect(primeras.length).toBeLessThanOrEqual(100);

    // Sin hacer clic (la fila abriría el editor): el foco en la primera fila y la tecla Fin.
    await app.ejecutar("document.querySelector('#area-pagina tbody tr[data-indice=\"0\"]').focus()");
    await tecla('\uE010');
    await hasta(async () => (await filas()).some((f) => f.includes(ULTIMO)), 15000);
    const alFinal = await app.ejecutar<{ enfocada: string; visible: boolean; montadas: number }>(
      `const f = document.activeElement;
       const caja = f.closest('.tabla-ventana').getBoundingClientRect();
       const r = f.getBoundingClientRect();
       return { enfocada: f.textContent, visible: r.top >= caja.top - 1 && r.bottom <= caja.bottom + 1,
                montadas: document.querySelectorAll('#area-pagina tbody tr:not(.tabla-relleno)').length };`,
    );
    expect(alFinal.enfocada).toContain(ULTIMO);
    expect(alFinal.visible).toBe(true);
    expect(alFinal.montadas).toBeLessThanOrEqual(100);
    // La página también se desplaza (los indicadores van arriba): así la captura lo muestra.
    await app.ejecutar("document.activeElement.scrollIntoView({ block: 'nearest' })");
    await app.captura('catalogo-grande-final.png');

    const caja = await buscar(app, '#area-pagina input[type="search"]');
    await escribirEn(app, caja, ULTIMO);
    await hasta(async () => {
      const f = await filas();
      return f.length === 1 && f[0]!.includes(ULTIMO);
    }, 15000);
    expect(await filas()).toEqual([expect.stringContaining('7500000019999')]);
    await app.captura('catalogo-grande-busqueda.png');
  });
});
