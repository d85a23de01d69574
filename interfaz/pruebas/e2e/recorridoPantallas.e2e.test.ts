// El aspecto de todas las pantallas en la ventana real a 1366 × 768, con una tienda sembrada: se
// abre cada opción del registro que tiene pantalla (la lista sale del registro, así que las pantallas
// nuevas entran solas), y en cada una se revisa que nada se salga de la ventana ni de su tarjeta, que
// los textos de ejemplo quepan en su caja y que los importes de las tablas vayan a la derecha. Deja
// una captura de cada pantalla (y del corte también en oscuro) en build/artefactos/.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buscar, comandoHost, escribirEn, faseActual, pantallaActual, pulsar, recargar } from './apoyo/elementos';
import { Escritorio } from './apoyo/escritorio';
import { borrarSesionGuardada, empezarSinSesion } from './apoyo/sinSesion';
import { Aplicacion, hasta } from './webdriver';

const NEGOCIO = '01900000-0000-7000-8000-00000000a5e0';
const DUENO = '01900000-0000-7000-8000-00000000a5e1';
const SESION = '01900000-0000-7000-8000-00000000a5e2';
const CLIENTE = '01900000-0000-7000-8000-00000000a5e3';
const ANTES = '2024-01-01T00:00:00.000Z';

let escritorio: Escritorio;
let app: Aplicacion;

const pantalla = () => pantallaActual(app);
const fase = () => faseActual(app);

const comando = (nombre: string, args: Record<string, unknown>) => comandoHost(app, nombre, args);

interface Opcion {
  moduloId: string;
  modulo: string;
  opcion: string;
}

/** Las opciones del registro de módulos que tienen pantalla, en el orden del registro. */
async function opcionesConPantalla(): Promise<Opcion[]> {
  // El registro se importa tal cual lo arma la aplicación; sus ajustes de compilación no importan aquí.
  (globalThis as Record<string, unknown>).__AJUSTES__ = {};
  const { modulosAplicacion, clavePantalla } = await import('../../src/shell/marco/modulos');
  const { registroPantallas } = await import('../../src/shell/marco/pantallas');
  return modulosAplicacion.flatMap((m) =>
    m.opciones
      .filter((o) => Object.hasOwn(registroPantallas, clavePantalla(m.id, o.nombre)))
      .map((o) => ({ moduloId: m.id, modulo: m.nombre, opcion: o.nombre })),
  );
}

/** Abre una opción con la búsqueda global, como lo haría el usuario con Ctrl+K. */
async function abrir({ moduloId, modulo, opcion }: Opcion): Promise<void> {
  await pulsar(app, await buscar(app, 'button.barra-buscar'));
  const caja = await buscar(app, 'input[aria-label="Buscar pantallas, productos y clientes"]');
  await escribirEn(app, caja, opcion);
  await hasta(
    () =>
      app.ejecutar<boolean>(
        `const r = [...document.querySelectorAll('.buscador-renglon')].find((b) =>
           b.querySelector('.busqueda-nombre')?.textContent === arguments[0] &&
           b.querySelector('.busqueda-detalle')?.textContent === ' · ' + arguments[1]);
         if (!r) return false;
         r.setAttribute('data-e2e', 'opcion');
         return true;`,
        opcion,
        modulo,
      ),
    10000,
  );
  await pulsar(app, await buscar(app, '[data-e2e="opcion"]'));
  const clave = `${moduloId}.${opcion}`.normalize('NFC');
  await hasta(async () => (await pantalla()) === clave, 10000);
  // Que termine de leer sus datos: sin "Cargando…" en el área de la página.
  await hasta(async () => !(await app.ejecutar<boolean>('return /Cargando…/.test(document.querySelector("#area-pagina")?.textContent ?? "")')), 8000).catch(
    () => undefined,
  );
  await app.ejecutar('return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 250))))');
}

/**
 * Lo que está mal a la vista en la pantalla abierta: elementos que se salen de la ventana o de su
 * tarjeta, textos de ejemplo más anchos que su caja, importes de tabla que no van a la derecha.
 */
const REVISAR = `
  const ancho = window.innerWidth;
  const problemas = [];
  const area = document.querySelector('#area-pagina');
  const nombre = (el) => {
    const t = (el.getAttribute('aria-label') || el.getAttribute('placeholder') || el.textContent || '').trim().replace(/\\s+/g, ' ').slice(0, 50);
    return el.tagName.toLowerCase() + (el.className && typeof el.className === 'string' ? '.' + el.className.trim().split(/\\s+/).join('.') : '') + (t ? ' "' + t + '"' : '');
  };
  // Lo que se ve de un elemento: su caja recortada por los antepasados que no dejan ver lo que sale.
  const visible = (el) => {
    let r = el.getBoundingClientRect();
    let izq = r.left, der = r.right, arr = r.top, aba = r.bottom;
    for (let p = el.parentElement; p && p !== document.body; p = p.parentElement) {
      const e = getComputedStyle(p);
      if (e.overflowX !== 'visible' || e.overflowY !== 'visible' || e.contain.includes('paint')) {
        const c = p.getBoundingClientRect();
        izq = Math.max(izq, c.left); der = Math.min(der, c.right); arr = Math.max(arr, c.top); aba = Math.min(aba, c.bottom);
      }
    }
    return { izq, der, arr, aba, vacio: der - izq < 1 || aba - arr < 1 };
  };
  if (document.documentElement.scrollWidth > ancho + 1) problemas.push('la página se desplaza de lado: ' + document.documentElement.scrollWidth + ' px');
  for (const el of (area ? area.querySelectorAll('*') : [])) {
    if (el.closest('svg') && el.tagName.toLowerCase() !== 'svg') continue;
    const estilo = getComputedStyle(el);
    if (estilo.display === 'none' || estilo.visibility === 'hidden') continue;
    const r = el.getBoundingClientRect();
    if (r.width === 0 && r.height === 0) continue;
    const v = visible(el);
    if (v.vacio) continue;
    if (v.der > ancho + 1 || v.izq < -1) problemas.push('se sale de la ventana: ' + nombre(el) + ' (' + Math.round(r.left) + '–' + Math.round(r.right) + ')');
    const tarjeta = el.parentElement?.closest('.tarjeta, .tabla-marco');
    if (tarjeta) {
      const t = tarjeta.getBoundingClientRect();
      if (v.der > t.right + 1 || v.izq < t.left - 1) problemas.push('se sale de su tarjeta: ' + nombre(el) + ' (' + Math.round(r.left) + '–' + Math.round(r.right) + ' en ' + Math.round(t.left) + '–' + Math.round(t.right) + ')');
    }
    // Texto cortado sin puntos suspensivos: un botón o una etiqueta cuyo contenido no cabe.
    if ((el.tagName === 'BUTTON' || el.tagName === 'LABEL') && el.scrollWidth > el.clientWidth + 1 && estilo.overflowX !== 'visible' && estilo.textOverflow !== 'ellipsis') {
      problemas.push('texto cortado: ' + nombre(el));
    }
  }
  // Los textos de ejemplo de las cajas: que quepan enteros en lo que se ve de la caja.
  const lienzo = document.createElement('canvas').getContext('2d');
  for (const caja of (area ? area.querySelectorAll('input[placeholder]') : [])) {
    const e = getComputedStyle(caja);
    if (e.display === 'none' || caja.offsetWidth === 0) continue;
    lienzo.font = e.fontWeight + ' ' + e.fontSize + ' ' + e.fontFamily;
    const util = caja.clientWidth - parseFloat(e.paddingLeft) - parseFloat(e.paddingRight);
    const texto = lienzo.measureText(caja.placeholder).width;
    if (texto > util + 1) problemas.push('el texto de ejemplo no cabe: ' + nombre(caja) + ' (' + Math.round(texto) + ' en ' + Math.round(util) + ')');
  }
  // Importes en las tablas: a la derecha.
  const importe = /^[+\\-−]?\\s?\\$\\s?\\d{1,3}(,\\d{3})*(\\.\\d{2})?$/;
  let celdasImporte = 0;
  for (const td of (area ? area.querySelectorAll('table td') : [])) {
    const texto = td.textContent.trim();
    if (!importe.test(texto)) continue;
    celdasImporte++;
    const al = getComputedStyle(td).textAlign;
    if (al !== 'right' && al !== 'end') problemas.push('importe a la ' + al + ': ' + texto + ' en la columna ' + (td.closest('table').querySelectorAll('th')[td.cellIndex]?.textContent ?? td.cellIndex));
  }
  // Formularios y campos que no se estiran a toda la página (fuera de las ventanas de página, que
  // tienen su propio ancho).
  for (const el of (area ? area.querySelectorAll('form, [data-campo]') : [])) {
    if (el.closest('[data-ventana-pagina]') || el.offsetWidth === 0) continue;
    if (el.tagName === 'FORM' && el.querySelector('table, .dos-columnas, .lista-y-detalle, .fila-indicadores')) continue;
    // De un campo cuenta su caja, que es lo que se ve estirado.
    const caja = el.tagName === 'FORM' ? el : el.querySelector('input, select, textarea');
    if (caja && caja.getBoundingClientRect().width > 722) problemas.push('demasiado ancho: ' + nombre(el) + ' (' + Math.round(caja.getBoundingClientRect().width) + ' px)');
  }
  for (const t of (area ? area.querySelectorAll('.tarjeta') : [])) {
    const f = t.querySelector(':scope > form');
    if (!f || t.closest('[data-ventana-pagina]') || f.querySelector('table, .dos-columnas, .lista-y-detalle, .fila-indicadores')) continue;
    if (t.getBoundingClientRect().width > 722 + 44) problemas.push('tarjeta de formulario demasiado ancha: ' + nombre(t).slice(0, 60) + ' (' + Math.round(t.getBoundingClientRect().width) + ' px)');
  }
  // Una sola acción principal a la vista (fuera de las ventanas de página).
  const principales = [...(area ? area.querySelectorAll('.boton-principal, .boton-chico-principal') : [])].filter(
    (b) => !b.closest('[data-ventana-pagina]') && b.getClientRects().length > 0 && getComputedStyle(b).color === 'rgb(255, 255, 255)',
  );
  if (principales.length > 1) problemas.push('más de una acción principal: ' + principales.map((b) => b.textContent.trim()).join(' / '));
  // Fechas escritas como las guarda la base (2025-03-01), sin el formato de pantalla.
  const recorrido = document.createTreeWalker(area ?? document.body, NodeFilter.SHOW_TEXT);
  for (let n = recorrido.nextNode(); n; n = recorrido.nextNode()) {
    const m = /\b\d{4}-\d{2}-\d{2}(T[\d:.]+Z?)?\b/.exec(n.textContent);
    if (m && n.parentElement && n.parentElement.getClientRects().length > 0) problemas.push('fecha sin formato: ' + m[0]);
  }
  // Un solo título por pantalla.
  const titulos = [...(area ? area.querySelectorAll('h1') : [])].filter((h) => h.getClientRects().length > 0 && visible(h).vacio === false);
  if (titulos.length > 1) problemas.push('títulos repetidos: ' + titulos.map((h) => h.textContent).join(' / '));
  return { problemas: [...new Set(problemas)], celdasImporte };
`;

beforeAll(async () => {
  escritorio = await Escritorio.levantar({ gestorDeVentanas: true });
  // El proceso sin idioma propio: la vista debe hablar es-MX de todos modos.
  app = await Aplicacion.abrir({ DISPLAY: escritorio.pantalla, TZ: 'America/Mexico_City', LANG: 'C.UTF-8', LC_ALL: 'C.UTF-8', LANGUAGE: '' });
  await empezarSinSesion(app);
  const hoy = new Date().toISOString();
  const s = (sql: string, parametros: unknown[]) => ({ sql, parametros });
  const categorias = [
    ['cat-limpieza', 'Limpieza del hogar'],
    ['cat-lacteos', 'Lácteos y huevo'],
    ['cat-abarrotes', 'Abarrotes'],
    ['cat-bebidas', 'Bebidas'],
  ];
  const productos: [string, string, number, number, string][] = [
    ['a1', 'Frijol negro 1 kg', 3850, 2900, 'cat-abarrotes'],
    ['a2', 'Leche entera 1 L', 2890, 2310, 'cat-lacteos'],
    ['a3', 'Huevo blanco 18 piezas', 6200, 5100, 'cat-lacteos'],
    ['a4', 'Detergente en polvo 1 kg', 4590, 3400, 'cat-limpieza'],
    ['a5', 'Cloro 950 ml', 2150, 1500, 'cat-limpieza'],
    ['a6', 'Refresco de cola 600 ml', 1800, 1250, 'cat-bebidas'],
    ['a7', 'Agua natural 1.5 L', 1500, 900, 'cat-bebidas'],
    ['a8', 'Arroz súper extra 1 kg', 3290, 2500, 'cat-abarrotes'],
    ['a9', 'Aceite vegetal 900 ml', 4450, 3600, 'cat-abarrotes'],
    ['a10', 'Queso panela 400 g', 7800, 6100, 'cat-lacteos'],
  ];
  await comando('ejecutar_lote', {
    sentencias: [
      s('INSERT INTO negocio (id, nombre, creado_en) VALUES (?, ?, ?)', [NEGOCIO, 'Abarrotes La Esperanza', ANTES]),
      s("INSERT INTO usuario (id, negocio_id, nombre, rol, creado_en) VALUES (?, ?, 'Rosa', 'dueno', ?)", [DUENO, NEGOCIO, ANTES]),
      s(
        'INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES (?, ?, ?) ON CONFLICT (clave) DO UPDATE SET valor = excluded.valor',
        ['negocio_id', NEGOCIO, ANTES],
      ),
      ...categorias.map(([id, nombre]) => s('INSERT INTO categoria (id, negocio_id, creado_en, nombre) VALUES (?, ?, ?, ?)', [id, NEGOCIO, ANTES, nombre])),
      ...productos.flatMap(([id, nombre, precio, costo, categoria], i) => [
        s('INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos, costo_centavos, categoria_id, codigo) VALUES (?, ?, ?, ?, ?, ?, ?, ?)', [
          id,
          NEGOCIO,
          ANTES,
          nombre,
          precio,
          costo,
          categoria,
          `75010000${String(i).padStart(5, '0')}`,
        ]),
        s("INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo) VALUES (?, ?, ?, ?, ?, 'entrada_inicial')", [
          `mi-${id}`,
          NEGOCIO,
          ANTES,
          id,
          ((i % 4) + 1) * 6000,
        ]),
      ]),
      s('INSERT INTO cliente (id, negocio_id, creado_en, nombre, telefono, limite_credito_centavos, dias_credito) VALUES (?, ?, ?, ?, ?, ?, ?)', [
        CLIENTE,
        NEGOCIO,
        ANTES,
        'José "Don Pepe" Ramírez',
        '5512345678',
        250000,
        15,
      ]),
      s("INSERT INTO movimiento_fiado (id, negocio_id, creado_en, cliente_id, usuario_id, monto_centavos, tipo) VALUES (?, ?, ?, ?, ?, ?, 'cargo')", [
        'mf-1',
        NEGOCIO,
        ANTES,
        CLIENTE,
        DUENO,
        123450,
      ]),
      s('INSERT INTO sesion_caja (id, negocio_id, creado_en, dispositivo_id, abierta_por, abierta_en) VALUES (?, ?, ?, ?, ?, ?)', [SESION, NEGOCIO, hoy, 'equipo', DUENO, hoy]),
      s("INSERT INTO movimiento_efectivo (id, negocio_id, creado_en, sesion_caja_id, usuario_id, monto_centavos, tipo) VALUES (?, ?, ?, ?, ?, ?, 'apertura')", [
        'me-1',
        NEGOCIO,
        hoy,
        SESION,
        DUENO,
        50000,
      ]),
      s(
        'INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos, descuento_centavos, sesion_caja_id, folio) VALUES (?, ?, ?, ?, ?, ?, 0, 0, ?, 1)',
        ['v1', NEGOCIO, hoy, 'equipo', DUENO, 11560, SESION],
      ),
      s(
        'INSERT INTO detalle_venta (id, negocio_id, creado_en, venta_id, articulo_id, cantidad_milesimas, precio_unitario_centavos, importe_centavos, descuento_centavos, iva_puntos_base, iva_centavos, costo_unitario_centavos, ahorro_centavos) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 1600, 1595, 2310, 0)',
        ['v1-1', NEGOCIO, hoy, 'v1', 'a2', 4000, 2890, 11560],
      ),
      s('INSERT INTO cobro (id, negocio_id, creado_en, venta_id, metodo_pago, monto_centavos, recibido_centavos) VALUES (?, ?, ?, ?, ?, ?, ?)', ['c1', NEGOCIO, hoy, 'v1', 'efectivo', 11560, 20000]),
      s("INSERT INTO movimiento_efectivo (id, negocio_id, creado_en, sesion_caja_id, usuario_id, monto_centavos, tipo, venta_id) VALUES (?, ?, ?, ?, ?, ?, 'venta', ?)", [
        'me-2',
        NEGOCIO,
        hoy,
        SESION,
        DUENO,
        11560,
        'v1',
      ]),
    ],
  });
  await comando('guardar_secreto', {
    nombre: 'sesion',
    valor: JSON.stringify({
      refreshToken: 'token-de-prueba',
      usuario: { id: DUENO, nombre: 'Rosa', rol: 'dueno' },
      negocio: { id: NEGOCIO, nombre: 'Abarrotes La Esperanza' },
      correo: 'rosa@example.com',
    }),
  });
  await recargar(app);
  await hasta(async () => (await fase()) === 'sistema' && (await pantalla()) !== null, 30000);
  await hasta(async () => (await app.ejecutar<number>('return window.innerWidth')) === 1366, 10000);
}, 120000);

afterAll(async () => {
  if (app) await borrarSesionGuardada(app).catch(() => undefined);
  await app?.cerrar();
  await escritorio?.cerrar();
});

describe('el idioma de la vista es el de la aplicación', () => {
  it('navigator e Intl dicen es-MX aunque el proceso corra en C', async () => {
    const r = await app.ejecutar<{ idioma: string; idiomas: string[]; intl: string }>(
      'return { idioma: navigator.language, idiomas: [...navigator.languages], intl: new Intl.DateTimeFormat().resolvedOptions().locale }',
    );
    expect(r.idioma.toLowerCase()).toBe('es-mx');
    expect(r.idiomas[0]?.toLowerCase()).toBe('es-mx');
    expect(r.intl.toLowerCase()).toBe('es-mx');
  });

  it('las fechas por omisión salen con el día primero; el campo de fecha nativo queda en la captura', async () => {
    expect(await app.ejecutar<string>('return new Date(2025, 11, 31).toLocaleDateString()')).toBe('31/12/2025');
    await app.ejecutar(
      'const c = document.createElement("input"); c.type = "date"; c.id = "fecha-e2e"; c.style.cssText = "position:fixed;top:8px;left:300px;z-index:99999"; document.body.append(c); c.focus();',
    );
    await app.captura('pantalla-campo-fecha.png');
    await app.ejecutar('document.querySelector("#fecha-e2e").remove()');
  });
});

describe('cada pantalla del registro a 1366 × 768', () => {
  it('nada se sale, los textos de ejemplo caben y los importes de las tablas van a la derecha', { timeout: 600000 }, async () => {
    await app.ejecutar('window.__errores = []; window.addEventListener("error", (e) => window.__errores.push(String(e.message)));');
    const opciones = await opcionesConPantalla();
    expect(opciones.length).toBeGreaterThan(40);
    const hallazgos: Record<string, string[]> = {};
    let celdasImporte = 0;
    for (const o of opciones) {
      await abrir(o);
      const clave = `${o.moduloId}.${o.opcion}`;
      const r = await app.ejecutar<{ problemas: string[]; celdasImporte: number }>(REVISAR);
      celdasImporte += r.celdasImporte;
      if (r.problemas.length > 0) hallazgos[clave] = r.problemas;
      await app.captura(`pantalla-${clave.replace(/[^\p{L}\p{N}]+/gu, '-')}.png`);
    }
    // La revisión de importes sí vio tablas con importes (la tienda sembrada las tiene).
    expect(celdasImporte).toBeGreaterThan(0);
    expect(hallazgos).toEqual({});
    expect(await app.ejecutar<string[]>('return window.__errores')).toEqual([]);
  });

  it('el corte muestra lo contado y la diferencia sin desplazarse, también en oscuro', async () => {
    await abrir({ moduloId: 'caja', modulo: 'Caja', opcion: 'Corte de caja' });
    const medir = () =>
      app.ejecutar<{ alto: number; contaste: number; diferencia: number }>(`
        const buscar = (t) => [...document.querySelectorAll('#area-pagina .indicador-titulo')].find((p) => p.textContent === t)?.closest('.indicador')?.getBoundingClientRect().bottom ?? -1;
        return { alto: window.innerHeight, contaste: buscar('Contaste'), diferencia: buscar('Diferencia') };`);
    const m = await medir();
    expect(m.contaste).toBeGreaterThan(0);
    expect(m.diferencia).toBeGreaterThan(0);
    expect(m.contaste).toBeLessThanOrEqual(m.alto);
    expect(m.diferencia).toBeLessThanOrEqual(m.alto);
    await app.captura('pantalla-corte-claro.png');
    await app.ejecutar('document.documentElement.dataset.tema = "oscuro"; return new Promise((r) => setTimeout(r, 200))');
    await app.captura('pantalla-corte-oscuro.png');
    await app.ejecutar('document.documentElement.dataset.tema = "claro"');
  });

  it('las categorías van en orden español y el editor de producto tiene un solo título y su botón de unidad entero', async () => {
    await abrir({ moduloId: 'inventario', modulo: 'Inventario', opcion: 'Categorías y unidades' });
    const texto = await app.ejecutar<string>('return document.querySelector("#area-pagina").textContent');
    expect(texto.indexOf('Lácteos y huevo')).toBeGreaterThan(-1);
    expect(texto.indexOf('Lácteos y huevo')).toBeLessThan(texto.indexOf('Limpieza del hogar'));

    await abrir({ moduloId: 'inventario', modulo: 'Inventario', opcion: 'Productos' });
    await app.ejecutar(
      'const b = [...document.querySelectorAll("[data-acciones-pantalla] button")].find((x) => x.textContent.trim() === "Nuevo producto"); b.setAttribute("data-e2e", "nuevo");',
    );
    await pulsar(app, await buscar(app, '[data-e2e="nuevo"]'));
    await hasta(async () => app.ejecutar<boolean>('return !!document.querySelector(\'[aria-label="Agregar otra unidad"]\')'), 5000);
    const r = await app.ejecutar<{ problemas: string[] }>(REVISAR);
    expect(r.problemas).toEqual([]);
    expect(await app.ejecutar<string[]>('return [...document.querySelectorAll("#area-pagina h1")].map((h) => h.textContent)')).toEqual(['Nuevo producto']);
    // El botón redondo de "+" se ve entero: su caja es cuadrada y cabe en la fila.
    const mas = await app.ejecutar<{ ancho: number; alto: number; borde: string }>(
      'const b = document.querySelector(\'[aria-label="Agregar otra unidad"]\'); const r = b.getBoundingClientRect(); return { ancho: r.width, alto: r.height, borde: getComputedStyle(b).borderTopStyle };',
    );
    expect(mas).toEqual({ ancho: 32, alto: 32, borde: 'solid' });
    await app.captura('pantalla-inventario-Nuevo-producto.png');
  });
});
