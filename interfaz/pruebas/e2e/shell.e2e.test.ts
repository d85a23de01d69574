// El arranque y el marco en la aplicación real: la primera vez sin sesión se ve
// la pantalla de acceso; con la sesión del dueño del negocio de este equipo se
// entra directo al resumen, cada opción del menú dibuja su pantalla, Ctrl+P no
// imprime y la historia guarda a lo más 30 lugares.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buscar, comandoHost, faseActual, pantallaActual, pulsar, recargar, teclaCon } from './apoyo/elementos';
import { borrarSesionGuardada } from './apoyo/sinSesion';
import { Aplicacion, hasta } from './webdriver';

const NEGOCIO = '01900000-0000-7000-8000-00000000e2e0';
const DUENO = '01900000-0000-7000-8000-00000000e2e1';
const AHORA = '2026-01-10T18:00:00.000Z';

let app: Aplicacion;

beforeAll(async () => {
  app = await Aplicacion.abrir({ TZ: 'America/Mexico_City' });
});

afterAll(async () => {
  // La sesión guardada no se queda en el almacén.
  if (app) await borrarSesionGuardada(app).catch(() => undefined);
  await app?.cerrar();
});

const fase = () => faseActual(app);
const pantalla = () => pantallaActual(app);
const migas = () => app.ejecutar<string>("return document.querySelector('nav.migas')?.textContent ?? ''");

const comando = (nombre: string, args: Record<string, unknown>) => comandoHost(app, nombre, args);

describe('arranque sin sesión', () => {
  it('muestra la ventana con la pantalla de acceso', async () => {
    await hasta(async () => (await fase()) === 'acceso', 20000);
    await hasta(async () => (await app.plataforma<boolean>('ventana:es_visible')) === true, 5000);
    expect(await app.ejecutar('return document.querySelector("[data-pantalla-acceso]") !== null')).toBe(true);
    await hasta(async () => (await app.plataforma<boolean>('ventana:esta_maximizada')) === true, 5000);
    await hasta(async () => (await app.ejecutar<number>('return window.innerWidth')) > 1024, 5000);
    await app.ejecutar('return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 300))))');
    await app.captura('shell-acceso.png');
  });
});

describe('con la sesión del dueño del negocio de este equipo', () => {
  beforeAll(async () => {
    await comando('ejecutar_lote', {
      sentencias: [
        { sql: 'INSERT INTO negocio (id, nombre, creado_en) VALUES (?, ?, ?)', parametros: [NEGOCIO, 'Abarrotes Prueba', AHORA] },
        {
          sql: "INSERT INTO usuario (id, negocio_id, nombre, rol, creado_en) VALUES (?, ?, ?, 'dueno', ?)",
          parametros: [DUENO, NEGOCIO, 'Rosa', AHORA],
        },
        {
          sql: 'INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES (?, ?, ?) ON CONFLICT (clave) DO UPDATE SET valor = excluded.valor',
          parametros: ['negocio_id', NEGOCIO, AHORA],
        },
      ],
    });
    // La sesión se guarda como la guarda el gestor: en el almacén seguro, bajo `sesion`.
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

  it('abre el marco en el resumen', async () => {
    expect(await pantalla()).toBe('inicio.Resumen');
    expect((await migas()).replace(/\s+/g, ' ').trim()).toBe('Inicio / Resumen');
    await app.captura('shell-resumen.png');
  });

  it('cada opción del menú lateral dibuja su pantalla sin error', async () => {
    await app.ejecutar('window.__errores = []; window.addEventListener("error", (e) => window.__errores.push(String(e.message)));');
    const modulos = await app.ejecutar<string[]>(
      'return [...document.querySelectorAll(\'[data-menu-elemento="modulo"]\')].map((b) => b.dataset.modulo)',
    );
    expect(modulos).toEqual(['inicio', 'ventas', 'compras', 'inventario', 'clientes', 'caja', 'contabilidad']);
    const vistas: string[] = [];
    for (const modulo of modulos) {
      const boton = await buscar(app, `[data-menu-elemento="modulo"][data-modulo="${modulo}"]`);
      const abierto = await app.ejecutar<string | null>(
        'return document.querySelector(arguments[0]).getAttribute("aria-expanded")',
        `[data-menu-elemento="modulo"][data-modulo="${modulo}"]`,
      );
      if (abierto === 'false') await pulsar(app, boton);
      const opciones = await app.ejecutar<string[]>(
        'return [...document.querySelectorAll(arguments[0])].map((b) => b.textContent)',
        `[data-menu-elemento="opcion"][data-modulo="${modulo}"]`,
      );
      for (let i = 0; i < opciones.length; i++) {
        const op = (await app.ejecutar<boolean>(
          'const b = document.querySelectorAll(arguments[0])[arguments[1]]; b.setAttribute("data-e2e", "x"); return true',
          `[data-menu-elemento="opcion"][data-modulo="${modulo}"]`,
          i,
        ))
          ? await buscar(app, '[data-e2e="x"]')
          : null;
        if (!op) throw new Error('sin opción');
        await pulsar(app, op);
        await app.ejecutar('document.querySelector("[data-e2e]")?.removeAttribute("data-e2e")');
        const clave = `${modulo}.${opciones[i]}`;
        await hasta(async () => (await pantalla()) === clave, 5000);
        // Que la pantalla haya terminado su primera lectura (o no tenga ninguna).
        await hasta(async () => (await app.ejecutar<boolean>('return !document.querySelector("#area-pagina [role=status]")')) || true, 3000);
        await app.ejecutar('return new Promise((r) => setTimeout(r, 150))');
        expect(await fase()).toBe('sistema');
        expect(await app.ejecutar<boolean>('return document.querySelector(".marco") !== null')).toBe(true);
        vistas.push(clave);
        await app.captura(`shell-${clave.replace(/[^\p{L}\p{N}]+/gu, '-')}.png`);
      }
    }
    expect(vistas.length).toBeGreaterThan(30);
    expect(await app.ejecutar<string[]>('return window.__errores')).toEqual([]);
  });

  it('Ctrl+P no abre el diálogo de impresión: la tecla se traga', async () => {
    await app.ejecutar(
      'window.__ctrlP = null; window.addEventListener("keydown", (e) => { if (e.key.toLowerCase() === "p" && e.ctrlKey) window.__ctrlP = e.defaultPrevented; });',
    );
    await teclaCon(app, '\uE009', 'p');
    await hasta(async () => (await app.ejecutar<boolean | null>('return window.__ctrlP')) !== null, 3000);
    expect(await app.ejecutar('return window.__ctrlP')).toBe(true);
    expect(await app.plataforma('ventana:listar')).toEqual(['main']);
    expect(await fase()).toBe('sistema');
  });

  it('Ctrl+T abre la terminal de venta sobre el marco y "Menú" vuelve a él', async () => {
    await teclaCon(app, '\uE009', 't');
    await hasta(async () => (await app.ejecutar<boolean>('return !!document.querySelector(".terminal-ticket, [class*=terminal]")')) === true, 15000);
    await app.captura('shell-terminal.png');
    await app.ejecutar(
      'const b = [...document.querySelectorAll("button")].find((x) => x.textContent?.trim() === "Menú"); b?.setAttribute("data-e2e", "menu");',
    );
    await pulsar(app, await buscar(app, '[data-e2e="menu"]'));
    await hasta(async () => (await app.ejecutar<boolean>('return !document.querySelector(".terminal-ticket")')) === true, 5000);
    expect(await fase()).toBe('sistema');
    expect(await app.ejecutar<string[]>('return window.__errores')).toEqual([]);
  });

  it('tras 35 navegaciones, atrás se vacía en 30', async () => {
    // Empieza de cero: el marco se rehace al recargar.
    await recargar(app);
    await hasta(async () => (await fase()) === 'sistema' && (await pantalla()) === 'inicio.Resumen', 30000);
    const atras = '[aria-label="Atrás (Alt + ←)"]';
    expect(await app.ejecutar('return document.querySelector(arguments[0]).disabled', atras)).toBe(true);
    const destinos = ['Pendientes', 'Accesos rápidos'];
    for (let i = 0; i < 35; i++) {
      const nombre = destinos[i % 2]!;
      await app.ejecutar(
        'const b = [...document.querySelectorAll(\'[data-menu-elemento="opcion"][data-modulo="inicio"]\')].find((x) => x.textContent === arguments[0]); b.setAttribute("data-e2e", "x");',
        nombre,
      );
      await pulsar(app, await buscar(app, '[data-e2e="x"]'));
      await app.ejecutar('document.querySelector("[data-e2e]")?.removeAttribute("data-e2e")');
      await hasta(async () => (await pantalla()) === `inicio.${nombre}`, 3000);
    }
    const boton = await buscar(app, atras);
    for (let i = 0; i < 30; i++) {
      expect(await app.ejecutar('return document.querySelector(arguments[0]).disabled', atras)).toBe(false);
      await pulsar(app, boton);
    }
    expect(await app.ejecutar('return document.querySelector(arguments[0]).disabled', atras)).toBe(true);
  });
});
