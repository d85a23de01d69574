// La búsqueda de productos del editor de cotizaciones con un catálogo grande
// leído del host de comandos real: lo que corre en cada tecla (los botones bajo
// la caja) y en el Enter del lector. Cada mediana va junto a su piso: recorrer
// una vez los textos ya normalizados buscando las mismas palabras.
// Cuántos productos: QUELMA_BENCH_PRODUCTOS (por omisión 20000).
import { afterAll, bench, describe } from '../../interfaz/node_modules/vitest/dist/index.js';
import { abrirHost } from '../../interfaz/pruebas/ayudantes/host';
import { establecerTransporte } from '../../interfaz/src/plataforma';
import { abrirBaseDatos } from '../../interfaz/src/plataforma/baseDatos';
import { crearGeneradorId, normalizarBusqueda } from '../../interfaz/src/nucleo';
import { cargarDatosCotizaciones } from '../../interfaz/src/modulos/cotizaciones';
import { coincidenciasCotizacion, elegirConEnter } from '../../interfaz/src/modulos/cotizaciones/busqueda';
import { mediana, sembrarCatalogo } from './terminal_catalogo';

const CUANTOS = Math.max(1, Number.parseInt(process.env.QUELMA_BENCH_PRODUCTOS ?? '', 10) || 20000);
const NEGOCIO = '01900000-0000-7000-8000-0000000000d1';
const DUENO = '01900000-0000-7000-8000-0000000000d2';

const host = await abrirHost();
establecerTransporte((nombre, args) => host.invocar(nombre, args));
const adaptador = await abrirBaseDatos('quelma.db');
const generarId = crearGeneradorId();
await sembrarCatalogo(adaptador, { negocioId: NEGOCIO, duenoId: DUENO, cuantos: CUANTOS, generarId, conExistencia: false });

const { catalogo } = await cargarDatosCotizaciones(adaptador, NEGOCIO);

function medir(veces: number, f: () => unknown): number {
  const muestras: number[] = [];
  for (let i = 0; i < veces; i++) {
    const t = performance.now();
    f();
    muestras.push(performance.now() - t);
  }
  return mediana(muestras);
}

// Lo que escribe quien cotiza, letra por letra, y lo que escribiría para empezar otra búsqueda.
const teclas = ['a', 'ac', 'ace', 'acei', 'aceit', 'aceite', 'aceite m', 'aceite ma', 'aceite marca 1', 'c', 'ca', 'caj', 'caja'];
let tecla = 0;
const unaTecla = () => coincidenciasCotizacion(catalogo, teclas[tecla++ % teclas.length]!);
// La primera letra de una búsqueda nueva: casi todo el catálogo coincide.
let primera = 0;
const primeraLetra = () => coincidenciasCotizacion(catalogo, primera++ % 2 === 0 ? 'a' : 'c');
// Escribir un nombre entero, letra por letra.
const escrito = 'aceite marca 1';
const nombreEntero = () => {
  for (let i = 1; i <= escrito.length; i++) coincidenciasCotizacion(catalogo, escrito.slice(0, i));
};
// Enter con un nombre que da muchos (el caso más caro) y con un código.
const enterVarios = () => elegirConEnter(catalogo, 'marca');
const enterCodigo = () => elegirConEnter(catalogo, `75${String(CUANTOS - 1).padStart(11, '0')}`);

// El piso: una sola pasada por los textos normalizados con indexOf, sin armar nada.
const textos = catalogo.productos.map((p) => `${normalizarBusqueda(p.nombre)}\n${normalizarBusqueda(p.codigo ?? '')}`);
let piso = 0;
const pasada = () => {
  const ws = normalizarBusqueda(teclas[piso++ % teclas.length]!).split(/\s+/).filter((w) => w !== '');
  let n = 0;
  for (const t of textos) if (ws.every((w) => t.indexOf(w) >= 0)) n++;
  return n;
};

const m = {
  piso: medir(200, pasada),
  tecla: medir(200, unaTecla),
  primeraLetra: medir(100, primeraLetra),
  nombreEntero: medir(50, nombreEntero),
  enterVarios: medir(50, enterVarios),
  enterCodigo: medir(200, enterCodigo),
};
const fila = (nombre: string, ms: number) => `${nombre.padEnd(36)} ${ms.toFixed(3).padStart(9)} ms  ×${(ms / m.piso).toFixed(2)} el piso`;
console.log(
  [
    `Búsqueda del editor de cotizaciones con ${CUANTOS} productos (medianas)`,
    fila('piso: una pasada por los textos', m.piso),
    fila('una tecla → botones', m.tecla),
    fila('primera letra (casi todo coincide)', m.primeraLetra),
    fila(`"${escrito}" letra por letra`, m.nombreEntero),
    fila('Enter con muchos que coinciden', m.enterVarios),
    fila('Enter con un código exacto', m.enterCodigo),
  ].join('\n'),
);

describe(`editor de cotizaciones con ${CUANTOS} productos`, () => {
  afterAll(async () => {
    await host.cerrar();
  });
  bench('una tecla en la búsqueda', () => {
    unaTecla();
  });
  bench('la primera letra de una búsqueda', () => {
    primeraLetra();
  });
  bench('Enter con muchos que coinciden', () => {
    enterVarios();
  });
});
