import { describe, expect, it } from 'vitest';
import type { VentaDelPeriodo } from '../lecturas';
import {
  cantidadEscrita,
  cantidadInicial,
  estadoVenta,
  etiquetaPago,
  filtrarVentas,
  marcarPorCodigo,
  marcarTodo,
  textoBuscado,
  type LineaDevolucion,
  type Marcas,
} from './vistas';

const venta = (folio: number, usuario: string, formas: string, extra: Partial<VentaDelPeriodo> = {}): VentaDelPeriodo => ({
  id: `v${folio}-${usuario}`,
  folio,
  creadoEn: '2025-03-03T15:00:00.000Z',
  usuario,
  totalCentavos: 1000,
  formas,
  articulos: 1,
  anuladoEn: null,
  motivoAnulacion: null,
  devueltoCentavos: 0,
  ...extra,
});

describe('búsqueda de ventas del día', () => {
  const ventas = [
    venta(42, 'Carla', 'efectivo'),
    venta(142, 'Rosa', 'transferencia'),
    venta(420, 'Carla', 'efectivo, transferencia'),
    venta(1042, 'Sara', 'fiado'),
    venta(43, 'Ernesto', 'efectivo'),
    venta(4002, 'Rosa', 'efectivo'),
  ];
  const folios = (busqueda: string, pago: Parameters<typeof filtrarVentas>[2] = 'todas') => filtrarVentas(ventas, busqueda, pago).map((v) => v.folio);

  it.each([
    ['#0042', [42, 142, 420, 1042]],
    ['  0042 ', [42, 142, 420, 1042]],
    ['42', [42, 142, 420, 1042]],
    ['carla', [42, 420]],
    ['ROS', [142, 4002]],
    ['', [42, 142, 420, 1042, 43, 4002]],
    ['nadie', []],
  ])('"%s" da %j', (busqueda, esperado) => {
    expect(folios(busqueda)).toEqual(esperado);
  });

  it('la forma de pago se suma a la búsqueda: una venta mixta sale en cada una de sus formas', () => {
    expect(folios('#42', 'transferencia')).toEqual([142, 420]);
    expect(folios('', 'efectivo')).toEqual([42, 420, 43, 4002]);
    expect(folios('carla', 'fiado')).toEqual([]);
  });

  it('quita solo los ceros y el # del principio', () => {
    expect(textoBuscado('#00120')).toBe('120');
    expect(textoBuscado('0')).toBe('');
  });
});

describe('etiquetas de la lista', () => {
  it.each([
    [[], '—'],
    [['efectivo'], 'Efectivo'],
    [['efectivo', 'transferencia'], 'Efectivo y transferencia'],
    [['efectivo', 'fiado', 'transferencia'], 'Efectivo y fiado y transferencia'],
  ])('pago %j es "%s"', (metodos, texto) => {
    expect(etiquetaPago(metodos)).toBe(texto);
  });

  it.each([
    [{ anuladoEn: '2025-03-03T16:00:00.000Z', devueltoCentavos: 500, formas: 'fiado' }, 'Cancelada', 'rojo'],
    [{ anuladoEn: null, devueltoCentavos: 3350, formas: 'fiado' }, 'Devuelto $33.50', 'ambar'],
    [{ anuladoEn: null, devueltoCentavos: 0, formas: 'efectivo, fiado' }, 'Fiado', 'violeta'],
    [{ anuladoEn: null, devueltoCentavos: 0, formas: 'transferencia' }, 'Pagada', 'verde'],
  ])('estado de %j', (v, texto, tono) => {
    expect(estadoVenta(v)).toEqual({ texto, tono });
  });
});

const linea = (id: string, codigo: string | null, cantidad: number, extra: Partial<LineaDevolucion> = {}): LineaDevolucion => ({
  id,
  nombre: id,
  codigo,
  factorMilesimas: null,
  cantidadMilesimas: cantidad,
  devueltaMilesimas: 0,
  restanteMilesimas: cantidad,
  pagadoCentavos: 1000,
  ...extra,
});

describe('lo que marca cada pasada del lector', () => {
  const suelto = linea('suelto', '750100', 5000);
  const caja = linea('caja', '750112', 24000, { factorMilesimas: 12000 });
  const granel = linea('granel', '200', 1500);

  function pasar(lineas: LineaDevolucion[], codigo: string, veces: number): Marcas | null {
    let marcas: Marcas = {};
    for (let i = 0; i < veces; i++) {
      const r = marcarPorCodigo(lineas, marcas, codigo);
      if (r === null) return null;
      marcas = r;
    }
    return marcas;
  }

  it('tres pasadas de un producto suelto marcan 3 piezas; una de un paquete marca un paquete', () => {
    expect(pasar([suelto, caja], '750100', 3)).toEqual({ suelto: { cantidad: '3', motivo: '' } });
    expect(pasar([suelto, caja], '750112', 1)).toEqual({ caja: { cantidad: '1', motivo: '' } });
    expect(cantidadEscrita(caja, '1')).toBe(12000);
  });

  it('no pasa de lo que queda, y después sigue con el siguiente renglón del mismo código', () => {
    const otra = linea('otra', '750100', 1000);
    const lleno = pasar([linea('suelto', '750100', 2000, { devueltaMilesimas: 0 }), otra], '750100', 3);
    expect(lleno).toEqual({ suelto: { cantidad: '2', motivo: '' }, otra: { cantidad: '1', motivo: '' } });
    expect(pasar([linea('suelto', '750100', 2000), otra], '750100', 4)).toBeNull();
    // A granel con 1.5 kg: una pieza y después lo que queda.
    expect(pasar([granel], '200', 2)).toEqual({ granel: { cantidad: '1.5', motivo: '' } });
  });

  it('un código que no está o un renglón ya devuelto no marcan nada', () => {
    expect(marcarPorCodigo([suelto], {}, '999')).toBeNull();
    expect(marcarPorCodigo([linea('ya', '750100', 1000, { devueltaMilesimas: 1000, restanteMilesimas: 0 })], {}, '750100')).toBeNull();
  });

  it('al marcar a mano: un paquete, una pieza si lo que queda son piezas, si no todo lo que queda; "Marcar todo" marca lo que queda', () => {
    expect(cantidadInicial(caja)).toBe(12000);
    expect(cantidadInicial(suelto)).toBe(1000);
    expect(cantidadInicial(linea('g', null, 750))).toBe(750);
    expect(cantidadInicial(linea('g', null, 2250, { restanteMilesimas: 1250 }))).toBe(1250);
    expect(marcarTodo([suelto, caja, linea('ya', null, 1000, { restanteMilesimas: 0 })], { suelto: { cantidad: '1', motivo: 'roto' } })).toEqual({
      suelto: { cantidad: '5', motivo: 'roto' },
      caja: { cantidad: '2', motivo: '' },
    });
  });

  it('media caja no es una cantidad de paquetes que se pueda devolver', () => {
    expect(cantidadEscrita(caja, '1.5')).toBe(18000);
    expect(cantidadEscrita(caja, 'dos')).toBeNull();
  });
});
