import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { formatearCantidad, interpretarCantidad } from './cantidades';
import {
  esEnteroSeguro,
  formatearPesos,
  interpretarDecimal,
  interpretarPesos,
  interpretarPorcentaje,
  separarMiles,
  textoPesosEdicion,
  textoPorcentaje,
} from './dinero';

const MAX = Number.MAX_SAFE_INTEGER;

describe('esEnteroSeguro', () => {
  it.each<[unknown, boolean]>([
    [0, true],
    [-0, true],
    [MAX, true],
    [-MAX, true],
    [MAX + 1, false],
    [-MAX - 1, false],
    [1.5, false],
    [NaN, false],
    [Infinity, false],
    ['12', false],
    [12n, false],
    [null, false],
  ])('%s: %s', (valor, esperado) => {
    expect(esEnteroSeguro(valor)).toBe(esperado);
  });
});

describe('formateo', () => {
  it.each<[number, string]>([
    [0, '$0.00'],
    [-0, '$0.00'],
    [5, '$0.05'],
    [-1, '-$0.01'],
    [99, '$0.99'],
    [100, '$1.00'],
    [123456, '$1,234.56'],
    [-123456, '-$1,234.56'],
    [100_000_00, '$100,000.00'],
    [1_000_000_00, '$1,000,000.00'],
    [MAX, '$90,071,992,547,409.91'],
    [-MAX, '-$90,071,992,547,409.91'],
  ])('formatearPesos(%s) = %s', (centavos, texto) => {
    expect(formatearPesos(centavos)).toBe(texto);
  });

  it.each<[number, string]>([
    [0, '0'],
    [1, '1'],
    [999, '999'],
    [1000, '1,000'],
    [100000, '100,000'],
    [1234567, '1,234,567'],
  ])('separarMiles(%s) = %s', (valor, texto) => {
    expect(separarMiles(valor)).toBe(texto);
  });

  it.each<[number, string]>([
    [2000, '2'],
    [1500, '1.5'],
    [125, '0.125'],
    [1250, '1.25'],
    [1, '0.001'],
    [-500, '-0.5'],
    [0, '0'],
    [-0, '0'],
    [1234567000, '1234567'],
    [10, '0.01'],
  ])('formatearCantidad(%s) = %s', (milesimas, texto) => {
    expect(formatearCantidad(milesimas)).toBe(texto);
  });

  it.each<[number, string]>([
    [1600, '16'],
    [1250, '12.5'],
    [1205, '12.05'],
    [0, '0'],
    [10000, '100'],
    [1, '0.01'],
    [10, '0.1'],
    [1610, '16.1'],
  ])('textoPorcentaje(%s) = %s', (puntos, texto) => {
    expect(textoPorcentaje(puntos)).toBe(texto);
  });

  it.each<[number, string]>([
    [1250, '12.50'],
    [0, '0.00'],
    [5, '0.05'],
    [123456, '1234.56'],
    [-250, '-2.50'],
  ])('textoPesosEdicion(%s) = %s', (centavos, texto) => {
    expect(textoPesosEdicion(centavos)).toBe(texto);
  });

  it.each<[string, (v: number) => string, unknown, string]>([
    ['formatearPesos', formatearPesos, 1.5, 'Importe no entero: 1.5'],
    ['formatearPesos', formatearPesos, MAX + 1, 'Importe no entero: 9007199254740992'],
    ['formatearPesos', formatearPesos, NaN, 'Importe no entero: NaN'],
    ['formatearPesos', formatearPesos, '100', 'Importe no entero: 100'],
    ['formatearCantidad', formatearCantidad, 0.5, 'Cantidad no entera: 0.5'],
    ['formatearCantidad', formatearCantidad, undefined, 'Cantidad no entera: undefined'],
  ])('%s rechaza %s', (_nombre, formatear, valor, mensaje) => {
    expect(() => formatear(valor as number)).toThrow(new Error(mensaje));
  });
});

describe('interpretarDecimal', () => {
  it.each<[string, number, number | null]>([
    ['12', 2, 1200],
    ['12.', 2, 1200],
    ['.5', 2, 50],
    ['  $1,250.5  ', 2, 125050],
    ['18.50', 2, 1850],
    ['0', 2, 0],
    ['007.05', 2, 705],
    ['4.795', 2, null],
    ['-3', 2, null],
    ['+3', 2, null],
    ['.', 2, null],
    ['', 2, null],
    ['   ', 2, null],
    ['$', 2, null],
    ['1.2.3', 2, null],
    ['1e3', 2, null],
    ['0x10', 2, null],
    ['12,5', 2, 125_00],
    ['1\u00a0250', 2, 125000],
    ['\t16 %', 2, 1600],
    ['١٢', 2, null],
    ['１２', 2, null],
    ['Infinity', 2, null],
    ['NaN', 2, null],
    ['90071992547409.91', 2, MAX],
    ['90071992547409.92', 2, null],
    ['9007199254740991', 0, MAX],
    ['9007199254740992', 0, null],
    ['99999999999999999999999999', 2, null],
    ['12.', 0, 12],
    ['12.5', 0, null],
  ])('%j con %s decimales da %s', (texto, decimales, esperado) => {
    expect(interpretarDecimal(texto, decimales)).toBe(esperado);
  });

  it.each<[string, (t: string) => number | null, string, number | null]>([
    ['pesos', interpretarPesos, '250.50', 25050],
    ['pesos', interpretarPesos, '0.001', null],
    ['cantidad', interpretarCantidad, '1.2505', null],
    ['cantidad', interpretarCantidad, '1.250', 1250],
    ['cantidad', interpretarCantidad, '0', 0],
    ['cantidad', interpretarCantidad, '.125', 125],
    ['porcentaje', interpretarPorcentaje, '16', 1600],
    ['porcentaje', interpretarPorcentaje, '12.5', 1250],
    ['porcentaje', interpretarPorcentaje, '16%', 1600],
    ['porcentaje', interpretarPorcentaje, '12.505', null],
  ])('%s de %j da %s', (_tipo, interpretar, texto, esperado) => {
    expect(interpretar(texto)).toBe(esperado);
  });

  it('lo que se formatea para editar se lee igual, y lo formateado con "$" y comas también', () => {
    fc.assert(
      fc.property(fc.integer({ min: 0, max: MAX }), (centavos) => {
        expect(interpretarPesos(textoPesosEdicion(centavos))).toBe(centavos);
        expect(interpretarPesos(formatearPesos(centavos))).toBe(centavos);
      }),
    );
    fc.assert(
      fc.property(fc.integer({ min: 0, max: MAX }), (milesimas) => {
        expect(interpretarCantidad(formatearCantidad(milesimas))).toBe(milesimas);
      }),
    );
    fc.assert(
      fc.property(fc.integer({ min: 0, max: 1_000_000 }), (puntos) => {
        expect(interpretarPorcentaje(textoPorcentaje(puntos))).toBe(puntos);
      }),
    );
  });
});
