// "Productos" y "Existencias" en la aplicación real (WebKitGTK con WebKitWebDriver) con
// 1,000, 5,000 y 20,000 productos, con la dueña dentro: desde el clic en el menú hasta la
// tabla pintada, las filas que quedan en la página, la memoria del proceso web con la
// pantalla abierta y una tecla en la búsqueda hasta pintar el resultado. Cada tiempo va
// junto a su piso, la lectura del catálogo sola (`listarCatalogo` desde la página por el
// mismo canal), como razón; y la lectura junto al suyo, la consulta desnuda de las mismas
// filas de productos por ese canal. Medianas de tres corridas (nueve de las lecturas); al
// final, cuánto crece cada cifra.
// Uso: node bench/catalogo_vista_web.mjs [1000,5000,20000]   (requiere DISPLAY y el llavero de pruebas)
// Con QUELMA_SOLO_LECTURA=1 mide solo la lectura frente a la consulta desnuda.
import { abrirAplicacion, canal, esperar, mediana, sembrarNegocio } from './aplicacion.mjs';
import { DUENO, NEGOCIO, armarPiso, sembrarCatalogo } from './vista_web/catalogoSembrado.mjs';

const TAMANOS = (process.argv[2] ?? '1000,5000,20000').split(',').map(Number);
const CORRIDAS = 3;
// La lectura sola es corta: más vueltas para que la mediana no dependa de una.
const LECTURAS = 9;
const PANTALLAS = [
  { opcion: 'Productos', busqueda: 'Nombre o código de barras' },
  { opcion: 'Existencias', busqueda: 'Buscar producto' },
];

// Una corrida en la página: otra pantalla, clic en la opción, tabla pintada, filas y una tecla.
const CORRIDA = `
  const [opcion, etiqueta] = arguments_;
  const pintado = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(performance.now()))));
  const dormir = (ms) => new Promise((r) => setTimeout(r, ms));
  const area = () => document.querySelector('#area-pagina');
  const ir = async (modulo, nombre) => {
    const m = document.querySelector('[data-menu-elemento="modulo"][data-modulo="' + modulo + '"]');
    if (m && m.getAttribute('aria-expanded') === 'false') { m.click(); await dormir(50); }
    const b = [...document.querySelectorAll('[data-menu-elemento="opcion"][data-modulo="' + modulo + '"]')].find((x) => x.textContent === nombre);
    if (!b) throw new Error('no está la opción ' + modulo + '.' + nombre);
    b.click();
  };
  const filas = () => [...(area()?.querySelectorAll('tbody tr:not(.tabla-relleno)') ?? [])];
  await ir('inicio', 'Accesos rápidos');
  while (area()?.dataset.pantalla !== 'inicio.Accesos rápidos') await dormir(5);
  await dormir(400);
  const t = performance.now();
  await ir('inventario', opcion);
  while (area()?.dataset.pantalla !== 'inventario.' + opcion || filas().length === 0) await new Promise((r) => setTimeout(r, 0));
  const abierta = (await pintado()) - t;
  const enPagina = filas().length;
  await dormir(300);
  const caja = [...area().querySelectorAll('input')].find((i) => i.labels && [...i.labels].some((l) => l.textContent.includes(etiqueta)))
    ?? area().querySelector('input[type=search]');
  if (!caja) throw new Error('no está la búsqueda ' + etiqueta);
  const primera = filas()[0]?.textContent;
  // Dos cuadros sin hacer nada: lo menos que tarda en pintarse cualquier cambio en esta vista.
  const t1 = performance.now();
  const cuadro = (await pintado()) - t1;
  const poner = (v) => { Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(caja, v); caja.dispatchEvent(new Event('input', { bubbles: true })); };
  const t2 = performance.now();
  poner('9');
  let tecla = (await pintado()) - t2;
  for (let i = 0; i < 300 && filas()[0]?.textContent === primera; i++) tecla = (await pintado()) - t2;
  poner('');
  await pintado();
  return { abierta, enPagina, tecla, cuadro };`;

const app = await abrirAplicacion();
const cifras = [];
const lecturasPorTamano = [];
try {
  const piso = await armarPiso();
  await app.hasta("return document.querySelector('[data-fase]')?.dataset.fase === 'acceso'");
  await sembrarNegocio(app, { negocio: NEGOCIO, dueno: DUENO });
  let sembrados = 0;
  for (const n of TAMANOS) {
    await sembrarCatalogo(app, sembrados, n, { escalones: true });
    sembrados = n;
    // Página nueva por tamaño: la memoria es la de abrir cada pantalla en ese catálogo.
    await app.pedir('POST', '/refresh', {});
    await app.hasta("return document.querySelector('#area-pagina')?.dataset.pantalla === 'inicio.Resumen'", 120000);
    await app.ejecutar(piso);
    // Las lecturas y la consulta desnuda alternadas, para que el ruido de la máquina caiga
    // parejo; la razón de cada vuelta compara lecturas hechas una junto a la otra.
    const tiempos = { __desnuda: [], __catalogo: [], __existencias: [] };
    const razones = { __catalogo: [], __existencias: [] };
    for (let i = 0; i < LECTURAS + 1; i++) {
      const vuelta = {};
      for (const funcion of Object.keys(tiempos)) {
        const r = await app.promesa(`return await window.${funcion}(${JSON.stringify(NEGOCIO)});`);
        if (r.n !== n) throw new Error(`${funcion} leyó ${r.n} productos de ${n}`);
        vuelta[funcion] = r.ms;
      }
      if (i === 0) continue;
      for (const f of Object.keys(tiempos)) tiempos[f].push(vuelta[f]);
      for (const f of Object.keys(razones)) razones[f].push(vuelta[f] / vuelta.__desnuda);
    }
    const pisoMs = mediana(tiempos.__catalogo);
    const desnudaMs = mediana(tiempos.__desnuda);
    lecturasPorTamano.push({ n, lectura: pisoMs, desnuda: desnudaMs });
    const minimo = (f) => Math.min(...tiempos[f]).toFixed(0);
    console.log(
      `${String(n).padStart(6)} listarCatalogo ${pisoMs.toFixed(0).padStart(6)} ms (mínimo ${minimo('__catalogo')}), listarCatalogoExistencias ` +
        `${mediana(tiempos.__existencias).toFixed(0)} ms (mínimo ${minimo('__existencias')}), consulta desnuda de los productos ` +
        `${desnudaMs.toFixed(0)} ms (mínimo ${minimo('__desnuda')}): ×${mediana(razones.__catalogo).toFixed(2)} y ` +
        `×${mediana(razones.__existencias).toFixed(2)} (medianas de las razones por vuelta)`,
    );
    if (process.env.QUELMA_SOLO_LECTURA) continue;
    for (const { opcion, busqueda } of PANTALLAS) {
      const corridas = [];
      let memoria = 0;
      for (let i = 0; i < CORRIDAS; i++) {
        corridas.push(await app.promesa(`const arguments_ = ${JSON.stringify([opcion, busqueda])}; ${CORRIDA}`));
        await esperar(500);
        const web = app.procesosWeb().web.filter((p) => p.nombre.startsWith('WebKitWebProces'));
        memoria = Math.max(memoria, ...web.map((p) => p.rssKiB / 1024));
      }
      const fila = {
        n,
        opcion,
        piso: pisoMs,
        abierta: mediana(corridas.map((c) => c.abierta)),
        filas: mediana(corridas.map((c) => c.enPagina)),
        memoria,
        tecla: mediana(corridas.map((c) => c.tecla)),
        cuadro: mediana(corridas.map((c) => c.cuadro)),
      };
      cifras.push(fila);
      console.log(
        `${String(n).padStart(6)} ${opcion.padEnd(12)} pintada ${fila.abierta.toFixed(0).padStart(6)} ms (×${(fila.abierta / pisoMs).toFixed(2)} del piso ${pisoMs.toFixed(0)} ms)` +
          `  filas en la página ${String(fila.filas).padStart(5)}  proceso web ${fila.memoria.toFixed(0)} MiB` +
          `  una tecla ${fila.tecla.toFixed(0).padStart(5)} ms (×${(fila.tecla / pisoMs).toFixed(2)}; dos cuadros sin cambios ${fila.cuadro.toFixed(0)} ms)`,
      );
    }
  }
  console.log('objetivo a 20,000: listarCatalogo ≤ 2× la consulta desnuda de los mismos productos por el mismo canal');
  if (lecturasPorTamano.length > 1) {
    const [a, b] = [lecturasPorTamano[0], lecturasPorTamano.at(-1)];
    console.log(
      `de ${a.n} a ${b.n} productos la lectura crece ${(b.lectura / a.lectura).toFixed(1)}× y la consulta desnuda ${(b.desnuda / a.desnuda).toFixed(1)}×`,
    );
  }
  console.log('objetivos a 20,000: pintada ≤ 1.5× el piso, ≤ ~100 filas, proceso web < 400 MiB, una tecla ≤ 100 ms');
  const [chico, grande] = [TAMANOS[0], TAMANOS.at(-1)];
  for (const { opcion } of PANTALLAS) {
    const a = cifras.find((c) => c.n === chico && c.opcion === opcion);
    const b = cifras.find((c) => c.n === grande && c.opcion === opcion);
    if (!a || !b || a === b) continue;
    const veces = (k) => `${(b[k] / a[k]).toFixed(1)}×`;
    console.log(
      `${opcion}: de ${chico} a ${grande} productos (${(grande / chico).toFixed(0)}× más) el piso crece ${veces('piso')}, la pantalla pintada ${veces('abierta')}, ` +
        `las filas en la página ${veces('filas')}, la memoria ${veces('memoria')} y una tecla ${veces('tecla')}`,
    );
  }
} catch (error) {
  console.error('catalogo_vista_web:', error);
  process.exitCode = 1;
} finally {
  await app.cerrar();
}
