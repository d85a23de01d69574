import { describe, expect, it } from 'vitest';
import {
  ahorroPromocion,
  mejorPrecioPromocion,
  resolverPrecio,
  respetarPrecioCotizado,
  sumarSueltasPorArticulo,
  type ArticuloConPrecios,
  type PrecioAplicado,
  type PromocionLeida,
} from './resolucion';

const HOY = '2025-03-10';

const articulo = (p: Partial<ArticuloConPrecios> = {}): ArticuloConPrecios => ({
  id: 'refresco',
  precioCentavos: 1000,
  categoriaId: 'bebidas',
  preciosCantidad: [
    { desdeMilesimas: 6000, precioCentavos: 900 },
    { desdeMilesimas: 12000, precioCentavos: 800 },
  ],
  preciosLista: [{ listaPreciosId: 'mayoreo', precioCentavos: 850 }],
  promocion: null,
  ...p,
});

const descuento = (p: Partial<PromocionLeida> = {}): PromocionLeida => ({
  id: 'p1',
  nombre: 'Refresco 20 %',
  clase: 'descuento',
  alcance: 'articulo',
  articuloId: 'refresco',
  categoriaId: null,
  porcentajePuntosBase: 2000,
  precioCentavos: null,
  inicio: '2025-03-01',
  fin: null,
  pausada: false,
  anuladoEn: null,
  ...p,
});

describe('resolverPrecio', () => {
  it.each<[string, number, string | null, Partial<ArticuloConPrecios>, PrecioAplicado]>([
    ['5 piezas con lista: la lista', 5000, 'mayoreo', {}, { precioCentavos: 850, origen: { tipo: 'lista', listaPreciosId: 'mayoreo' } }],
    ['5 piezas sin lista: el normal', 5000, null, {}, { precioCentavos: 1000, origen: { tipo: 'normal' } }],
    ['6 piezas: la lista, porque el escalón no es menor', 6000, 'mayoreo', {}, { precioCentavos: 850, origen: { tipo: 'lista', listaPreciosId: 'mayoreo' } }],
    ['6 piezas sin lista: el escalón', 6000, null, {}, { precioCentavos: 900, origen: { tipo: 'cantidad', desdeMilesimas: 6000 } }],
    ['12 piezas: el escalón de 12', 12000, 'mayoreo', {}, { precioCentavos: 800, origen: { tipo: 'cantidad', desdeMilesimas: 12000 } }],
    ['un paquete (q = 0) nunca toma escalón', 0, null, {}, { precioCentavos: 1000, origen: { tipo: 'normal' } }],
    ['una lista de otro cliente no cuenta', 5000, 'tienditas', {}, { precioCentavos: 1000, origen: { tipo: 'normal' } }],
    [
      'la lista igual al normal deja el normal',
      5000,
      'mayoreo',
      { preciosLista: [{ listaPreciosId: 'mayoreo', precioCentavos: 1000 }] },
      { precioCentavos: 1000, origen: { tipo: 'normal' } },
    ],
    [
      'la promoción más baja gana a todo',
      12000,
      'mayoreo',
      { promocion: { promocionId: 'p1', nombre: 'Semana del refresco', precioCentavos: 790 } },
      { precioCentavos: 790, origen: { tipo: 'promocion', promocionId: 'p1', nombre: 'Semana del refresco' } },
    ],
    [
      'una promoción igual al escalón no le quita el renglón',
      12000,
      null,
      { promocion: { promocionId: 'p1', nombre: 'Semana', precioCentavos: 800 } },
      { precioCentavos: 800, origen: { tipo: 'cantidad', desdeMilesimas: 12000 } },
    ],
    [
      'escalones desordenados: gana el de mayor cantidad alcanzada',
      7000,
      null,
      {
        preciosCantidad: [
          { desdeMilesimas: 6000, precioCentavos: 900 },
          { desdeMilesimas: 3000, precioCentavos: 950 },
          { desdeMilesimas: 12000, precioCentavos: 800 },
        ],
      },
      { precioCentavos: 900, origen: { tipo: 'cantidad', desdeMilesimas: 6000 } },
    ],
  ])('%s', (_caso, q, lista, cambios, esperado) => {
    expect(resolverPrecio(articulo(cambios), q, lista)).toEqual(esperado);
  });

  it('con la misma cantidad en dos escalones toma el primero', () => {
    const a = articulo({
      preciosCantidad: [
        { desdeMilesimas: 6000, precioCentavos: 880 },
        { desdeMilesimas: 6000, precioCentavos: 870 },
      ],
    });
    expect(resolverPrecio(a, 6000, null).precioCentavos).toBe(880);
  });
});

describe('sumarSueltasPorArticulo', () => {
  it('suma los sueltos de un producto en todo el ticket y deja fuera los paquetes', () => {
    const sumas = sumarSueltasPorArticulo([
      { articuloId: 'refresco', cantidadMilesimas: 3000 },
      { articuloId: 'pan', cantidadMilesimas: 1000 },
      { articuloId: 'refresco', cantidadMilesimas: 12000, enPaquete: true },
      { articuloId: 'refresco', cantidadMilesimas: 4000 },
    ]);
    expect(Object.fromEntries(sumas)).toEqual({ refresco: 7000, pan: 1000 });
    // Los dos renglones de 3 y 4 piezas llevan el precio de 7.
    expect(resolverPrecio(articulo(), sumas.get('refresco') ?? 0, null).precioCentavos).toBe(900);
  });
});

describe('mejorPrecioPromocion', () => {
  const a = articulo({ precioCentavos: 999 });

  it('20 % de 999 da 800 (799.2 hacia arriba)', () => {
    expect(mejorPrecioPromocion(a, [descuento()], HOY)).toEqual({ promocionId: 'p1', nombre: 'Refresco 20 %', precioCentavos: 800 });
  });

  it('99 % de 50 da 1 centavo', () => {
    expect(mejorPrecioPromocion(articulo({ precioCentavos: 50 }), [descuento({ porcentajePuntosBase: 9900 })], HOY)?.precioCentavos).toBe(1);
  });

  it.each<[string, Partial<PromocionLeida>]>([
    ['terminó ayer', { fin: '2025-03-09' }],
    ['empieza mañana', { inicio: '2025-03-11' }],
    ['está en pausa dentro de sus fechas', { pausada: true }],
    ['está anulada', { anuladoEn: '2025-03-05T10:00:00.000Z' }],
    ['es de otro producto', { articuloId: 'pan' }],
    ['es de otra categoría', { alcance: 'categoria', articuloId: null, categoriaId: 'limpieza' }],
    ['no baja del normal', { porcentajePuntosBase: null, precioCentavos: 999 }],
    ['es un lleva y paga', { clase: 'lleva_paga', alcance: null, porcentajePuntosBase: null, llevaPiezas: 3, pagaPiezas: 2 } as Partial<PromocionLeida>],
  ])('no da precio cuando %s', (_caso, cambios) => {
    expect(mejorPrecioPromocion(a, [descuento(cambios)], HOY)).toBeNull();
  });

  it('vale el día de su fin y el de su inicio', () => {
    expect(mejorPrecioPromocion(a, [descuento({ inicio: HOY, fin: HOY })], HOY)).not.toBeNull();
  });

  it('un producto sin categoría no entra por categoría aunque la promoción tampoco traiga una', () => {
    const sinCategoria = articulo({ categoriaId: null });
    expect(mejorPrecioPromocion(sinCategoria, [descuento({ alcance: 'categoria', articuloId: null, categoriaId: null })], HOY)).toBeNull();
  });

  it('gana el precio más bajo; con empate, la creada primero', () => {
    const promociones = [
      descuento({ id: 'a', nombre: 'Toda la tienda 10 %', alcance: 'todo', articuloId: null, porcentajePuntosBase: 1000 }),
      descuento({ id: 'b', nombre: 'Bebidas a 8.00', alcance: 'articulo', porcentajePuntosBase: null, precioCentavos: 800 }),
      descuento({ id: 'c', nombre: 'Bebidas 20 %', alcance: 'categoria', articuloId: null, categoriaId: 'bebidas' }),
    ];
    expect(mejorPrecioPromocion(a, promociones, HOY)).toEqual({ promocionId: 'b', nombre: 'Bebidas a 8.00', precioCentavos: 800 });
  });
});

describe('respetarPrecioCotizado', () => {
  const cotizado = { precioUnitarioCentavos: 900, precioPaqueteCentavos: null };
  const caso = (vendidas: number, hoy: number) =>
    respetarPrecioCotizado({
      cotizado,
      hoy: { precioUnitarioCentavos: hoy, precioPaqueteCentavos: null },
      cantidadCotizadaMilesimas: 5000,
      cantidadMilesimas: vendidas,
    });

  it.each([
    ['lleva menos de lo cotizado: el de hoy', 4000, 1000, 1000, false],
    ['lleva más y hoy está más caro: el cotizado', 6000, 1000, 900, true],
    ['lleva lo cotizado y hoy bajó: el de hoy', 5000, 850, 850, false],
    ['mismo importe: el de hoy', 5000, 900, 900, false],
  ])('%s', (_caso, vendidas, hoy, precio, respetado) => {
    expect(caso(vendidas, hoy)).toEqual({ precioUnitarioCentavos: precio, precioPaqueteCentavos: null, respetado });
  });

  it('en paquetes compara paquetes por su precio cuando ese lado tiene precio de paquete', () => {
    const r = respetarPrecioCotizado({
      cotizado: { precioUnitarioCentavos: 1000, precioPaqueteCentavos: 10000 },
      hoy: { precioUnitarioCentavos: 900, precioPaqueteCentavos: null },
      cantidadCotizadaMilesimas: 12000,
      cantidadMilesimas: 12000,
      paquetes: 1,
    });
    // Cotizado 1 × 100.00; hoy 12 × 9.00 = 108.00.
    expect(r).toEqual({ precioUnitarioCentavos: 1000, precioPaqueteCentavos: 10000, respetado: true });
  });
});

describe('ahorroPromocion', () => {
  const porPromocion: PrecioAplicado = { precioCentavos: 800, origen: { tipo: 'promocion', promocionId: 'p1', nombre: 'Semana' } };

  it('la diferencia contra el normal de la cantidad del renglón', () => {
    // 1.5 kg: 1500 a precio normal 999 = 1499; a 800 = 1200.
    expect(ahorroPromocion(porPromocion, 800, null, 999, 1500)).toEqual({ id: 'p1', ahorroCentavos: 299 });
  });

  it.each<[string, PrecioAplicado, number, number | null]>([
    ['el precio no vino de promoción', { precioCentavos: 800, origen: { tipo: 'cantidad', desdeMilesimas: 6000 } }, 800, null],
    ['un precio cotizado reemplazó al de la promoción', porPromocion, 750, null],
    ['es un paquete con precio propio', porPromocion, 800, 9000],
  ])('nada cuando %s', (_caso, aplicado, precio, paquete) => {
    expect(ahorroPromocion(aplicado, precio, paquete, 1000, 2000)).toBeNull();
  });

  it('nada cuando el redondeo deja el ahorro en cero', () => {
    // 1 milésima a 1000 y a 999: los dos importes se redondean a 1 centavo.
    expect(ahorroPromocion({ ...porPromocion, precioCentavos: 999 }, 999, null, 1000, 1)).toBeNull();
  });
});
