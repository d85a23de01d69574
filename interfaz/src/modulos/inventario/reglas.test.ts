// Reglas puras del catálogo: códigos, empaques, precios por cantidad, costo y ganancia.
import { describe, expect, it } from 'vitest';
import { ErrorDominio } from '../../nucleo';
import { calcularGanancia, costoPorUnidad, describirPreciosCantidad, normalizarCodigo, validarPreciosCantidad, validarPreciosLista, validarPresentacion } from './reglas';
import { type DatosPresentacion, type Escalon } from './tipos';

function resultado(f: () => unknown): unknown {
  try {
    return f();
  } catch (e) {
    if (e instanceof ErrorDominio) return `${e.codigo}: ${e.message}`;
    throw e;
  }
}

describe('normalizarCodigo', () => {
  it.each<[string | null | undefined, unknown]>([
    [null, null],
    [undefined, null],
    ['', null],
    ['    ', null],
    [' 7501055300075 ', '7501055300075'],
    ['A-12 b/~!', 'A-12 b/~!'],
    ['9'.repeat(40), '9'.repeat(40)],
    ['9'.repeat(41), 'codigo_invalido: Código de barras inválido'],
    ['añejo', 'codigo_invalido: Código de barras inválido'],
    ['café', 'codigo_invalido: Código de barras inválido'],
    ['75\t01', 'codigo_invalido: Código de barras inválido'],
  ])('%j', (entrada, esperado) => {
    expect(resultado(() => normalizarCodigo(entrada))).toEqual(esperado);
  });
});

describe('validarPresentacion', () => {
  const caja: DatosPresentacion = { nombre: ' Caja ', factorMilesimas: 12000, codigo: ' 123 ', precioCentavos: 20000, costoCentavos: 15000 };
  const pieza = { permiteFraccion: false };

  it('recorta el nombre y el código y da por omisión que se vende', () => {
    expect(validarPresentacion(caja, pieza)).toEqual({
      nombre: 'Caja',
      factorMilesimas: 12000,
      codigo: '123',
      precioCentavos: 20000,
      costoCentavos: 15000,
      seVende: true,
    });
    expect(validarPresentacion({ nombre: 'Bulto', factorMilesimas: 1, codigo: '  ' }, null)).toMatchObject({
      codigo: null,
      precioCentavos: null,
      costoCentavos: null,
    });
  });

  // Cada caso trae además el error de la regla siguiente: gana la primera.
  it.each<[string, Partial<DatosPresentacion>, { permiteFraccion: boolean } | null, string]>([
    ['nombre vacío', { nombre: '  ', factorMilesimas: 0 }, pieza, 'nombre_invalido: Nombre de presentación inválido'],
    ['nombre de 61', { nombre: 'x'.repeat(61), factorMilesimas: 0 }, pieza, 'nombre_invalido: Nombre de presentación inválido'],
    ['factor 0', { factorMilesimas: 0, precioCentavos: 0 }, pieza, 'factor_invalido: Cantidad inválida: 0'],
    ['factor enorme', { factorMilesimas: 1_000_000_001 }, null, 'factor_invalido: Cantidad inválida: 1000000001'],
    ['factor con decimales', { factorMilesimas: 1.5 }, null, 'factor_invalido: Cantidad inválida: 1.5'],
    ['fracción en piezas', { factorMilesimas: 1500, precioCentavos: 0 }, pieza, 'cantidad_fraccion: Esa unidad solo acepta cantidades enteras'],
    ['precio 0', { precioCentavos: 0, costoCentavos: -1 }, pieza, 'precio_invalido: Precio inválido: 0'],
    ['costo negativo', { costoCentavos: -1, seVende: false }, pieza, 'costo_invalido: Costo inválido: -1'],
    [
      'solo de compra sin costo',
      { costoCentavos: null, seVende: false, codigo: 'ñ' },
      pieza,
      'presentacion_sin_uso: Un empaque que no se vende necesita su costo',
    ],
    ['código no ASCII', { codigo: 'ñ' }, pieza, 'codigo_invalido: Código de barras inválido'],
  ])('%s', (_, cambios, unidad, esperado) => {
    expect(resultado(() => validarPresentacion({ ...caja, ...cambios }, unidad))).toBe(esperado);
  });

  it('la fracción se admite en kilos y sin unidad; solo de compra con costo 0 vale', () => {
    expect(validarPresentacion({ ...caja, factorMilesimas: 1500 }, { permiteFraccion: true }).factorMilesimas).toBe(1500);
    expect(validarPresentacion({ ...caja, factorMilesimas: 1500 }, null).factorMilesimas).toBe(1500);
    expect(validarPresentacion({ ...caja, costoCentavos: 0, seVende: false }, pieza).seVende).toBe(false);
  });
});

describe('validarPreciosCantidad', () => {
  const e = (unidades: number, precio: number): Escalon => ({ desdeMilesimas: unidades * 1000, precioCentavos: precio });

  it('ordena por cantidad y admite precios iguales', () => {
    expect(validarPreciosCantidad([e(12, 950), e(6, 1000)], 1050, false)).toEqual([e(6, 1000), e(12, 950)]);
    expect(validarPreciosCantidad([e(24, 900), e(12, 900)], 1000, false)).toEqual([e(12, 900), e(24, 900)]);
    expect(validarPreciosCantidad([{ desdeMilesimas: 1500, precioCentavos: 900 }], 1000, true)).toHaveLength(1);
    expect(validarPreciosCantidad([], 0, false)).toEqual([]);
  });

  it.each<[string, Escalon[], boolean, string]>([
    ['cuatro escalones', [e(1, 1), e(2, 1), e(3, 1), e(4, 1)], false, 'demasiados_escalones: Son hasta 3 precios por cantidad'],
    ['cantidad 0', [e(0, 2000)], false, 'cantidad_invalida: Cantidad inválida: 0'],
    ['cantidad enorme', [{ desdeMilesimas: 1_000_000_001, precioCentavos: 1 }], true, 'cantidad_invalida: Cantidad inválida: 1000000001'],
    ['1.5 piezas', [{ desdeMilesimas: 1500, precioCentavos: 2000 }], false, 'cantidad_fraccion: Esa unidad solo acepta cantidades enteras'],
    ['precio 0', [e(6, 0)], false, 'precio_invalido: Precio inválido: 0'],
    ['precio con decimales', [e(6, 9.5)], false, 'precio_invalido: Precio inválido: 9.5'],
    ['al precio normal', [e(6, 1050)], false, 'escalon_no_rebaja: El precio por cantidad debe ser menor que el precio normal'],
    // La revisión por escalón va en el orden de entrada, antes de ordenar.
    ['el segundo no rebaja', [e(12, 2000), e(6, 1050)], false, 'escalon_no_rebaja: El precio por cantidad debe ser menor que el precio normal'],
    ['misma cantidad', [e(6, 1000), e(6, 900)], false, 'escalon_repetido: Hay dos precios para la misma cantidad'],
    ['más caro al llevar más', [e(6, 900), e(12, 950)], false, 'escalon_mas_caro: Comprar más no puede salir más caro por pieza'],
    ['más caro, en desorden', [e(24, 990), e(6, 900), e(12, 950)], false, 'escalon_mas_caro: Comprar más no puede salir más caro por pieza'],
  ])('%s', (_, escalones, fraccion, esperado) => {
    expect(resultado(() => validarPreciosCantidad(escalones, 1050, fraccion))).toBe(esperado);
  });
});

describe('validarPreciosLista', () => {
  it.each<[string, { listaPreciosId: string; precioCentavos: number }[], unknown]>([
    ['dos listas', [{ listaPreciosId: 'a', precioCentavos: 900 }, { listaPreciosId: 'b', precioCentavos: 5000 }], 'ok'],
    ['precio 0', [{ listaPreciosId: 'a', precioCentavos: 0 }], 'precio_invalido: Precio inválido: 0'],
    [
      'lista repetida',
      [{ listaPreciosId: 'a', precioCentavos: 900 }, { listaPreciosId: 'a', precioCentavos: 800 }],
      'precio_lista_repetido: Hay dos precios para la misma lista',
    ],
  ])('%s', (_, precios, esperado) => {
    const r = resultado(() => validarPreciosLista(precios));
    expect(typeof r === 'string' ? r : 'ok').toBe(esperado);
  });
});

describe('costo y ganancia', () => {
  it.each<[number, number, unknown]>([
    [15000, 12000, 1250],
    [1000, 12000, 84],
    [0, 1, 0],
    [1, 1_000_000_000, 1],
    [-1, 1000, 'costo_invalido: Costo inválido: -1'],
    [100, 0, 'factor_invalido: Cantidad inválida: 0'],
    [Number.MAX_SAFE_INTEGER, 1, 'importe_fuera_de_rango: Importe fuera de rango: 9007199254740991000'],
  ])('costoPorUnidad(%d, %d)', (costo, factor, esperado) => {
    expect(resultado(() => costoPorUnidad(costo, factor))).toEqual(esperado);
  });

  it.each<[number, number, unknown]>([
    [1500, 1000, { gananciaCentavos: 500, porcentajePuntosBase: 5000 }],
    [1000, 3, { gananciaCentavos: 997, porcentajePuntosBase: 3323333 }],
    // Hacia abajo también con pérdida: −66.67 % es −6667 puntos.
    [1000, 3000, { gananciaCentavos: -2000, porcentajePuntosBase: -6667 }],
    [1000, 0, { gananciaCentavos: 1000, porcentajePuntosBase: null }],
    [1000, 1.5, 'importe_invalido: Los importes van en centavos enteros'],
  ])('calcularGanancia(%d, %d)', (precio, costo, esperado) => {
    expect(resultado(() => calcularGanancia(precio, costo))).toEqual(esperado);
  });
});

describe('describirPreciosCantidad', () => {
  it('por cantidad, en unidades con decimales si los hay', () => {
    expect(describirPreciosCantidad([])).toBe('sin precios por cantidad');
    expect(
      describirPreciosCantidad([
        { desdeMilesimas: 12000, precioCentavos: 950 },
        { desdeMilesimas: 1500, precioCentavos: 1000 },
      ]),
    ).toBe('desde 1.5 a 1000, desde 12 a 950');
  });
});
