// Una tecla de la búsqueda global sobre 50,000 productos (y unos cientos de
// clientes): lo que corre en cada letra que se escribe. Al final da la mediana.
import { afterAll, bench, describe } from '../../interfaz/node_modules/vitest/dist/index.js';
import { buscarEnTodo, type FuentesBusqueda } from '../../interfaz/src/shell/busqueda/buscar';
import { fuentePantallas } from '../../interfaz/src/shell/busqueda/BuscadorGlobal';
import { menuPermitido } from '../../interfaz/src/shell/marco/modulos';
import { permisosDueno } from '../../interfaz/src/nucleo';

const PRODUCTOS = 50_000;
const marcas = ['Leche', 'Jabón', 'Arroz', 'Frijol', 'Café', 'Galletas', 'Refresco', 'Atún', 'Aceite', 'Azúcar'];
const fuentes: FuentesBusqueda = {
  pantallas: fuentePantallas(menuPermitido(permisosDueno)),
  productos: Array.from({ length: PRODUCTOS }, (_, i) => ({
    id: `p${i}`,
    nombre: `${marcas[i % marcas.length]} ${['entera', 'light', 'grande', 'chico', 'familiar'][i % 5]} ${i}`,
    codigo: String(7500000000000 + i),
    precioCentavos: 1000 + (i % 900),
    existenciaMilesimas: (i % 7) * 1000,
    unidadAbreviatura: null,
  })),
  clientes: Array.from({ length: 500 }, (_, i) => ({ id: `c${i}`, nombre: `Cliente ${i}`, telefono: null, saldoCentavos: i })),
};

const escrito = 'leche entera';
const tiempos: number[] = [];
let tecla = 0;

describe('búsqueda global', () => {
  // La primera vuelta normaliza cada producto una vez, como la primera tecla al abrir la caja.
  buscarEnTodo(fuentes, 'l');
  bench(`una tecla sobre ${PRODUCTOS} productos`, () => {
    tecla = (tecla % escrito.length) + 1;
    const t = performance.now();
    buscarEnTodo(fuentes, escrito.slice(0, tecla));
    tiempos.push(performance.now() - t);
  });
  bench('un código de barras exacto', () => {
    buscarEnTodo(fuentes, '7500000049999');
  });
});

afterAll(() => {
  const s = [...tiempos].sort((a, b) => a - b);
  console.log(`búsqueda global: mediana ${s[Math.floor(s.length / 2)]?.toFixed(2)} ms por tecla sobre ${PRODUCTOS} productos (${s.length} teclas)`);
});
