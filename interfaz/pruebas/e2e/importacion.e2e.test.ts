// Importar productos en la aplicación real: desde la lista de productos, el
// botón "Importar" abre la pantalla; un libro escrito por openpyxl se elige en
// el campo de archivo (por la costura de WebDriver para archivos), se revisa y
// se importa; la plantilla se guarda con el diálogo nativo de GTK y la lee un
// lector ajeno.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { escribirEnDialogo } from './apoyo/dialogoGuardar';
import { buscar, comandoHost, escribirEn, pantallaActual, pulsar, recargar } from './apoyo/elementos';
import { Escritorio } from './apoyo/escritorio';
import { Aplicacion, hasta } from './webdriver';

const NEGOCIO = '01900000-0000-7000-8000-00000000e3e0';
const DUENO = '01900000-0000-7000-8000-00000000e3e1';
const AHORA = '2026-01-10T18:00:00.000Z';

let escritorio: Escritorio;
let app: Aplicacion;
const carpeta = mkdtempSync(join(tmpdir(), 'quelma-e2e-importacion-'));

const pantalla = () => pantallaActual(app);
const texto = () => app.ejecutar<string>("return document.querySelector('#area-pagina')?.textContent ?? ''");

/** Captura cuando la vista ya pintó lo último. */
async function capturar(nombre: string): Promise<void> {
  await app.ejecutar('return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 300))))');
  await app.captura(nombre);
}

const comando = (nombre: string, args: Record<string, unknown>) => comandoHost(app, nombre, args);

/** Pulsa el botón de la página que dice exactamente `nombre`. */
async function pulsarBoton(nombre: string): Promise<void> {
  await hasta(
    async () =>
      app.ejecutar<boolean>(
        `const b = [...document.querySelectorAll('#area-pagina button, .encabezado-pantalla button')].find((x) => x.textContent?.trim() === arguments[0] && !x.disabled);
         if (!b) return false;
         document.querySelectorAll('[data-e2e]').forEach((x) => x.removeAttribute('data-e2e'));
         b.setAttribute('data-e2e', 'boton');
         return true;`,
        nombre,
      ),
    15000,
  );
  await pulsar(app, await buscar(app, '[data-e2e="boton"]'));
}

/**
 * Elegir un archivo como con el selector: bajo WebDriver la vista web no abre el selector de GTK
 * (lo contesta la sesión de automatización), así que la ruta se manda al campo de archivo con
 * "Element Send Keys", que es la costura que el protocolo da para esto; la página recibe el
 * mismo `change` con el mismo `File` que con el selector.
 */
async function elegirArchivo(ruta: string): Promise<void> {
  const campo = await buscar(app, 'input[type="file"][name="Archivo de productos"]');
  await escribirEn(app, campo, ruta);
}

beforeAll(async () => {
  escritorio = await Escritorio.levantar({ gestorDeVentanas: true });
  app = await Aplicacion.abrir({ DISPLAY: escritorio.pantalla, TZ: 'America/Mexico_City' });
  await app.plataforma('ventana:mostrar');
  // La base ya está abierta cuando se ve la pantalla de acceso.
  await hasta(async () => (await app.ejecutar<string | null>("return document.querySelector('[data-fase]')?.dataset.fase ?? null")) === 'acceso', 30000);
  await comando('ejecutar_lote', {
    sentencias: [
      { sql: 'INSERT INTO negocio (id, nombre, creado_en) VALUES (?, ?, ?)', parametros: [NEGOCIO, 'Abarrotes Importados', AHORA] },
      { sql: "INSERT INTO usuario (id, negocio_id, nombre, rol, creado_en) VALUES (?, ?, ?, 'dueno', ?)", parametros: [DUENO, NEGOCIO, 'Rosa', AHORA] },
      {
        sql: 'INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES (?, ?, ?) ON CONFLICT (clave) DO UPDATE SET valor = excluded.valor',
        parametros: ['negocio_id', NEGOCIO, AHORA],
      },
      // Un producto para que la lista muestre su botón "Importar".
      {
        sql: 'INSERT INTO articulo (id, negocio_id, nombre, codigo, precio_centavos, lleva_iva, creado_en) VALUES (?, ?, ?, ?, ?, 1, ?)',
        parametros: ['01900000-0000-7000-8000-00000000e3e2', NEGOCIO, 'Refresco de cola 600 ml', '7501055300075', 1800, AHORA],
      },
    ],
  });
  await comando('guardar_secreto', {
    nombre: 'sesion',
    valor: JSON.stringify({
      refreshToken: 'token-de-prueba',
      usuario: { id: DUENO, nombre: 'Rosa', rol: 'dueno' },
      negocio: { id: NEGOCIO, nombre: 'Abarrotes Importados' },
      correo: 'rosa@example.com',
    }),
  });
  await recargar(app);
  await hasta(async () => (await pantalla()) !== null, 30000);
});

afterAll(async () => {
  // No se deja la sesión de este negocio en el almacén.
  await app?.llamar('comando', 'borrar_secreto', { nombre: 'sesion' }).catch(() => undefined);
  await app?.cerrar();
  await escritorio?.cerrar();
  rmSync(carpeta, { recursive: true, force: true });
});

describe('importar productos en la aplicación real', () => {
  it('desde la lista, un libro elegido en el campo de archivo entra al catálogo', async () => {
    // El libro, escrito por openpyxl: título arriba, encabezado en el renglón 3, un renglón que no entra.
    const libro = join(carpeta, 'mi lista.xlsx');
    execFileSync('/usr/bin/python3', [
      '-c',
      `import sys, openpyxl
wb = openpyxl.Workbook(); ws = wb.active
ws.append(["Lista de precios de enero"]); ws.append([])
ws.append(["Descripción", "P. Venta", "Código", "Existencias", "Departamento"])
ws.append(["Refresco de cola 600 ml", 19, "7501055300075", 12, "Bebidas"])
ws.append(["Galletas María", "$14.50", "7501000111206", 30, "Galletas"])
ws.append(["Frijol negro", 42, None, -3, "Abarrotes"])
ws.append(["Huevo", "gratis", None, 1, "Abarrotes"])
wb.save(sys.argv[1])`,
      libro,
    ]);

    await app.ejecutar(`document.querySelector('[data-menu-elemento="modulo"][data-modulo="inventario"]')?.setAttribute('data-e2e', 'modulo')`);
    const modulo = await buscar(app, '[data-e2e="modulo"]');
    if ((await app.ejecutar<string | null>('return document.querySelector(\'[data-e2e="modulo"]\').getAttribute("aria-expanded")')) === 'false')
      await pulsar(app, modulo);
    await app.ejecutar(
      `[...document.querySelectorAll('[data-menu-elemento="opcion"][data-modulo="inventario"]')].find((b) => b.textContent === 'Productos')?.setAttribute('data-e2e', 'opcion')`,
    );
    await pulsar(app, await buscar(app, '[data-e2e="opcion"]'));
    await hasta(async () => (await pantalla()) === 'inventario.Productos', 10000);

    await pulsarBoton('Importar');
    await hasta(async () => (await app.ejecutar<string>("return document.querySelector('.encabezado-pantalla-titulo')?.textContent ?? ''")) === 'Importar productos', 10000);
    expect(await texto()).toContain('Trae tu lista de productos');
    await capturar('importacion-inicio.png');

    await elegirArchivo(libro);
    await hasta(async () => (await texto()).includes('Revisa que cada dato salga de su columna.'), 20000);
    const tiles = await app.ejecutar<string[]>("return [...document.querySelectorAll('.indicador')].map((t) => t.textContent)");
    expect(tiles).toEqual(['Nuevos2Con 2 categorías nuevas', 'Ya los tienes1No se duplican', 'No pueden entrar1Abajo dice por qué']);
    expect(await texto()).toContain('Un producto trae existencia negativa: entra en cero. Después corrígelo con un conteo.');
    await capturar('importacion-revision.png');

    await pulsarBoton('Importar 2 productos');
    await hasta(async () => (await texto()).includes('Listo. Entraron 2 productos.'), 30000);
    await capturar('importacion-listo.png');
    const guardados = (await comando('consultar', {
      sql: 'SELECT a.nombre, a.precio_centavos, c.nombre AS categoria FROM articulo a LEFT JOIN categoria c ON c.id = a.categoria_id WHERE a.negocio_id = ? ORDER BY a.nombre',
      parametros: [NEGOCIO],
    })) as unknown[];
    expect(guardados).toEqual([
      { nombre: 'Frijol negro', precio_centavos: 4200, categoria: 'Abarrotes' },
      { nombre: 'Galletas María', precio_centavos: 1450, categoria: 'Galletas' },
      { nombre: 'Refresco de cola 600 ml', precio_centavos: 1800, categoria: null },
    ]);

    await pulsarBoton('Ver mis productos');
    await hasta(async () => (await texto()).includes('Galletas María'), 10000);
  });

  it('"Bajar plantilla" la guarda con el diálogo nativo y openpyxl la lee', async () => {
    await pulsarBoton('Importar');
    await hasta(async () => (await texto()).includes('Trae tu lista de productos'), 10000);
    await pulsarBoton('Bajar plantilla');
    const destino = join(carpeta, 'plantilla');
    await escribirEnDialogo(escritorio.pantalla, 'Guardar plantilla', destino);
    const ruta = `${destino}.xlsx`;
    await hasta(async () => existsSync(ruta), 15000);
    const titulos = execFileSync('/usr/bin/python3', ['-c', 'import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1])["Productos"]; print([c.value for c in ws[1]])', ruta], {
      encoding: 'utf8',
    });
    expect(titulos.trim()).toBe("['Nombre', 'Precio de venta', 'Código de barras', 'Costo', 'Existencia', 'Mínimo', 'Categoría', 'Unidad', 'Lleva IVA']");
  });
});
