// La terminal con un catálogo grande, contra el host de comandos real: una
// tecla en la búsqueda hasta los mosaicos, un código escaneado hasta el
// renglón del ticket, y "Cobrar" hasta "Venta guardada" (sin la impresión) con
// la recarga que sigue. Cada mediana se compara con una consulta sola al host; la recarga
// tras una venta, además, con una lectura del catálogo: no debe tardar más que ella (a 20,000
// productos), y leyendo solo lo que la venta cambió, mucho menos. Igual las recargas tras
// poner o cancelar un ticket en espera, dar de alta a un cliente, abrir la caja y cerrar el
// corte, que antes eran la carga completa.
// Cuántos productos: QUELMA_BENCH_PRODUCTOS (por omisión 50000).
import { afterAll, bench, describe } from '../../interfaz/node_modules/vitest/dist/index.js';
import { abrirHost } from '../../interfaz/pruebas/ayudantes/host';
import { establecerTransporte } from '../../interfaz/src/plataforma';
import { abrirBaseDatos } from '../../interfaz/src/plataforma/baseDatos';
import { crearGeneradorId, reloj } from '../../interfaz/src/nucleo';
import { abrirCaja, dependenciasCaja, hacerCorte, leerResumenSesion } from '../../interfaz/src/modulos/caja';
import { crearCliente, dependenciasClientes } from '../../interfaz/src/modulos/clientes';
import { listarCatalogo } from '../../interfaz/src/modulos/inventario';
import { dependenciasVenta, registrarVenta } from '../../interfaz/src/modulos/ventas/registrar';
import {
  agregarAlCarrito,
  aRenglonesVenta,
  buscarMosaicos,
  buscarPorCodigo,
  calcularTicketTerminal,
  cargarDatosTerminal,
  guardarTicketEspera,
  maxProductosMostrados,
  recargarTerminal,
  resolverTicketEspera,
  type CambioTerminal,
  type DatosTerminal,
} from '../../interfaz/src/modulos/ventas/terminal';
import { mediana, sembrarCatalogo } from './terminal_catalogo';

const CUANTOS = Math.max(1, Number.parseInt(process.env.QUELMA_BENCH_PRODUCTOS ?? '', 10) || 50000);
const NEGOCIO = '01900000-0000-7000-8000-0000000000c1';
const DUENO = '01900000-0000-7000-8000-0000000000c2';
const accion = { negocioId: NEGOCIO, actorId: DUENO, dispositivoId: '01900000-0000-7000-8000-0000000000c3' };

const host = await abrirHost();
establecerTransporte((nombre, args) => host.invocar(nombre, args));
const adaptador = await abrirBaseDatos('quelma.db');
const generarId = crearGeneradorId();
const codigos = await sembrarCatalogo(adaptador, { negocioId: NEGOCIO, duenoId: DUENO, cuantos: CUANTOS, generarId, conExistencia: true });
await adaptador.ejecutarLote([{ sql: "UPDATE negocio SET corte_modo = 'libre', corte_dias_maximos = NULL, vender_sin_existencias = 1 WHERE id = ?", parametros: [NEGOCIO] }]);
await abrirCaja({ ...accion, fondoInicialCentavos: 0 }, { ...dependenciasCaja(adaptador), generarId });

let datos: DatosTerminal = await cargarDatosTerminal(adaptador, NEGOCIO);
const deps = { ...dependenciasVenta(adaptador), generarId };

async function medir(veces: number, f: () => unknown): Promise<number> {
  const muestras: number[] = [];
  for (let i = 0; i < veces; i++) {
    const t = performance.now();
    await f();
    muestras.push(performance.now() - t);
  }
  return mediana(muestras);
}

// Lo que hace la terminal en cada caso, tal cual.
const teclas = ['a', 'ar', 'arr', 'arro', 'arroz', 'arroz m', 'arroz ma', 'arroz marca 4'];
let tecla = 0;
const teclaAMosaicos = () => buscarMosaicos(datos.catalogo, teclas[tecla++ % teclas.length]!, null, maxProductosMostrados);
let escaneo = 0;
function codigoARenglon() {
  const e = buscarPorCodigo(datos.catalogo, codigos[(escaneo++ * 7919) % codigos.length]!)!;
  const carrito = agregarAlCarrito([], e.producto.id, e.presentacion?.id ?? null, 1000);
  return calcularTicketTerminal({ carrito, porId: datos.catalogo.porId, listaPreciosId: null, cotizados: null, promociones: datos.promociones, hoy: datos.hoy, ivaPuntosBase: datos.iva, descuento: null });
}
let vendido = 0;
const recargas: number[] = [];
async function cobrar(parcial: boolean) {
  const e = buscarPorCodigo(datos.catalogo, codigos[(vendido++ * 104729) % codigos.length]!)!;
  const carrito = agregarAlCarrito([], e.producto.id, null, 1000);
  const t = calcularTicketTerminal({ carrito, porId: datos.catalogo.porId, listaPreciosId: null, cotizados: null, promociones: datos.promociones, hoy: datos.hoy, ivaPuntosBase: datos.iva, descuento: null });
  await registrarVenta({ ...accion, renglones: aRenglonesVenta(carrito), pagos: [{ metodoPago: 'efectivo', recibidoCentavos: t.cuenta.totalCentavos + 50 }] }, deps);
  const t0 = performance.now();
  datos = parcial ? await recargarTerminal(adaptador, NEGOCIO, datos, { tipo: 'venta', vendidos: [e.producto.id], conCliente: false }) : await cargarDatosTerminal(adaptador, NEGOCIO);
  if (parcial) recargas.push(performance.now() - t0);
}

// Cada paso de verdad y después la recarga que le sigue en la terminal; se mide solo la recarga.
const pasos: number[] = [];
async function recargaTras(paso: () => Promise<unknown>, cambio: CambioTerminal): Promise<void> {
  await paso();
  const t0 = performance.now();
  datos = await recargarTerminal(adaptador, NEGOCIO, datos, cambio);
  pasos.push(performance.now() - t0);
}
async function medirPaso(veces: number, paso: (i: number) => Promise<unknown>, cambio: CambioTerminal): Promise<number> {
  pasos.length = 0;
  for (let i = 0; i < veces; i++) await recargaTras(() => paso(i), cambio);
  return mediana(pasos);
}
const enEspera: string[] = [];
const ponerEnEspera = () => {
  const id = generarId();
  enEspera.push(id);
  return guardarTicketEspera(adaptador, {
    id,
    negocioId: NEGOCIO,
    usuarioId: DUENO,
    contenido: { renglones: [{ articuloId: datos.catalogo.productos[0]!.id, presentacionId: null, cantidadMilesimas: 1000 }], descuento: null, clienteId: null },
    creadoEn: reloj(),
  });
};
const cancelarEspera = () => resolverTicketEspera(adaptador, NEGOCIO, enEspera.shift()!, reloj());
const depsClientes = { ...dependenciasClientes(adaptador), generarId };
const clienteNuevo = (i: number) =>
  crearCliente({ ...accion, datos: { nombre: `Cliente ${i}`, telefono: null, limiteCreditoCentavos: 0, diasCredito: null, listaPreciosId: null } }, depsClientes);
const depsCaja = { ...dependenciasCaja(adaptador), generarId };
async function corte() {
  const sesion = datos.sesion!;
  const resumen = await leerResumenSesion(adaptador, NEGOCIO, sesion.id);
  await hacerCorte({ ...accion, contadoCentavos: resumen?.esperadoCentavos ?? 0 }, depsCaja);
}
const apertura = () => abrirCaja({ ...accion, fondoInicialCentavos: 0 }, depsCaja);

// La vuelta más corta al host, y la búsqueda de un código en la tabla tal como la haría una consulta.
const consultaSola = () => adaptador.consultar('SELECT 1 AS uno', []);
const consultaCodigo = () => adaptador.consultar('SELECT id FROM articulo WHERE negocio_id = ? AND codigo = ?', [NEGOCIO, codigos[0]!]);
const consultaBusqueda = () =>
  adaptador.consultar("SELECT id, nombre FROM articulo WHERE negocio_id = ? AND nombre LIKE '%arroz%' ORDER BY nombre COLLATE NOCASE LIMIT 60", [NEGOCIO]);

const base = await medir(50, consultaSola);
const baseCodigo = await medir(20, consultaCodigo);
const baseBusqueda = await medir(50, consultaBusqueda);
const m = {
  teclaAMosaicos: await medir(50, teclaAMosaicos),
  codigoARenglon: await medir(200, codigoARenglon),
  cobrarConRecargaParcial: await medir(20, () => cobrar(true)),
  cobrarConRecargaCompleta: await medir(5, () => cobrar(false)),
  trasPonerEnEspera: await medirPaso(10, ponerEnEspera, { tipo: 'espera' }),
  trasCancelarEspera: await medirPaso(10, cancelarEspera, { tipo: 'espera' }),
  trasClienteNuevo: await medirPaso(10, clienteNuevo, { tipo: 'cliente' }),
  trasCorteYApertura: await medirPaso(10, (i) => (i % 2 === 0 ? corte() : apertura()), { tipo: 'caja' }),
  cargaCompleta: await medir(5, () => cargarDatosTerminal(adaptador, NEGOCIO)),
  lecturaCatalogo: await medir(5, () => listarCatalogo(adaptador, NEGOCIO)),
};
const recarga = mediana(recargas);
const fila = (nombre: string, ms: number, contra: number) => `${nombre.padEnd(28)} ${ms.toFixed(3).padStart(10)} ms  ×${(ms / contra).toFixed(1)}`;
console.log(
  [
    `Terminal con ${CUANTOS} productos (medianas; × = veces la consulta sola al host)`,
    fila('consulta sola (SELECT 1)', base, base),
    fila('consulta por código', baseCodigo, base),
    fila('consulta LIKE de 60', baseBusqueda, base),
    fila('tecla → mosaicos', m.teclaAMosaicos, base),
    fila('código → renglón', m.codigoARenglon, base),
    fila('Cobrar → Venta guardada', m.cobrarConRecargaParcial, base),
    fila('  con la carga completa', m.cobrarConRecargaCompleta, base),
    fila('carga completa sola', m.cargaCompleta, base),
    fila('lectura del catálogo', m.lecturaCatalogo, base),
    `${'recarga tras la venta'.padEnd(28)} ${recarga.toFixed(3).padStart(10)} ms  ×${(recarga / m.lecturaCatalogo).toFixed(3)} la lectura del catálogo`,
    ...(
      [
        ['tras poner en espera', m.trasPonerEnEspera],
        ['tras cancelar en espera', m.trasCancelarEspera],
        ['tras un cliente nuevo', m.trasClienteNuevo],
        ['tras el corte o la apertura', m.trasCorteYApertura],
      ] as const
    ).map(([nombre, ms]) => `${('recarga ' + nombre).padEnd(36)} ${ms.toFixed(3).padStart(10)} ms  ×${(ms / m.lecturaCatalogo).toFixed(3)} la lectura del catálogo (antes: la carga completa, ×${(m.cargaCompleta / m.lecturaCatalogo).toFixed(2)})`),
  ].join('\n'),
);

describe(`terminal con ${CUANTOS} productos`, () => {
  afterAll(async () => {
    await host.cerrar();
  });
  bench('tecla en la búsqueda hasta los mosaicos', () => {
    teclaAMosaicos();
  });
  bench('código escaneado hasta el renglón', () => {
    codigoARenglon();
  });
  bench('consulta sola al host', async () => {
    await consultaSola();
  });
});
