import { describe, expect, it } from 'vitest';
import { ErrorDominio } from '../../nucleo';
import { calcularDevolucion, validarMontoManual, type RenglonPedido } from './reglas';
import type { DetalleParaCambio, FormaDevolucion, VentaParaCambio } from './tipos';

const renglon = (id: string, cantidadMilesimas: number, importeCentavos: number, extra: Partial<DetalleParaCambio> = {}): DetalleParaCambio => ({
  id,
  articuloId: 'a-' + id,
  cantidadMilesimas,
  importeCentavos,
  descuentoCentavos: 0,
  devueltaMilesimas: 0,
  factorMilesimas: null,
  ...extra,
});

const venta = (detalles: DetalleParaCambio[], extra: Partial<VentaParaCambio> = {}): VentaParaCambio => {
  const total = detalles.reduce((s, d) => s + d.importeCentavos - d.descuentoCentavos, 0);
  return {
    id: 'v',
    folio: 1,
    totalCentavos: total,
    anuladoEn: null,
    clienteId: null,
    efectivoCentavos: total,
    fiadoCentavos: 0,
    pagadoCentavos: total,
    devueltoCentavos: 0,
    devueltoCuentaCentavos: 0,
    detalles,
    ...extra,
  };
};

/** Aplica devoluciones una tras otra, como si cada una se hubiera guardado. */
function sucesivas(inicial: VentaParaCambio, forma: FormaDevolucion, pasos: RenglonPedido[][]): number[] {
  let v = inicial;
  return pasos.map((pedido) => {
    const { montoCentavos } = calcularDevolucion(v, pedido, forma);
    v = {
      ...v,
      devueltoCentavos: v.devueltoCentavos + montoCentavos,
      detalles: v.detalles.map((d) => {
        const p = pedido.find((x) => x.detalleId === d.id);
        return p ? { ...d, devueltaMilesimas: d.devueltaMilesimas + p.cantidadMilesimas } : d;
      }),
    };
    return montoCentavos;
  });
}

function codigo(f: () => unknown): string {
  try {
    f();
    return 'ok';
  } catch (e) {
    if (e instanceof ErrorDominio) return e.codigo;
    throw e;
  }
}

// Venta de 99.20 cobrada en efectivo como 99.50.
const redondeada = venta([renglon('r1', 1000, 3320), renglon('r2', 1000, 6600)], { efectivoCentavos: 9950, pagadoCentavos: 9950 });
const tresPiezas = venta([renglon('p', 3000, 1000)], { efectivoCentavos: 1000, pagadoCentavos: 1000 });
const pieza = (cantidadMilesimas = 1000) => [{ detalleId: 'p', cantidadMilesimas }];

describe('venta con parte fiada', () => {
  // 100.00 en renglones de 30.00 y 70.00: 50.00 en efectivo y 50.00 a cuenta.
  const mitad = venta([renglon('a', 1000, 3000), renglon('b', 1000, 7000)], { efectivoCentavos: 5000, fiadoCentavos: 5000, clienteId: 'c' });
  const devuelta = (v: VentaParaCambio, id: string, dinero: number, cuenta: number): VentaParaCambio => ({
    ...v,
    devueltoCentavos: v.devueltoCentavos + dinero + cuenta,
    devueltoCuentaCentavos: v.devueltoCuentaCentavos + cuenta,
    detalles: v.detalles.map((d) => (d.id === id ? { ...d, devueltaMilesimas: d.cantidadMilesimas } : d)),
  });
  const de = (id: string) => [{ detalleId: id, cantidadMilesimas: 1000 }];
  const parte = (v: VentaParaCambio, id: string, forma: FormaDevolucion) => {
    const r = calcularDevolucion(v, de(id), forma);
    return [r.montoCentavos, r.cuentaCentavos];
  };

  it.each<[FormaDevolucion, string, string, number[], number[]]>([
    ['efectivo', 'a', 'b', [3000, 0], [2000, 5000]],
    ['efectivo', 'b', 'a', [5000, 2000], [0, 3000]],
    ['transferencia', 'b', 'a', [5000, 2000], [0, 3000]],
  ])('%s: %s y luego %s', (forma, primero, segundo, esperadoPrimero, esperadoSegundo) => {
    const [dinero, cuenta] = parte(mitad, primero, forma);
    expect([dinero, cuenta]).toEqual(esperadoPrimero);
    expect(parte(devuelta(mitad, primero, dinero!, cuenta!), segundo, forma)).toEqual(esperadoSegundo);
  });

  it('entera de una vez regresa lo pagado y baja lo fiado; a mano no pasa del dinero', () => {
    expect(calcularDevolucion(mitad, [...de('a'), ...de('b')], 'efectivo')).toMatchObject({ montoCentavos: 5000, cuentaCentavos: 5000 });
    expect(codigo(() => validarMontoManual(mitad, 'efectivo', 5050))).toBe('devolucion_excede_pagado');
    expect(validarMontoManual(mitad, 'fiado', 10000)).toBe(10000);
  });
});

describe('importe de devoluciones sucesivas', () => {
  it.each<[string, VentaParaCambio, FormaDevolucion, RenglonPedido[][], number[]]>([
    ['efectivo, un renglón y luego el otro', redondeada, 'efectivo', [[{ detalleId: 'r1', cantidadMilesimas: 1000 }], [{ detalleId: 'r2', cantidadMilesimas: 1000 }]], [3350, 6600]],
    ['efectivo, todo de una vez', redondeada, 'efectivo', [[{ detalleId: 'r1', cantidadMilesimas: 1000 }, { detalleId: 'r2', cantidadMilesimas: 1000 }]], [9950]],
    ['efectivo, el segundo renglón primero', redondeada, 'efectivo', [[{ detalleId: 'r2', cantidadMilesimas: 1000 }], [{ detalleId: 'r1', cantidadMilesimas: 1000 }]], [6600, 3350]],
    ['transferencia, todo: lo pagado con su redondeo', redondeada, 'transferencia', [[{ detalleId: 'r1', cantidadMilesimas: 1000 }], [{ detalleId: 'r2', cantidadMilesimas: 1000 }]], [3320, 6600]],
    ['tres piezas por transferencia, una a una', tresPiezas, 'transferencia', [pieza(), pieza(), pieza()], [333, 333, 334]],
    ['tres piezas en efectivo, una a una', tresPiezas, 'efectivo', [pieza(), pieza(), pieza()], [350, 350, 300]],
    ['tres piezas en efectivo, dos y luego una', tresPiezas, 'efectivo', [pieza(2000), pieza()], [700, 300]],
  ])('%s', (_nombre, v, forma, pasos, esperados) => {
    expect(sucesivas(v, forma, pasos)).toEqual(esperados);
  });

  it('reparte el descuento del renglón y nunca pasa de lo pagado', () => {
    // 3 piezas de 10.00 con 1.00 de descuento: se pagaron 9.00 (sin redondeo).
    const v = venta([renglon('p', 3000, 1000, { descuentoCentavos: 100 })], { efectivoCentavos: 900, pagadoCentavos: 900 });
    expect(sucesivas(v, 'transferencia', [pieza(), pieza(), pieza()])).toEqual([300, 300, 300]);
    // En efectivo: 3.00, 3.00 y 3.00 caen justos en monedas de 50.
    expect(sucesivas(v, 'efectivo', [pieza(), pieza(), pieza()])).toEqual([300, 300, 300]);
    // Con 0.10 de descuento se pagaron 9.90: el tope en efectivo es 9.50.
    const w = venta([renglon('p', 3000, 1000, { descuentoCentavos: 10 })], { efectivoCentavos: 990, pagadoCentavos: 990 });
    const pasos = sucesivas(w, 'efectivo', [pieza(), pieza(), pieza()]);
    expect(pasos).toEqual([350, 350, 250]);
    expect(pasos.reduce((s, x) => s + x, 0)).toBeLessThanOrEqual(990);
  });

  it('pago mixto: el efectivo puede regresar más que la parte en efectivo si lo pagado lo cubre', () => {
    const v = venta([renglon('a', 1000, 7000), renglon('b', 1000, 3000)], { efectivoCentavos: 4000, pagadoCentavos: 10000 });
    expect(calcularDevolucion(v, [{ detalleId: 'a', cantidadMilesimas: 1000 }], 'efectivo').montoCentavos).toBe(7000);
  });

  it('por transferencia no se regresa más de lo que aún se debe', () => {
    const v = venta([renglon('a', 1000, 2500), renglon('b', 1000, 7500)], { devueltoCentavos: 9000 });
    expect(calcularDevolucion(v, [{ detalleId: 'a', cantidadMilesimas: 1000 }], 'transferencia').montoCentavos).toBe(1000);
  });

  it('da el importe de cada renglón en sus partes', () => {
    const r = calcularDevolucion(redondeada, [{ detalleId: 'r2', cantidadMilesimas: 1000 }, { detalleId: 'r1', cantidadMilesimas: 1000 }], 'efectivo');
    expect(r.partes.map((p) => [p.detalle.id, p.montoCentavos])).toEqual([['r2', 6600], ['r1', 3320]]);
  });
});

describe('rechazos al calcular una devolución', () => {
  const paquete = venta([renglon('c', 24000, 40000, { factorMilesimas: 12000 })]);
  const gratis = venta([renglon('g', 1000, 500, { descuentoCentavos: 500 }), renglon('h', 1000, 1000)]);
  const sinEfectivo = venta([renglon('t', 1000, 1000)], { efectivoCentavos: 0 });
  const uno = (detalleId: string, cantidadMilesimas = 1000) => [{ detalleId, cantidadMilesimas }];

  it.each<[string, VentaParaCambio, RenglonPedido[], FormaDevolucion, string]>([
    ['sin renglones', redondeada, [], 'efectivo', 'devolucion_vacia'],
    ['efectivo de una venta sin efectivo', sinEfectivo, uno('t'), 'efectivo', 'devolucion_sin_efectivo'],
    ['a cuenta de una venta sin fiado', redondeada, uno('r1'), 'fiado', 'devolucion_sin_fiado'],
    ['un renglón ajeno', redondeada, uno('otro'), 'efectivo', 'devolucion_invalida'],
    ['un renglón repetido', redondeada, [...uno('r1', 500), ...uno('r1', 500)], 'efectivo', 'devolucion_invalida'],
    ['más de lo vendido', redondeada, uno('r1', 1001), 'efectivo', 'devolucion_excede'],
    ['cantidad cero', redondeada, uno('r1', 0), 'efectivo', 'devolucion_excede'],
    ['cantidad con fracción', redondeada, uno('r1', 0.5), 'efectivo', 'devolucion_excede'],
    ['más de lo que queda', venta([renglon('q', 2000, 2000, { devueltaMilesimas: 1500 })]), uno('q'), 'transferencia', 'devolucion_excede'],
    ['medio paquete', paquete, uno('c', 6000), 'efectivo', 'devolucion_por_paquete'],
    ['un paquete entero', paquete, uno('c', 12000), 'efectivo', 'ok'],
    ['un renglón regalado', gratis, uno('g'), 'transferencia', 'devolucion_sin_importe'],
    ['un prorrateo que se desborda', venta([renglon('x', 9_000_000_000, 2_000_000_000)]), uno('x', 8_000_000_000), 'transferencia', 'importe_fuera_de_rango'],
    ['nada por regresar', venta([renglon('y', 2000, 2000)], { devueltoCentavos: 2000 }), uno('y'), 'transferencia', 'devolucion_sin_importe'],
  ])('%s', (_nombre, v, renglones, forma, esperado) => {
    expect(codigo(() => calcularDevolucion(v, renglones, forma))).toBe(esperado);
  });
});

describe('monto escrito a mano', () => {
  const v = venta([renglon('a', 1000, 9920)], { efectivoCentavos: 9950, pagadoCentavos: 9950, devueltoCentavos: 950 });
  it.each<[unknown, FormaDevolucion, string]>([
    [9000, 'efectivo', 'ok'],
    [9001, 'transferencia', 'devolucion_excede_pagado'],
    [8950, 'efectivo', 'ok'],
    [3333, 'efectivo', 'devolucion_centavos_efectivo'],
    [3333, 'transferencia', 'ok'],
    [0, 'transferencia', 'monto_invalido'],
    [-50, 'efectivo', 'monto_invalido'],
    [12.5, 'transferencia', 'monto_invalido'],
    ['100', 'transferencia', 'monto_invalido'],
  ])('%s por %s: %s', (monto, forma, esperado) => {
    expect(codigo(() => validarMontoManual(v, forma, monto))).toBe(esperado);
  });
});
