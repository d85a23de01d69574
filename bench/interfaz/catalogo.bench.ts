// Alta de productos de punta a punta: cada uno con dos empaques y dos precios
// por cantidad por el guardado del editor, contra el host de comandos real
// (revisiones, lote y rastro). Cuántos: QUELMA_BENCH_PRODUCTOS (por omisión
// pocos, para que `make bench` sea corto; la medida de referencia es 50000).
import { statSync } from 'node:fs';
import { join } from 'node:path';
// La ruta completa: desde bench/ el compilador no ve los paquetes de la interfaz.
import { afterAll, bench, describe } from '../../interfaz/node_modules/vitest/dist/index.js';
import { abrirHost } from '../../interfaz/pruebas/ayudantes/host';
import { establecerTransporte } from '../../interfaz/src/plataforma';
import { abrirBaseDatos } from '../../interfaz/src/plataforma/baseDatos';
import { crearGeneradorId, reloj } from '../../interfaz/src/nucleo';
import { vincularEquipoANegocio } from '../../interfaz/src/modulos/usuarios';
import {
  crearCategoria,
  crearUnidadesBase,
  dependenciasCatalogo,
  dependenciasProducto,
  guardarProductoEditado,
  listarUnidades,
} from '../../interfaz/src/modulos/inventario';

const CUANTOS = Math.max(1, Number.parseInt(process.env.QUELMA_BENCH_PRODUCTOS ?? '', 10) || 500);
const NEGOCIO = '01900000-0000-7000-8000-0000000000b1';
const DUENO = '01900000-0000-7000-8000-0000000000b2';
const contexto = { negocioId: NEGOCIO, actorId: DUENO, dispositivoId: '01900000-0000-7000-8000-0000000000b3' };

const host = await abrirHost();
establecerTransporte((nombre, args) => host.invocar(nombre, args));
const adaptador = await abrirBaseDatos('quelma.db');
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
const deps = dependenciasProducto(adaptador);

let hechos = 0;
async function altaDeProductos(): Promise<void> {
  const inicio = performance.now();
  for (let i = 0; i < CUANTOS; i++) {
    const n = hechos++;
    const codigo = `75${String(n).padStart(11, '0')}`;
    await guardarProductoEditado(
      {
        ...contexto,
        articuloId: null,
        datos: { nombre: `Producto ${n}`, precioCentavos: 1500 + (n % 500), costoCentavos: 1000, codigo, categoriaId: categoria, unidadId: pieza },
        existenciaInicialMilesimas: 24000,
        presentaciones: [
          { id: null, datos: { nombre: 'Paquete', factorMilesimas: 6000, codigo: `${codigo}6`, precioCentavos: 8000 } },
          { id: null, datos: { nombre: 'Caja', factorMilesimas: 24000, codigo: `${codigo}C`, costoCentavos: 22000, seVende: false } },
        ],
        preciosCantidad: [
          { desdeMilesimas: 6000, precioCentavos: 1400 },
          { desdeMilesimas: 12000, precioCentavos: 1300 },
        ],
      },
      deps,
    );
  }
  const segundos = (performance.now() - inicio) / 1000;
  const [tam] = await adaptador.consultar('SELECT page_count * page_size AS bytes FROM pragma_page_count(), pragma_page_size()');
  const archivo = join(host.carpetaApp, 'quelma.db');
  const enDisco = statSync(archivo).size + (statSync(`${archivo}-wal`, { throwIfNoEntry: false })?.size ?? 0);
  console.log(
    `catálogo: ${CUANTOS} productos en ${segundos.toFixed(2)} s = ${(CUANTOS / segundos).toFixed(0)} productos/s; ` +
      `base ${(Number(tam?.bytes) / 1048576).toFixed(1)} MiB (${(enDisco / 1048576).toFixed(1)} MiB en disco con el WAL), ` +
      `${hechos} productos en total`,
  );
}

describe(`alta de ${CUANTOS} productos con dos empaques y dos precios por cantidad`, () => {
  afterAll(async () => {
    await host.cerrar();
  });
  bench('guardarProductoEditado de punta a punta', altaDeProductos, { iterations: 1, time: 0, warmupIterations: 0, warmupTime: 0 });
});
