import { describe, expect, it } from 'vitest';
import { botonCobro, calcularPagoTerminal } from './pago';

describe('calcularPagoTerminal', () => {
  it.each([
    ['efectivo con "150" sobre $103.30', 10330, null, 15000, null, { a: 10350, r: 20, faltan: 0, cambio: 4650, listo: true }, [['efectivo', 15000]]],
    ['efectivo corto', 10330, null, 10000, null, { a: 10350, r: 20, faltan: 350, cambio: 0, listo: false }, [['efectivo', 10000]]],
    ['mixto: $30 por transferencia deja $73.50 en efectivo', 10330, 3000, null, null, { a: 7350, r: 20, faltan: 7350, cambio: 0, listo: false }, [['transferencia', 3000]]],
    ['todo por transferencia: listo, sin efectivo', 10000, 10000, null, null, { a: 0, r: 0, faltan: 0, cambio: 0, listo: true }, [['transferencia', 10000]]],
    ['fiado y lo demás en efectivo: fiado primero', 10000, null, 5000, 5000, { a: 5000, r: 0, faltan: 0, cambio: 0, listo: true }, [['fiado', 5000], ['efectivo', 5000]]],
    ['todo al fiado', 10000, null, null, 10000, { a: 0, r: 0, faltan: 0, cambio: 0, listo: true }, [['fiado', 10000]]],
    ['efectivo sobrante con todo cubierto no se cobra', 10000, 10000, 5000, null, { a: 0, r: 0, faltan: 0, cambio: 0, listo: true }, [['transferencia', 10000]]],
    ['transferencia de más: nada listo', 10000, 10001, null, null, { a: 0, r: 0, faltan: 0, cambio: 0, listo: false }, []],
  ] as const)('%s', (_, total, x, g, f, e, pagos) => {
    const r = calcularPagoTerminal(total, x, g, f);
    expect({ a: r.aPagarEfectivoCentavos, r: r.redondeoCentavos, faltan: r.faltanCentavos, cambio: r.cambioCentavos, listo: r.listo }).toEqual(e);
    expect(r.pagos.map((p) => [p.metodoPago, p.recibidoCentavos])).toEqual(pagos);
  });
});

describe('botonCobro', () => {
  const base = { totalCentavos: 10000, transferenciaCentavos: null, fiadoCentavos: null, faltaAutorizacion: false, imprimir: true };
  it.each([
    ['efectivo suficiente', { ...base, forma: 'efectivo', pago: calcularPagoTerminal(10000, null, 10000, null) }, true, 'Cobrar e imprimir ticket'],
    ['sin ticket', { ...base, imprimir: false, forma: 'transferencia', pago: calcularPagoTerminal(10000, 10000, null, null) }, true, 'Cobrar sin ticket'],
    ['todo al fiado apunta', { ...base, forma: 'fiado', fiadoCentavos: 10000, pago: calcularPagoTerminal(10000, null, null, 10000) }, true, 'Apuntar e imprimir ticket'],
    ['fiado y efectivo cobra', { ...base, forma: 'fiado', fiadoCentavos: 5000, pago: calcularPagoTerminal(10000, null, 5000, 5000) }, true, 'Cobrar e imprimir ticket'],
    ['falta autorizar gana a todo', { ...base, faltaAutorizacion: true, forma: 'efectivo', pago: calcularPagoTerminal(10000, null, 0, null) }, false, 'Falta que lo autorice un encargado'],
    ['transferencia de más', { ...base, forma: 'mixto', transferenciaCentavos: 20000, pago: calcularPagoTerminal(10000, 20000, null, null) }, false, 'Revisa la transferencia'],
    ['fiado de más', { ...base, forma: 'fiado', fiadoCentavos: 20000, pago: calcularPagoTerminal(10000, null, null, 20000) }, false, 'Revisa lo que se apunta'],
    ['fiado vacío', { ...base, forma: 'fiado', fiadoCentavos: null, pago: calcularPagoTerminal(10000, null, 10000, null) }, false, 'Revisa lo que se apunta'],
    ['falta dinero', { ...base, forma: 'efectivo', pago: calcularPagoTerminal(10000, null, 5000, null) }, false, 'Falta dinero para cobrar'],
  ] as const)('%s', (_, entrada, listo, texto) => {
    expect(botonCobro(entrada)).toEqual({ listo, texto });
  });
});
