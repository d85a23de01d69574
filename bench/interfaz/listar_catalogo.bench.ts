// Lectura del catálogo completo (lo que pagan Productos y la terminal al abrir)
// y la de la lista de existencias frente a la consulta desnuda de las mismas
// filas de productos por el mismo canal del host, a 1,000, 5,000 y 20,000 productos. El catálogo se
// siembra clonando en SQL un producto dado de alta por el editor, con sus
// empaques, precios por cantidad y existencia: así la siembra es rápida y las
// filas tienen la forma real.
import { afterAll, bench, describe } from '../../interfaz/node_modules/vitest/dist/index.js';
import { abrirHost } from '../../interfaz/pruebas/ayudantes/host';
import { establecerTransporte } from '../../interfaz/src/plataforma';
import { abrirBaseDatos, observarAdaptador } from '../../interfaz/src/plataforma/baseDatos';
import { crearGeneradorId, reloj } from '../../interfaz/src/nucleo';
import { vincularEquipoANegocio } from '../../interfaz/src/modulos/usuarios';
import {
  crearCategoria,
  crearUnidadesBase,
  dependenciasCatalogo,
  dependenciasProducto,
  guardarProductoEditado,
  listarCatalogo,
  listarCatalogoExistencias,
  listarUnidades,
} from '../../interfaz/src/modulos/inventario';
import { SQL_DESNUDA } from '../vista_web/consultaDesnuda';

const TAMANOS = (process.env.QUELMA_BENCH_TAMANOS ?? '1000,5000,20000').split(',').map(Number);
const NEGOCIO = '01900000-0000-7000-8000-0000000000c1';
const DUENO = '01900000-0000-7000-8000-0000000000c2';
const contexto = { negocioId: NEGOCIO, actorId: DUENO, dispositivoId: '01900000-0000-7000-8000-0000000000c3' };

const host = await abrirHost();
establecerTransporte((nombre, args) => host.invocar(nombre, args));
const base = await abrirBaseDatos('quelma.db');
// Cuenta el tiempo con alguna consulta en vuelo: lo que cuesta el canal; el resto es armar filas.
let enVuelo = 0;
let desdeVuelo = 0;
let tiempoCanal = 0;
const adaptador = observarAdaptador(base, {
  consultas: (respuesta) => {
    if (enVuelo++ === 0) desdeVuelo = performance.now();
    const fin = () => {
      if (--enVuelo === 0) tiempoCanal += performance.now() - desdeVuelo;
    };
    respuesta.then(fin, fin);
  },
});
const generarId = crearGeneradorId();
await vincularEquipoANegocio(adaptador, {
  negocio: { id: NEGOCIO, nombre: 'Abarrotes de medición' },
  dueno: { id: DUENO, nombre: 'Dueña' },
  ahora: reloj(),
  generarId,
});
await crearUnidadesBase(adaptador, { negocioId: NEGOCIO, generarId, ahora: reloj() });
const pieza = (await listarUnidades(adaptador, NEGOCIO)).find((u) => u.nombre === 'Pieza')!.id;
const { id: categoria } = await crearCategoria({ ...contexto, nombre: 'Abarrotes' }, dependenciasCatalogo(adaptador));
const { id: modelo } = await guardarProductoEditado(
  {
    ...contexto,
    articuloId: null,
    datos: { nombre: 'Producto 0', precioCentavos: 1500, costoCentavos: 1000, codigo: '7500000000000', categoriaId: categoria, unidadId: pieza },
    existenciaInicialMilesimas: 24000,
    presentaciones: [
      { id: null, datos: { nombre: 'Paquete', factorMilesimas: 6000, codigo: '75000000000006', precioCentavos: 8000 } },
      { id: null, datos: { nombre: 'Caja', factorMilesimas: 24000, codigo: '7500000000000C', costoCentavos: 22000, seVende: false } },
    ],
    preciosCantidad: [
      { desdeMilesimas: 6000, precioCentavos: 1400 },
      { desdeMilesimas: 12000, precioCentavos: 1300 },
    ],
  },
  dependenciasProducto(adaptador),
);

async function columnas(tabla: string): Promise<string[]> {
  const filas = await adaptador.consultar(`SELECT name FROM pragma_table_info('${tabla}')`);
  return filas.map((f) => String(f.name));
}

// Copia las filas del modelo en cada tabla cambiando sólo lo que debe ser único.
async function clonar(tabla: string, colArticulo: string, cambios: Record<string, string>, desde: number, hasta: number) {
  const cols = await columnas(tabla);
  const valores = cols.map((c) => cambios[c] ?? (c === colArticulo ? "t.articulo_nuevo" : `x.${c}`));
  const sql =
    `WITH RECURSIVE n(i) AS (SELECT ${desde} UNION ALL SELECT i + 1 FROM n WHERE i < ${hasta}), ` +
    `t AS (SELECT i, printf('%s-%d', ?1, i) AS articulo_nuevo FROM n) ` +
    `INSERT INTO ${tabla} (${cols.join(', ')}) SELECT ${valores.join(', ')} FROM t JOIN ${tabla} x ON x.${colArticulo} = ?1 AND x.negocio_id = ?2`;
  await adaptador.ejecutarLote([{ sql, parametros: [modelo, NEGOCIO] }]);
}

let sembrados = 1;
async function sembrarHasta(total: number) {
  if (sembrados >= total) return;
  const desde = sembrados;
  const hasta = total - 1;
  await clonar('articulo', 'id', { nombre: "'Producto ' || t.i", codigo: "printf('75%011d', t.i)" }, desde, hasta);
  await clonar('presentacion', 'articulo_id', { id: "x.id || '-' || t.i", codigo: "x.codigo || '-' || t.i" }, desde, hasta);
  await clonar('precio_cantidad', 'articulo_id', { id: "x.id || '-' || t.i" }, desde, hasta);
  await clonar('movimiento_inventario', 'articulo_id', { id: "x.id || '-' || t.i" }, desde, hasta);
  sembrados = total;
}

const medias = new Map<string, number[]>();
function anotar(clave: string, ms: number) {
  const lista = medias.get(clave) ?? [];
  lista.push(ms);
  medias.set(clave, lista);
}
const mediana = (l: readonly number[]) => [...l].sort((a, b) => a - b)[Math.floor(l.length / 2)] ?? NaN;

// Las tres lecturas van alternadas en cada vuelta: con la máquina compartida el
// ruido cae parejo sobre la lectura y su piso, y la razón de cada vuelta compara
// lecturas hechas una junto a la otra.
for (const n of TAMANOS) {
  describe(`catálogo de ${n} productos`, () => {
    bench(
      'listarCatalogo, listarCatalogoExistencias y la consulta desnuda, alternadas',
      async () => {
        const t0 = performance.now();
        await adaptador.consultar(SQL_DESNUDA, [NEGOCIO]);
        const desnuda = performance.now() - t0;
        // La misma consulta desnuda con los valores por columna, como los pide el catálogo: se informa al lado.
        const tl = performance.now();
        await adaptador.consultarColumnas(SQL_DESNUDA, [NEGOCIO]);
        const desnudaEnColumnas = performance.now() - tl;
        tiempoCanal = 0;
        const t1 = performance.now();
        const lista = await listarCatalogo(adaptador, NEGOCIO);
        const listar = performance.now() - t1;
        const canal = tiempoCanal;
        const t2 = performance.now();
        const existencias = await listarCatalogoExistencias(adaptador, NEGOCIO);
        const deExistencias = performance.now() - t2;
        if (lista.length !== n || existencias.length !== n) throw new Error(`se esperaban ${n} productos y llegaron ${lista.length} y ${existencias.length}`);
        anotar(`desnuda ${n}`, desnuda);
        anotar(`desnuda en columnas ${n}`, desnudaEnColumnas);
        anotar(`razon columnas ${n}`, listar / desnudaEnColumnas);
        anotar(`listar ${n}`, listar);
        anotar(`canal ${n}`, canal);
        anotar(`existencias ${n}`, deExistencias);
        anotar(`razon ${n}`, listar / desnuda);
        anotar(`razon existencias ${n}`, deExistencias / desnuda);
      },
      { time: 0, iterations: 9, warmupIterations: 1, warmupTime: 0, setup: () => sembrarHasta(n) },
    );
  });
}

afterAll(async () => {
  const m = (clave: string) => mediana(medias.get(clave) ?? []);
  const minimo = (clave: string) => Math.min(...(medias.get(clave) ?? [NaN]));
  for (const n of TAMANOS) {
    console.log(
      `listarCatalogo ${n}: mediana ${m(`listar ${n}`).toFixed(1)} ms (mínimo ${minimo(`listar ${n}`).toFixed(1)}; ` +
        `${m(`canal ${n}`).toFixed(1)} ms con consultas en el canal); consulta desnuda de los productos ` +
        `${m(`desnuda ${n}`).toFixed(1)} ms (mínimo ${minimo(`desnuda ${n}`).toFixed(1)}); razón ${m(`razon ${n}`).toFixed(2)}× (mediana de las vueltas)`,
    );
    console.log(
      `  la misma consulta desnuda con los valores por columna: ${m(`desnuda en columnas ${n}`).toFixed(1)} ms; ` +
        `listarCatalogo ${m(`razon columnas ${n}`).toFixed(2)}× esa`,
    );
    console.log(
      `listarCatalogoExistencias ${n}: mediana ${m(`existencias ${n}`).toFixed(1)} ms (mínimo ${minimo(`existencias ${n}`).toFixed(1)}); ` +
        `razón ${m(`razon existencias ${n}`).toFixed(2)}× la consulta desnuda`,
    );
  }
  const [chico, grande] = [TAMANOS[0]!, TAMANOS.at(-1)!];
  if (chico !== grande)
    console.log(
      `de ${chico} a ${grande} productos: listarCatalogo crece ${(m(`listar ${grande}`) / m(`listar ${chico}`)).toFixed(1)}×, ` +
        `listarCatalogoExistencias ${(m(`existencias ${grande}`) / m(`existencias ${chico}`)).toFixed(1)}× ` +
        `y la consulta desnuda ${(m(`desnuda ${grande}`) / m(`desnuda ${chico}`)).toFixed(1)}×`,
    );
  console.log('objetivo a 20,000: listarCatalogo ≤ 2× la consulta desnuda de los mismos productos por el mismo canal');
  await host.cerrar();
});
