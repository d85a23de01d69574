import { describe, expect, it } from 'vitest';
import { ErrorDominio } from '../../../nucleo';
import {
  calcularCuenta,
  calcularDescuento,
  calcularImporteRenglon,
  calcularIvaIncluido,
  importeNetoRenglon,
  multiplicarSeguro,
  redondearEfectivoAbajo,
  redondearEfectivoArriba,
} from '../../../nucleo';
import { calcularCobros } from './cobros';

const MAX = Number.MAX_SAFE_INTEGER;

function errorDe(fn: () => unknown): ErrorDominio {
  try {
    fn();
  } catch (e) {
    if (e instanceof ErrorDominio) return e;
    throw e;
  }
  throw new Error('no lanzó');
}

describe('importe de un renglón', () => {
  it.each([
    [3000, 999, 2997],
    [250, 8990, 2248],
    [1500, 3200, 4800],
    [1, 1, 1],
    [1000, 0, 0],
    [999, 1, 1],
    [1001, 1000, 1001],
  ])('%i milésimas a %i centavos dan %i', (cantidad, precio, importe) => {
    expect(calcularImporteRenglon(cantidad, precio)).toBe(importe);
  });

  it('redondea arriba también cerca del límite seguro', () => {
    // 9007199254740991 / 1000 = 9007199254740.991: el resto exige sumar uno.
    expect(calcularImporteRenglon(MAX, 1)).toBe(9007199254741);
    expect(calcularImporteRenglon(1, MAX)).toBe(9007199254741);
  });

  it('una rebaja igual al importe deja el renglón en cero; más no se acepta', () => {
    expect(importeNetoRenglon({ cantidadMilesimas: 3000, precioUnitarioCentavos: 1500, rebajaCentavos: 4500 })).toBe(0);
    expect(errorDe(() => importeNetoRenglon({ cantidadMilesimas: 3000, precioUnitarioCentavos: 1500, rebajaCentavos: 4501 })).codigo).toBe(
      'rebaja_invalida',
    );
  });
});

describe('redondeo del efectivo y productos', () => {
  it.each([
    [0, 0, 0],
    [1, 50, 0],
    [49, 50, 0],
    [50, 50, 50],
    [1030, 1050, 1000],
    [1075, 1100, 1050],
  ])('%i sube a %i y baja a %i', (centavos, arriba, abajo) => {
    expect(redondearEfectivoArriba(centavos)).toBe(arriba);
    expect(redondearEfectivoAbajo(centavos)).toBe(abajo);
  });

  it('un redondeo que se sale del rango seguro se rechaza', () => {
    expect(errorDe(() => redondearEfectivoArriba(MAX)).codigo).toBe('importe_fuera_de_rango');
    expect(redondearEfectivoAbajo(MAX)).toBe(MAX - 41);
  });

  it('multiplicarSeguro da el producto exacto o rechaza', () => {
    expect(multiplicarSeguro(94906265, 94906265)).toBe(9007199136250225);
    expect(Object.is(multiplicarSeguro(0, -5), 0)).toBe(true);
    expect(errorDe(() => multiplicarSeguro(94906266, 94906266)).message).toBe('El importe es demasiado grande');
    expect(errorDe(() => multiplicarSeguro(1.5, 2)).codigo).toBe('importe_fuera_de_rango');
  });
});

describe('IVA contenido', () => {
  it.each([
    [11600, 1600, 1600],
    [1, 1600, 0],
    // 7 × 1600 / 11600 = 0.97: a la mitad hacia arriba da 1.
    [7, 1600, 1],
    [11600, 0, 0],
    // 29 × 1600 / 11600 = 4 justo; 5450 × 800 / 10800 = 403.7.
    [29, 1600, 4],
    [5450, 800, 404],
    [0, 1600, 0],
  ])('%i a %i puntos base contiene %i', (importe, tasa, iva) => {
    expect(calcularIvaIncluido(importe, tasa)).toBe(iva);
  });

  it('la mitad exacta sube', () => {
    // 2 × 10000 / 20000 = 1: tasa del 100 %; 1 × 10000 / 20000 = 0.5 sube a 1.
    expect(calcularIvaIncluido(1, 10000)).toBe(1);
    expect(calcularIvaIncluido(3, 10000)).toBe(2);
  });
});

describe('descuento del ticket', () => {
  it.each([
    [1999, { tipo: 'porcentaje', puntosBase: 1000 } as const, 199],
    [100, { tipo: 'porcentaje', puntosBase: 100 } as const, 1],
    [100, { tipo: 'monto', centavos: 99 } as const, 99],
    [100, { tipo: 'porcentaje', puntosBase: 9999 } as const, 99],
  ])('de %i con %o son %i', (subtotal, descuento, centavos) => {
    expect(calcularDescuento(subtotal, descuento)).toBe(centavos);
  });

  it('sin descuento es cero', () => {
    expect(calcularDescuento(500, null)).toBe(0);
    expect(calcularDescuento(500, undefined)).toBe(0);
  });

  it.each([
    ['un monto igual al subtotal', 1000, { tipo: 'monto', centavos: 1000 }],
    ['un monto de cero', 1000, { tipo: 'monto', centavos: 0 }],
    ['un monto con fracción', 1000, { tipo: 'monto', centavos: 10.5 }],
    ['1 % de 99, que da cero', 99, { tipo: 'porcentaje', puntosBase: 100 }],
    ['el 100 %', 1000, { tipo: 'porcentaje', puntosBase: 10000 }],
    ['un porcentaje negativo', 1000, { tipo: 'porcentaje', puntosBase: -100 }],
    ['un tipo que no existe', 1000, { tipo: 'regalo', centavos: 1 }],
    ['cualquier descuento sobre un subtotal de cero', 0, { tipo: 'monto', centavos: 1 }],
  ])('rechaza %s', (_nombre, subtotal, descuento) => {
    const error = errorDe(() => calcularDescuento(subtotal, descuento as never));
    expect([error.codigo, error.message]).toEqual(['descuento_invalido', 'Descuento inválido']);
  });

  it('el reparto es exacto aunque el producto intermedio pase de 2^53', () => {
    // 10 millones de pesos con 10 %: acumulado × descuento llega a 10^17.
    const cuenta = calcularCuenta(
      [
        { cantidadMilesimas: 1000, precioUnitarioCentavos: 333_333_333 },
        { cantidadMilesimas: 1000, precioUnitarioCentavos: 333_333_333 },
        { cantidadMilesimas: 1000, precioUnitarioCentavos: 333_333_334 },
      ],
      { tipo: 'porcentaje', puntosBase: 1000 },
    );
    expect(cuenta.descuentoCentavos).toBe(100_000_000);
    // floor(333333333 × 10^8 / 10^9) = 33333333.3 → 33333333; floor(666666666 × 10^8 / 10^9) = 66666666.6 → 66666666.
    expect(cuenta.renglones.map((r) => r.descuentoCentavos)).toEqual([33_333_333, 33_333_333, 33_333_334]);
  });
});

describe('cada error con su código y su texto técnico', () => {
  const renglon = { cantidadMilesimas: 1000, precioUnitarioCentavos: 100 };
  it.each([
    ['cantidad cero', () => calcularImporteRenglon(0, 100), 'cantidad_invalida', 'Cantidad inválida: 0'],
    ['cantidad con fracción', () => calcularImporteRenglon(1.5, 100), 'cantidad_invalida', 'Cantidad inválida: 1.5'],
    ['precio negativo', () => calcularImporteRenglon(1000, -1), 'precio_invalido', 'Precio inválido: -1'],
    ['precio que no es número', () => calcularImporteRenglon(1000, '5' as never), 'precio_invalido', 'Precio inválido: 5'],
    [
      'renglón demasiado grande',
      () => calcularImporteRenglon(10_000_000, 1_000_000_000),
      'importe_fuera_de_rango',
      'El importe del renglón es demasiado grande',
    ],
    [
      'subtotal demasiado grande',
      // Cada renglón da 9007199254741: mil ya pasan del límite.
      () => calcularCuenta(Array.from({ length: 1000 }, () => ({ cantidadMilesimas: 1, precioUnitarioCentavos: MAX }))),
      'importe_fuera_de_rango',
      'El total de la venta es demasiado grande',
    ],
    [
      'porcentaje sobre un subtotal enorme',
      () => calcularDescuento(MAX - 1, { tipo: 'porcentaje', puntosBase: 5000 }),
      'importe_fuera_de_rango',
      'El importe es demasiado grande',
    ],
    ['IVA de un importe enorme', () => calcularIvaIncluido(MAX, 1600), 'importe_fuera_de_rango', 'El importe es demasiado grande'],
    ['redondeo de un monto negativo', () => redondearEfectivoArriba(-50), 'monto_invalido', 'Monto inválido: -50'],
    ['rebaja negativa', () => importeNetoRenglon({ ...renglon, rebajaCentavos: -1 }), 'rebaja_invalida', 'Rebaja inválida: -1'],
    ['tasa de IVA fuera de 0 a 100 %', () => calcularIvaIncluido(100, 10001), 'iva_invalido', 'Tasa de IVA inválida: 10001'],
    [
      'recibido en cero',
      () => calcularCobros(1000, [{ metodoPago: 'efectivo', recibidoCentavos: 0 }]),
      'monto_invalido',
      'Monto recibido inválido: 0',
    ],
    [
      'método repetido',
      () =>
        calcularCobros(1000, [
          { metodoPago: 'transferencia', recibidoCentavos: 100 },
          { metodoPago: 'transferencia', recibidoCentavos: 100 },
        ]),
      'metodo_pago_repetido',
      'Método de pago repetido: transferencia',
    ],
    [
      'transferencia de 1031 para 1030',
      () => calcularCobros(1030, [{ metodoPago: 'transferencia', recibidoCentavos: 1031 }]),
      'transferencia_excede_total',
      'Los pagos que no son en efectivo superan el total; el cambio solo puede salir del efectivo',
    ],
    [
      '1040 en efectivo para 1030',
      () => calcularCobros(1030, [{ metodoPago: 'efectivo', recibidoCentavos: 1040 }]),
      'cobro_insuficiente',
      'Faltan 10 centavos',
    ],
    [
      'efectivo cuando el fiado ya cubre',
      () =>
        calcularCobros(500, [
          { metodoPago: 'fiado', recibidoCentavos: 500 },
          { metodoPago: 'efectivo', recibidoCentavos: 100 },
        ]),
      'efectivo_sobrante',
      'Se recibió efectivo aunque los otros pagos ya cubrían el total',
    ],
  ])('%s', (_nombre, fn, codigo, mensaje) => {
    const error = errorDe(fn);
    expect(error.codigo).toBe(codigo);
    expect(error.message).toBe(mensaje);
  });
});

describe('orden de las revisiones del cobro', () => {
  it.each([
    [
      'el recibido de cada pago se revisa en su turno, antes de ver si se repite',
      [
        { metodoPago: 'efectivo', recibidoCentavos: 100 },
        { metodoPago: 'efectivo', recibidoCentavos: -5 },
      ],
      'monto_invalido',
    ],
    [
      'un repetido antes de un recibido inválido',
      [
        { metodoPago: 'fiado', recibidoCentavos: 100 },
        { metodoPago: 'fiado', recibidoCentavos: 100 },
        { metodoPago: 'efectivo', recibidoCentavos: 0 },
      ],
      'metodo_pago_repetido',
    ],
    [
      'lo que no es efectivo se pasa del total antes de faltar efectivo',
      [
        { metodoPago: 'transferencia', recibidoCentavos: 800 },
        { metodoPago: 'fiado', recibidoCentavos: 300 },
      ],
      'transferencia_excede_total',
    ],
    ['sin ningún pago falta todo, redondeado', [], 'cobro_insuficiente'],
  ] as const)('%s', (_nombre, pagos, codigo) => {
    expect(errorDe(() => calcularCobros(1000, pagos)).codigo).toBe(codigo);
  });

  it('sin pagos, lo que falta es el efectivo redondeado', () => {
    expect(errorDe(() => calcularCobros(1030, [])).message).toBe('Faltan 1050 centavos');
  });

  it('un método que no existe es una falla de programación, no un error de negocio', () => {
    expect(() => calcularCobros(1000, [{ metodoPago: 'tarjeta' as never, recibidoCentavos: 1000 }])).toThrow(
      'Método de pago desconocido: tarjeta',
    );
  });
});
