import { describe, expect, it } from 'vitest';
import {
  agregarAlCarrito,
  agregarCombo,
  ajustarALoQueHay,
  aRenglonesVenta,
  cambiarPresentacion,
  cobrarComoPaquete,
  faltantesInventario,
  fijarCantidad,
  moverCantidad,
  quitarDelCarrito,
  sugerirPaquete,
} from './carrito';
import { paquete, producto } from './ejemplos';
import type { LineaCarrito } from './tipos';

const L = (articuloId: string, presentacionId: string | null, cantidadMilesimas: number): LineaCarrito => ({ articuloId, presentacionId, cantidadMilesimas });

describe('operaciones del carrito', () => {
  it.each([
    ['suma al renglón igual', agregarAlCarrito([L('a', null, 1000)], 'a', null, 2000), [L('a', null, 3000)]],
    ['el paquete es otro renglón, al final', agregarAlCarrito([L('a', null, 1000)], 'a', 'caja', 1000), [L('a', null, 1000), L('a', 'caja', 1000)]],
    ['fija solo el que coincide', fijarCantidad([L('a', null, 1000), L('a', 'caja', 1000)], 'a', 'caja', 3000), [L('a', null, 1000), L('a', 'caja', 3000)]],
    ['quita solo el que coincide', quitarDelCarrito([L('a', null, 1000), L('b', null, 1000)], 'a', null), [L('b', null, 1000)]],
    [
      'mover sin destino deja el nuevo en el lugar del origen',
      moverCantidad([L('x', null, 1000), L('a', null, 5000), L('y', null, 1000)], 'a', null, 5000, 'caja', 1000),
      [L('x', null, 1000), L('a', 'caja', 1000), L('y', null, 1000)],
    ],
    [
      'mover a un destino que ya está suma ahí',
      moverCantidad([L('a', null, 5000), L('a', 'caja', 1000)], 'a', null, 2000, 'caja', 1000),
      [L('a', null, 3000), L('a', 'caja', 2000)],
    ],
  ])('%s', (_, obtenido, esperado) => {
    expect(obtenido).toEqual(esperado);
  });

  const piezas = producto('a', 'Jabón', 1000, { presentaciones: [paquete('caja', 'Caja', 12000, 11000)] });
  const granel = producto('f', 'Frijol', 3200, { permiteFraccion: true, presentaciones: [paquete('costal', 'Costal', 25000, 70000)] });
  it.each([
    ['5 piezas a caja: 4 piezas y 1 caja', [L('a', null, 5000)], piezas, null, 'caja', [L('a', null, 4000), L('a', 'caja', 1000)]],
    ['1 pieza a caja: solo la caja', [L('a', null, 1000)], piezas, null, 'caja', [L('a', 'caja', 1000)]],
    ['2 cajas a pieza: 1 caja y 1 pieza', [L('a', 'caja', 2000)], piezas, 'caja', null, [L('a', 'caja', 1000), L('a', null, 1000)]],
    ['granel suelto pasa entero', [L('f', null, 1250)], granel, null, 'costal', [L('f', 'costal', 1000)]],
    ['misma forma: nada', [L('a', null, 5000)], piezas, null, null, [L('a', null, 5000)]],
    ['renglón que no está: nada', [L('a', null, 5000)], piezas, 'caja', null, [L('a', null, 5000)]],
  ])('vender como: %s', (_, carrito, p, desde, hacia, esperado) => {
    expect(cambiarPresentacion(carrito, p, desde, hacia)).toEqual(esperado);
  });

  it('lleva a renglones de venta: paquetes por número de paquetes', () => {
    expect(aRenglonesVenta([L('a', null, 1500), L('a', 'caja', 3000)])).toEqual([
      { articuloId: 'a', cantidadMilesimas: 1500 },
      { articuloId: 'a', presentacionId: 'caja', cantidadPresentaciones: 3 },
    ]);
  });

  it('un combo agrega sus productos que siguen en el catálogo', () => {
    const combo = { productos: [{ articuloId: 'a', cantidadMilesimas: 2000 }, { articuloId: 'baja', cantidadMilesimas: 1000 }, { articuloId: 'b', cantidadMilesimas: 1000 }] };
    expect(agregarCombo([L('a', null, 1000)], combo, (id) => id !== 'baja')).toEqual([L('a', null, 3000), L('b', null, 1000)]);
  });
});

describe('sugerirPaquete', () => {
  const caja = paquete('caja', 'Caja', 12000, 11000);
  const six = paquete('six', 'Six', 6000, 5800);
  it('26 piezas a $10 con caja de 12 a $110: 2 cajas, ahorra $20; aceptar deja 2 piezas y 2 cajas', () => {
    const p = producto('a', 'Jabón', 1000, { presentaciones: [caja] });
    const s = sugerirPaquete(p, 26000, null);
    expect(s).toEqual({ presentacion: caja, paquetes: 2, ahorroCentavos: 2000 });
    expect(cobrarComoPaquete([L('a', null, 26000)], 'a', s!)).toEqual([L('a', null, 2000), L('a', 'caja', 2000)]);
  });
  it.each([
    ['gana el factor más grande que ahorra, aunque ahorre menos', [six, caja], 13000, 'caja'],
    ['si el grande no cabe, el chico', [caja, six], 7000, 'six'],
    ['sin precio propio no cuenta', [paquete('caja', 'Caja', 12000, null)], 26000, null],
    ['si no ahorra, nada', [paquete('caja', 'Caja', 12000, 12000)], 26000, null],
  ])('%s', (_, presentaciones, cantidad, esperado) => {
    const s = sugerirPaquete(producto('a', 'Jabón', 1000, { presentaciones }), cantidad, null);
    expect(s?.presentacion.id ?? null).toBe(esperado);
  });
  it('compara contra el precio por pieza ya resuelto (el de mayoreo)', () => {
    const p = producto('a', 'Jabón', 1000, { presentaciones: [caja], preciosCantidad: [{ desdeMilesimas: 24000, precioCentavos: 900 }] });
    // 24 piezas de mayoreo cuestan 21600; dos cajas 22000: no conviene.
    expect(sugerirPaquete(p, 26000, null)).toBeNull();
  });
});

describe('existencias', () => {
  const jabon = producto('a', 'Jabón', 1000, { existenciaMilesimas: 2000, presentaciones: [paquete('par', 'Par', 2000, 1900)] });
  const frijol = producto('f', 'Frijol', 3200, { permiteFraccion: true, existenciaMilesimas: 1500 });
  const agotado = producto('z', 'Chicle', 100, { existenciaMilesimas: 0 });
  const porId = new Map([jabon, frijol, agotado].map((p) => [p.id, p]));
  it.each([
    ['bloquea: cuenta sueltas y paquetes', false, [L('a', null, 1000), L('a', 'par', 1000)], ['a:3000:2000']],
    ['bloquea: el agotado también falta', false, [L('z', null, 1000)], ['z:1000:0']],
    ['vende sin existencias: el agotado no avisa', true, [L('z', null, 1000)], []],
    ['vende sin existencias: 3 pedidos con 2 sí avisa', true, [L('a', null, 3000)], ['a:3000:2000']],
    ['lo que alcanza no avisa', false, [L('f', null, 1500)], []],
  ])('%s', (_, sinExistencias, carrito, esperado) => {
    expect(faltantesInventario(carrito, porId, sinExistencias).map((f) => `${f.articuloId}:${f.pedidoMilesimas}:${f.hayMilesimas}`)).toEqual(esperado);
  });
  it.each([
    ['deja las piezas que caben y quita el paquete que ya no', [L('a', null, 1000), L('a', 'par', 1000)], [L('a', null, 1000)]],
    ['paquete primero: el par cabe y lo suelto se va', [L('a', 'par', 1000), L('a', null, 2000)], [L('a', 'par', 1000)]],
    ['granel: se queda con lo que hay, con fracción', [L('f', null, 2750)], [L('f', null, 1500)]],
    ['agotado: se quita', [L('z', null, 2000), L('b', null, 1000)], [L('b', null, 1000)]],
  ])('ajustar a lo que hay: %s', (_, carrito, esperado) => {
    expect(ajustarALoQueHay(carrito, faltantesInventario(carrito, porId, false), porId)).toEqual(esperado);
  });
});
