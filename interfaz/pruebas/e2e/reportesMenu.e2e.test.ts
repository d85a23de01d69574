// El recorrido de un reporte en la aplicación real: con la sesión del dueño se
// abre "Ventas → Reportes" desde el menú lateral, se elige el periodo y se
// guarda en Excel, PDF y CSV con el diálogo nativo, contestado con el teclado.
// Los archivos los leen programas ajenos.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buscar, comandoHost, faseActual, pantallaActual, pulsar, recargar } from './apoyo/elementos';
import { escribirEnDialogo } from './apoyo/dialogoGuardar';
import { Escritorio } from './apoyo/escritorio';
import { borrarSesionGuardada, empezarSinSesion } from './apoyo/sinSesion';
import { Aplicacion, hasta } from './webdriver';

const NEGOCIO = '01900000-0000-7000-8000-00000000e3e0';
const DUENO = '01900000-0000-7000-8000-00000000e3e1';
const ANTES = '2024-01-01T00:00:00.000Z';

let escritorio: Escritorio;
let app: Aplicacion;
const carpeta = mkdtempSync(join(tmpdir(), 'quelma-e2e-recorrido-'));

const pantalla = () => pantallaActual(app);
const fase = () => faseActual(app);

const comando = (nombre: string, args: Record<string, unknown>) => comandoHost(app, nombre, args);

/** Marca el primer elemento que cumpla el selector y el texto, y lo pulsa como el usuario. */
async function pulsarTexto(selector: string, texto: string): Promise<void> {
  const hay = await app.ejecutar<boolean>(
    'const b = [...document.querySelectorAll(arguments[0])].find((x) => x.textContent.trim() === arguments[1]); if (!b) return false; b.setAttribute("data-e2e", "x"); return true;',
    selector,
    texto,
  );
  if (!hay) throw new Error(`no hay ${selector} con "${texto}"`);
  await pulsar(app, await buscar(app, '[data-e2e="x"]'));
  await app.ejecutar('document.querySelector("[data-e2e]")?.removeAttribute("data-e2e")');
}

beforeAll(async () => {
  escritorio = await Escritorio.levantar({ gestorDeVentanas: true });
  app = await Aplicacion.abrir({ DISPLAY: escritorio.pantalla, TZ: 'America/Mexico_City' });
  await empezarSinSesion(app);
  const hoy = new Date().toISOString();
  const s = (sql: string, parametros: unknown[]) => ({ sql, parametros });
  await comando('ejecutar_lote', {
    sentencias: [
      s('INSERT INTO negocio (id, nombre, creado_en) VALUES (?, ?, ?)', [NEGOCIO, 'Abarrotes Prueba', ANTES]),
      s("INSERT INTO usuario (id, negocio_id, nombre, rol, creado_en) VALUES (?, ?, 'Rosa', 'dueno', ?)", [DUENO, NEGOCIO, ANTES]),
      s(
        'INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES (?, ?, ?) ON CONFLICT (clave) DO UPDATE SET valor = excluded.valor',
        ['negocio_id', NEGOCIO, ANTES],
      ),
      s('INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos, costo_centavos) VALUES (?, ?, ?, ?, ?, ?)', ['a', NEGOCIO, ANTES, 'Frijol', 5000, 1800]),
      s(
        'INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos, descuento_centavos) VALUES (?, ?, ?, ?, ?, ?, 0, 0)',
        ['v1', NEGOCIO, hoy, 'equipo', DUENO, 123450],
      ),
      s(
        'INSERT INTO detalle_venta (id, negocio_id, creado_en, venta_id, articulo_id, cantidad_milesimas, precio_unitario_centavos, importe_centavos, descuento_centavos, iva_puntos_base, iva_centavos, costo_unitario_centavos, ahorro_centavos) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 1600, 17028, 1800, 0)',
        ['v1-1', NEGOCIO, hoy, 'v1', 'a', 24690, 5000, 123450],
      ),
      s('INSERT INTO cobro (id, negocio_id, creado_en, venta_id, metodo_pago, monto_centavos, recibido_centavos) VALUES (?, ?, ?, ?, ?, ?, ?)', ['c1', NEGOCIO, hoy, 'v1', 'efectivo', 123450, 123450]),
    ],
  });
  await comando('guardar_secreto', {
    nombre: 'sesion',
    valor: JSON.stringify({
      refreshToken: 'token-de-prueba',
      usuario: { id: DUENO, nombre: 'Rosa', rol: 'dueno' },
      negocio: { id: NEGOCIO, nombre: 'Abarrotes Prueba' },
      correo: 'rosa@example.com',
    }),
  });
  await recargar(app);
  await hasta(async () => (await fase()) === 'sistema' && (await pantalla()) !== null, 30000);
});

afterAll(async () => {
  if (app) await borrarSesionGuardada(app).catch(() => undefined);
  await app?.cerrar();
  await escritorio?.cerrar();
  rmSync(carpeta, { recursive: true, force: true });
});

describe('un reporte abierto desde el menú', () => {
  it('abre "Ventas → Reportes", elige hoy y muestra la venta', async () => {
    const abierto = await app.ejecutar<string | null>('return document.querySelector(\'[data-menu-elemento="modulo"][data-modulo="ventas"]\').getAttribute("aria-expanded")');
    if (abierto === 'false') await pulsar(app, await buscar(app, '[data-menu-elemento="modulo"][data-modulo="ventas"]'));
    await pulsarTexto('[data-menu-elemento="opcion"][data-modulo="ventas"]', 'Reportes');
    await hasta(async () => (await pantalla()) === 'ventas.Reportes', 5000);
    await pulsarTexto('[role="group"][aria-label="Periodo"] button', 'Hoy');
    await hasta(async () => (await app.ejecutar<boolean>('return document.body.textContent.includes("$1,234.50")')), 10000);
    await app.captura('reporte-ventas-hoy.png');
  });

  it.each([
    ['Excel', 'xlsx'],
    ['PDF', 'pdf'],
    ['CSV', 'csv'],
  ])('guarda en %s con el diálogo nativo', async (nombre, extension) => {
    const destino = join(carpeta, `reporte-${extension}`);
    const boton = await buscar(app, `[title="Guardar en ${nombre}"]`);
    const clic = pulsar(app, boton);
    await escribirEnDialogo(escritorio.pantalla, 'Guardar reporte', destino);
    await clic;
    const ruta = `${destino}.${extension}`;
    await hasta(async () => app.ejecutar<boolean>('return document.body.textContent.includes(arguments[0])', `Se guardó en ${ruta}`), 15000);
    if (extension === 'xlsx') {
      const v = execFileSync('/usr/bin/python3', ['-c', 'import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1])["Reporte"]; print(ws["A1"].value, ws.freeze_panes, ws["C5"].value, ws["C5"].number_format)', ruta], { encoding: 'utf8' });
      expect(v.trim()).toBe('Ventas por día A5 1234.5 $#,##0.00');
    } else if (extension === 'pdf') {
      const texto = execFileSync('pdftotext', [ruta, '-'], { encoding: 'utf8' });
      expect(texto).toContain('Quelma · Página 1 de 1');
      expect(texto).toContain('Generado por Rosa');
    } else {
      const csv = readFileSync(ruta, 'utf8');
      expect(csv.startsWith('\uFEFFDía,Tickets,Ventas,')).toBe(true);
      expect(csv).toContain(',1,1234.50,0.00,0.00,1234.50,1234.50,0.00,0.00,170.28\r\n');
    }
  });
});
