// "Productos" y "Existencias" en la aplicación real (WebKitGTK con WebKitWebDriver) con 1,000,
// 5,000 y 20,000 productos, medidas en un momento de calma: antes de cada medida se espera a que
// dos cuadros sin cambios tarden lo que tardan en una vista desocupada (o se anota que no se
// logró), y mientras la página mide el guion la interroga poco, cada 100 ms (cada pregunta de
// WebDriver corre en el hilo de la página).
// Por corrida: la lectura del catálogo sola (el piso, `listarCatalogo` desde la página por el
// mismo canal), la pantalla desde el clic en su opción del menú (con el módulo ya desplegado)
// hasta pintada, y cuatro teclas en la búsqueda ("9",
// "99", "9", "") hasta pintar el resultado. Cada tecla se parte en lo nuestro (el trabajo
// síncrono de la página tras la tecla) y lo demás, que se compara con lo que le cuesta a la
// vista pintar un cambio mínimo (una letra en una celda) en la misma pantalla.
// Uso: node bench/productos_vista_web.mjs [1000,5000,20000]   (requiere DISPLAY y el llavero de pruebas)
import { abrirAplicacion, canal, esperar, mediana, sembrarNegocio } from './aplicacion.mjs';
import { DUENO, NEGOCIO, armarPiso, sembrarCatalogo } from './vista_web/catalogoSembrado.mjs';

const TAMANOS = (process.argv[2] ?? '1000,5000,20000').split(',').map(Number);
const CORRIDAS = Number(process.env.CORRIDAS ?? 7);
const PANTALLAS = ['Productos', 'Existencias'];

// Espera el resultado de un guion de la página preguntando poco (cada 100 ms), para no cargar
// el hilo de la página mientras mide.
async function enCalma(app, cuerpo, limiteMs = 120000) {
  const clave = `q${Math.random().toString(36).slice(2)}`;
  await app.ejecutar(`const k = arguments[0]; (window.__q ??= {})[k] = undefined;
    (async () => { ${cuerpo} })().then((v) => { window.__q[k] = { v }; }, (e) => { window.__q[k] = { e: String(e) }; });`, clave);
  const fin = Date.now() + limiteMs;
  while (Date.now() < fin) {
    await esperar(100);
    const v = await app.ejecutar('return window.__q?.[arguments[0]] ?? null', clave);
    if (v) {
      if ('e' in v) throw new Error(v.e);
      return v.v;
    }
  }
  throw new Error('sin respuesta');
}

// Una corrida en la página: calma, piso, calma, clic en la opción, tabla pintada; luego el cambio
// mínimo y las cuatro teclas, cada una en calma.
const CORRIDA = `
  const [opcion, negocio] = arguments_;
  const pintado = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(performance.now()))));
  const dormir = (ms) => new Promise((r) => setTimeout(r, ms));
  const area = () => document.querySelector('#area-pagina');
  const filas = () => [...(area()?.querySelectorAll('tbody tr:not(.tabla-relleno)') ?? [])];
  // Calma: dos cuadros sin cambios en lo que tarda una vista desocupada (hasta 2.5 cuadros a 60 Hz).
  const calma = async () => {
    let cuadro = Infinity;
    for (let i = 0; i < 40 && cuadro > 42; i++) {
      await dormir(i === 0 ? 50 : 100);
      const t = performance.now();
      cuadro = (await pintado()) - t;
    }
    return cuadro;
  };
  const desplegar = async (modulo) => {
    const m = document.querySelector('[data-menu-elemento="modulo"][data-modulo="' + modulo + '"]');
    if (m && m.getAttribute('aria-expanded') === 'false') { m.click(); await dormir(50); }
  };
  const opcionDe = (modulo, nombre) => {
    const b = [...document.querySelectorAll('[data-menu-elemento="opcion"][data-modulo="' + modulo + '"]')].find((x) => x.textContent === nombre);
    if (!b) throw new Error('no está la opción ' + modulo + '.' + nombre);
    return b;
  };
  const ir = async (modulo, nombre) => {
    await desplegar(modulo);
    opcionDe(modulo, nombre).click();
  };
  // Sin sondear con temporizadores: avisa el primer cambio del área que deja filas en la tabla.
  const hastaFilas = (clave) => new Promise((r) => {
    const listo = () => area()?.dataset.pantalla === clave && filas().length > 0;
    if (listo()) return r();
    const o = new MutationObserver(() => { if (listo()) { o.disconnect(); r(); } });
    o.observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ['data-pantalla'] });
  });
  await ir('inicio', 'Accesos rápidos');
  while (area()?.dataset.pantalla !== 'inicio.Accesos rápidos') await dormir(10);
  await calma();
  const t0 = performance.now();
  const leidos = await window.__catalogo(negocio);
  const piso = performance.now() - t0;
  // El módulo se despliega antes de la calma: lo que se mide empieza en el clic en la opción.
  await desplegar('inventario');
  const boton = opcionDe('inventario', opcion);
  const calmaAbrir = await calma();
  const t = performance.now();
  boton.click();
  await hastaFilas('inventario.' + opcion);
  const abierta = (await pintado()) - t;
  const caja = area().querySelector('input[type=search]');
  if (!caja) throw new Error('no está la búsqueda');
  const poner = (v) => { Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(caja, v); caja.dispatchEvent(new Event('input', { bubbles: true })); };
  const primera = () => filas()[0]?.textContent;
  // Lo que le cuesta a la vista pintar una letra cambiada en una celda de esta pantalla.
  const calmaMinimo = await calma();
  const celda = filas()[2].querySelector('td span') ?? filas()[2].querySelector('td');
  const tm = performance.now();
  celda.textContent += ' ';
  const minimo = (await pintado()) - tm;
  celda.textContent = celda.textContent.slice(0, -1);
  const teclas = [];
  for (const valor of ['9', '99', '9', '']) {
    const calmaTecla = await calma();
    const antes = primera();
    const t2 = performance.now();
    poner(valor);
    const nuestro = performance.now() - t2;
    let tecla = (await pintado()) - t2;
    for (let i = 0; i < 300 && primera() === antes; i++) tecla = (await pintado()) - t2;
    teclas.push({ valor, tecla, nuestro, calma: calmaTecla });
  }
  return { leidos: leidos.n, piso, abierta, calmaAbrir, minimo, calmaMinimo, teclas, enPagina: filas().length };`;

const app = await abrirAplicacion();
const cifras = [];
const ms = (v) => `${v.toFixed(0).padStart(4)} ms`;
try {
  const piso = await armarPiso();
  await app.hasta("return document.querySelector('[data-fase]')?.dataset.fase === 'acceso'");
  await sembrarNegocio(app, { negocio: NEGOCIO, dueno: DUENO });
  let sembrados = 0;
  for (const n of TAMANOS) {
    await sembrarCatalogo(app, sembrados, n);
    sembrados = n;
    await app.pedir('POST', '/refresh', {});
    await app.hasta("return document.querySelector('#area-pagina')?.dataset.pantalla === 'inicio.Resumen'", 120000);
    await app.ejecutar(piso);
    for (const opcion of PANTALLAS) {
      const corridas = [];
      for (let i = 0; i < CORRIDAS + 1; i++) {
        const c = await enCalma(app, `const arguments_ = ${JSON.stringify([opcion, NEGOCIO])}; ${CORRIDA}`);
        if (c.leidos !== n) throw new Error(`el piso leyó ${c.leidos} productos de ${n}`);
        // La primera corrida de cada pantalla calienta el código y no cuenta.
        if (i > 0) corridas.push(c);
      }
      const teclas = corridas.flatMap((c) => c.teclas);
      const fila = {
        n,
        opcion,
        piso: mediana(corridas.map((c) => c.piso)),
        abierta: mediana(corridas.map((c) => c.abierta)),
        razon: mediana(corridas.map((c) => c.abierta / c.piso)),
        primera: mediana(corridas.map((c) => c.teclas[0].tecla)),
        tecla: mediana(teclas.map((k) => k.tecla)),
        nuestro: mediana(teclas.map((k) => k.nuestro)),
        minimo: mediana(corridas.map((c) => c.minimo)),
        calma: mediana([...corridas.flatMap((c) => [c.calmaAbrir, c.calmaMinimo]), ...teclas.map((k) => k.calma)]),
        sinCalma: [...corridas.flatMap((c) => [c.calmaAbrir, c.calmaMinimo]), ...teclas.map((k) => k.calma)].filter((x) => x > 42).length,
        filas: mediana(corridas.map((c) => c.enPagina)),
      };
      cifras.push(fila);
      console.log(
        `${String(n).padStart(6)} ${opcion.padEnd(12)} piso ${ms(fila.piso)}  pintada ${ms(fila.abierta)} (×${fila.razon.toFixed(2)} del piso, objetivo ≤ ×1.50)` +
          `  primera tecla ${ms(fila.primera)}, cualquier tecla ${ms(fila.tecla)} (objetivo ≤ 100 ms; de ella lo nuestro ${ms(fila.nuestro)})` +
          `  un cambio mínimo ${ms(fila.minimo)}  dos cuadros en calma ${ms(fila.calma)}${fila.sinCalma ? ` (${fila.sinCalma} medidas sin calma)` : ''}  filas ${fila.filas}`,
      );
    }
  }
  console.log(`medianas de ${CORRIDAS} corridas (teclas: de ${CORRIDAS * 4}); la razón es la mediana de pintada/piso de cada corrida`);
  const [chico, grande] = [TAMANOS[0], TAMANOS.at(-1)];
  for (const opcion of PANTALLAS) {
    const a = cifras.find((c) => c.n === chico && c.opcion === opcion);
    const b = cifras.find((c) => c.n === grande && c.opcion === opcion);
    if (!a || !b || a === b) continue;
    const veces = (k) => `${(b[k] / a[k]).toFixed(1)}×`;
    console.log(
      `${opcion}: de ${chico} a ${grande} productos el piso crece ${veces('piso')}, la pantalla pintada ${veces('abierta')}, ` +
        `una tecla ${veces('tecla')} y lo nuestro de la tecla ${veces('nuestro')}`,
    );
  }
} catch (error) {
  console.error('productos_vista_web:', error);
  process.exitCode = 1;
} finally {
  await app.cerrar();
}
