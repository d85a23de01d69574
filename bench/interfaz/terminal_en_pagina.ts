// Se empaqueta junto con la preparación de la terminal en la página y corre dentro de la vista
// web: reparte una tecla de la búsqueda entre la búsqueda sola, el dibujo de React, el
// maquetado y el pintado, y mide la recarga de la terminal después de una venta contra una
// lectura del catálogo, todo por el canal de la página.
// Primero el contador de guion, para que envuelva el planificador de React al cargarse.
import { guion } from './guion_en_pagina';
import '../../interfaz/pruebas/e2e/apoyo/terminalEnPagina';
import { listarCatalogo } from '../../interfaz/src/modulos/inventario';
import { dependenciasVenta, registrarVenta } from '../../interfaz/src/modulos/ventas';
import { aRenglonesVenta, agregarAlCarrito, buscarMosaicos, buscarPorCodigo, cargarDatosTerminal, maxProductosMostrados, recargarTerminal } from '../../interfaz/src/modulos/ventas/terminal';
import { crearGeneradorId } from '../../interfaz/src/nucleo';
import { abrirBaseDatos } from '../../interfaz/src/plataforma/baseDatos';
import { DISPOSITIVO, DUENO, NEGOCIO } from '../../interfaz/pruebas/ayudantes/escenarios/ids';

const textos = ['a', 'ar', 'arr', 'arro', 'arroz', 'arroz m', 'arroz ma', 'arroz marca 4'];

function mediana(m: number[]): number {
  const o = [...m].sort((a, b) => a - b);
  return o[Math.floor(o.length / 2)] ?? 0;
}

async function hastaQue(condicion: () => boolean): Promise<void> {
  for (let i = 0; i < 20000 && !condicion(); i++) await new Promise((r) => setTimeout(r, 0));
}

const cuadro = () => new Promise<void>((r) => requestAnimationFrame(() => r()));

function escribirEn(campo: HTMLInputElement, valor: string): void {
  const poner = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set;
  poner?.call(campo, valor);
  campo.dispatchEvent(new Event('input', { bubbles: true }));
}

/** El reloj de la página cuenta en milisegundos enteros: lo corto se mide en tandas. */
async function enTandas(veces: number, f: () => unknown): Promise<number> {
  const m: number[] = [];
  for (let i = 0; i < 7; i++) {
    const t = performance.now();
    for (let k = 0; k < veces; k++) await f();
    m.push((performance.now() - t) / veces);
  }
  return mediana(m);
}

async function medirDetalle(): Promise<Record<string, number>> {
  const adaptador = await abrirBaseDatos('quelma.db');
  // La búsqueda sola, sobre el mismo catálogo y con la misma secuencia de teclas.
  const datos = await cargarDatosTerminal(adaptador, NEGOCIO);
  let k = 0;
  const busqueda = await enTandas(40, () => buscarMosaicos(datos.catalogo, textos[k++ % textos.length]!, null, maxProductosMostrados));

  // Una tecla en la pantalla montada: hasta que vuelve el evento (el dibujo urgente), hasta los
  // mosaicos puestos, hasta el maquetado forzado y hasta el cuadro siguiente ya pintado. El
  // guion es el evento más las tareas del planificador de React hasta los mosaicos puestos: lo
  // que corre en la página por la tecla, sin lo que la vista pinta en medio.
  const caja = document.querySelector<HTMLInputElement>('input[aria-label="Escanea el código o escribe el nombre"]')!;
  const rejilla = () => document.querySelector<HTMLElement>('.terminal-mosaicos');
  const enGuion: number[] = [];
  const urgente: number[] = [];
  const mosaicos: number[] = [];
  const maquetado: number[] = [];
  const pintado: number[] = [];
  for (let i = 0; i < 32; i++) {
    const texto = textos[i % textos.length]!;
    // Justo después de pintar un cuadro: si la tecla cabe antes del siguiente, nada se pinta en medio.
    await cuadro();
    await new Promise((r) => setTimeout(r, 0));
    let t2 = 0;
    const puestos = new Promise<void>((listo) => {
      const observador = new MutationObserver(() => {
        if (rejilla()?.dataset.busqueda !== texto) return;
        t2 = performance.now();
        observador.disconnect();
        listo();
      });
      observador.observe(rejilla()!, { attributes: true, attributeFilter: ['data-busqueda'] });
    });
    const t0 = performance.now();
    const antes = guion.ms;
    escribirEn(caja, texto);
    const t1 = performance.now();
    await puestos;
    enGuion.push(t1 - t0 + guion.ms - antes);
    void document.body.offsetHeight;
    const t3 = performance.now();
    await cuadro();
    await cuadro();
    const t4 = performance.now();
    urgente.push(t1 - t0);
    mosaicos.push(t2 - t0);
    maquetado.push(t3 - t0);
    pintado.push(t4 - t0);
  }
  escribirEn(caja, '');
  await hastaQue(() => rejilla()?.dataset.busqueda === '');
  // Lo que tardan dos cuadros sin ningún cambio: el piso del pintado en esta vista.
  const vacios: number[] = [];
  for (let i = 0; i < 16; i++) {
    await cuadro();
    const t = performance.now();
    await cuadro();
    await cuadro();
    vacios.push(performance.now() - t);
  }

  // La recarga tras una venta contra una lectura del catálogo y contra la carga completa.
  const lectura = await enTandas(1, () => listarCatalogo(adaptador, NEGOCIO));
  const carga = await enTandas(1, () => cargarDatosTerminal(adaptador, NEGOCIO));
  const generarId = crearGeneradorId();
  const deps = { ...dependenciasVenta(adaptador), generarId };
  const accion = { negocioId: NEGOCIO, actorId: DUENO, dispositivoId: DISPOSITIVO };
  let d = datos;
  const venta: number[] = [];
  const recarga: number[] = [];
  for (let i = 0; i < 9; i++) {
    const e = buscarPorCodigo(d.catalogo, `76${String((i * 7919) % 1000).padStart(11, '0')}`)!;
    const carrito = agregarAlCarrito([], e.producto.id, null, 1000);
    const t0 = performance.now();
    await registrarVenta({ ...accion, renglones: aRenglonesVenta(carrito), pagos: [{ metodoPago: 'efectivo', recibidoCentavos: 10_000_00 }] }, deps);
    const t1 = performance.now();
    d = await recargarTerminal(adaptador, NEGOCIO, d, { tipo: 'venta', vendidos: [e.producto.id], conCliente: false });
    const t2 = performance.now();
    venta.push(t1 - t0);
    recarga.push(t2 - t1);
  }
  return {
    busqueda,
    guion: enGuion.reduce((a, b) => a + b, 0) / enGuion.length,
    guionMediana: mediana(enGuion),
    urgente: mediana(urgente),
    mosaicos: mediana(mosaicos),
    maquetado: mediana(maquetado),
    pintado: mediana(pintado),
    cuadros: mediana(vacios),
    lectura,
    carga,
    venta: mediana(venta),
    recarga: mediana(recarga),
  };
}

function prometer(clave: string, p: Promise<unknown>): void {
  const r = ((window as unknown as Record<string, Record<string, unknown>>).__terminalE2e ??= {});
  r[clave] = undefined;
  p.then(
    (v) => (r[clave] = JSON.stringify({ ok: v ?? null })),
    (e: unknown) => (r[clave] = JSON.stringify({ error: String(e) })),
  );
}

const terminal = (window as unknown as { __terminal: Record<string, unknown> }).__terminal;
terminal.medirDetalle = (clave: string) => prometer(clave, medirDetalle());


