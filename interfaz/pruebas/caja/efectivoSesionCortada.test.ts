// Todo movimiento de efectivo que se escribe desde una pantalla cae con su lote
// entero si otra pantalla cortó la sesión entre las lecturas y el lote, igual
// que la venta y el corte. Contra el host real: la guarda del lote lo tumba.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { abrirCaja, hacerCorte, leerEfectivoEsperado, leerSesionAbierta, registrarMovimientoEfectivo } from '../../src/modulos/caja';
import { registrarAbono } from '../../src/modulos/clientes';
import { dependenciasGastos, leerCategoriasGasto, registrarGasto, sembrarCategoriasGasto } from '../../src/modulos/compras';
import { ErrorDominio, mensajeDeError } from '../../src/nucleo';
import { huellaCaja } from '../ayudantes/escenarios/caja';
import { abrirEscenarioClientes, DUENO, NEGOCIO, type EscenarioClientes } from '../ayudantes/escenarios/clientes';

let e: EscenarioClientes;

beforeAll(async () => {
  e = await abrirEscenarioClientes();
});
afterAll(() => e?.cerrar());

// Otra pantalla corta la sesión abierta con lo que el cajón tiene.
async function cortarEnOtraPantalla(): Promise<void> {
  const sesion = await leerSesionAbierta(e.adaptador, NEGOCIO);
  const contado = await leerEfectivoEsperado(e.adaptador, NEGOCIO, sesion!.id);
  await hacerCorte({ ...e.como(e.cajera2), contadoCentavos: contado }, e.caja);
}

/** Corre `guardar` después del corte de otra pantalla y deja la huella de justo antes del lote. */
function trasCorte<A extends unknown[]>(guardar: (...args: A) => Promise<void>, huella: { antes?: unknown }) {
  return async (...args: A) => {
    await cortarEnOtraPantalla();
    huella.antes = await huellaCaja(e);
    return guardar(...args);
  };
}

type Caso = [string, (huella: { antes?: unknown }) => Promise<unknown>];

const casos: Caso[] = [
  [
    'una entrada a mano',
    (h) =>
      registrarMovimientoEfectivo(
        { ...e.como(e.cajera), tipo: 'entrada', montoCentavos: 5000, motivo: 'Cambio del banco' },
        { ...e.caja, repositorio: { ...e.caja.repositorio, guardarMovimiento: trasCorte(e.caja.repositorio.guardarMovimiento, h) } },
      ),
  ],
  [
    'una salida a mano',
    (h) =>
      registrarMovimientoEfectivo(
        { ...e.como(e.cajera), tipo: 'salida', montoCentavos: 3000, motivo: 'Garrafón de agua' },
        { ...e.caja, repositorio: { ...e.caja.repositorio, guardarMovimiento: trasCorte(e.caja.repositorio.guardarMovimiento, h) } },
      ),
  ],
  [
    'un gasto que sale del cajón',
    async (h) => {
      const d = { ...dependenciasGastos(e.adaptador), reloj: e.relojCaja, generarId: e.deps.generarId };
      await sembrarCategoriasGasto(e.adaptador, { negocioId: NEGOCIO, generarId: d.generarId, ahora: e.relojCaja() });
      const [categoria] = await leerCategoriasGasto(e.adaptador, NEGOCIO);
      return registrarGasto(
        {
          ...e.como(DUENO),
          fecha: '2025-03-03',
          concepto: 'Recibo de luz',
          categoriaId: categoria!.id,
          formaPago: 'efectivo',
          montoCentavos: 4000,
          saleDeCaja: true,
        },
        { ...d, repositorio: { ...d.repositorio, guardarGasto: trasCorte(d.repositorio.guardarGasto, h) } },
      );
    },
  ],
  [
    'el abono en efectivo de un cliente',
    async (h) => {
      const cliente = await e.alta();
      await e.apuntar(cliente, 8000, '2025-03-01T12:00:00.000Z');
      const r = e.clientes.repositorio;
      return registrarAbono(
        { ...e.como(e.cajera), clienteId: cliente, montoCentavos: 2000, forma: 'efectivo' },
        { ...e.clientes, repositorio: { ...r, guardarMovimientoFiado: trasCorte(r.guardarMovimientoFiado, h) } },
      );
    },
  ],
];

describe('efectivo sobre una sesión cortada en otra pantalla', () => {
  beforeEach(async () => {
    e.relojCaja.fijar('2025-03-03T15:00:00.000Z');
    if (!(await leerSesionAbierta(e.adaptador, NEGOCIO))) await abrirCaja({ ...e.como(e.cajera), fondoInicialCentavos: 10000 }, e.caja);
  });

  it.each(casos)('%s se rechaza entera con el texto de caja cerrada', async (_nombre, escribir) => {
    const huella: { antes?: unknown } = {};
    const error = await escribir(huella).then(
      () => null,
      (razon: unknown) => razon,
    );
    expect(error).toBeInstanceOf(ErrorDominio);
    expect((error as ErrorDominio).codigo).toBe('caja_cerrada');
    expect(mensajeDeError(error)).toBe('La caja está cerrada. Ábrela primero.');
    // Nada del lote quedó: ni el movimiento, ni su bitácora, ni su cola.
    expect(huella.antes).toBeDefined();
    expect(await huellaCaja(e)).toEqual(huella.antes);
    expect(await leerSesionAbierta(e.adaptador, NEGOCIO)).toBeNull();
  });
});
