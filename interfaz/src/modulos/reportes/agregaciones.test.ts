// Casos de borde de las agregaciones que el negocio de prueba no alcanza a mostrar.
import { describe, expect, it } from 'vitest';
import { ErrorDominio } from '../../nucleo';
import {
  comprasPorProveedor,
  ivaPorTasa,
  rentabilidadPorProducto,
  saldosDeFiado,
  valorarAjustes,
  valorarExistencias,
  ventasPorDia,
  ventasPorPromocion,
} from './agregaciones';
import { periodoDelMes } from './periodo';
import type { RenglonVendido } from './tipos';

const renglon = (r: Partial<RenglonVendido>): RenglonVendido => ({
  articuloId: 'a',
  nombre: 'Arroz',
  cantidadMilesimas: 1000,
  importeCentavos: 1000,
  descuentoCentavos: 0,
  devueltaMilesimas: 0,
  costoUnitarioCentavos: 500,
  costoActualCentavos: 600,
  ...r,
});

describe('rentabilidad por producto', () => {
  it('un renglón sin ningún costo deja al artículo sin costo aunque otros renglones lo tengan', () => {
    const r = rentabilidadPorProducto([renglon({}), renglon({ costoUnitarioCentavos: null, costoActualCentavos: null })]);
    expect(r.productos).toEqual([
      expect.objectContaining({ ventaCentavos: 2000, costoCentavos: null, gananciaCentavos: null, margenPuntosBase: null, costoEstimado: false }),
    ]);
    expect(r.total).toMatchObject({ ventaSinCostoCentavos: 2000, productosSinCosto: 1, costoCentavos: 0, costoEstimado: false });
  });

  it.each([
    // importe, descuento, cantidad, devuelta → venta neta
    [1000, 0, 3000, 2000, 333],
    [10000, 1000, 2000, 1000, 4500],
    [999, 0, 1000, 0, 999],
  ])('importe %i − %i de %i milésimas con %i devueltas vale %i', (importe, descuento, cantidad, devuelta, venta) => {
    const [p] = rentabilidadPorProducto([
      renglon({ importeCentavos: importe, descuentoCentavos: descuento, cantidadMilesimas: cantidad, devueltaMilesimas: devuelta }),
    ]).productos;
    expect(p?.ventaCentavos).toBe(venta);
  });

  it('lo devuelto entero no sale; el nombre es el del primer renglón; empata por nombre', () => {
    const r = rentabilidadPorProducto([
      renglon({ articuloId: 'x', nombre: 'Zanahoria', devueltaMilesimas: 1000 }),
      renglon({ articuloId: 'b', nombre: 'ávila' }),
      renglon({ articuloId: 'b', nombre: 'Otro nombre', importeCentavos: 0 }),
      renglon({ articuloId: 'c', nombre: 'Azúcar' }),
    ]);
    expect(r.productos.map((p) => p.nombre)).toEqual(['ávila', 'Azúcar']);
  });

  it('una venta de 0 no tiene margen', () => {
    const [p] = rentabilidadPorProducto([renglon({ importeCentavos: 0, costoUnitarioCentavos: 0 })]).productos;
    expect(p).toMatchObject({ ventaCentavos: 0, costoCentavos: 0, gananciaCentavos: 0, margenPuntosBase: null });
  });

  it('un costo que no cabe en un entero seguro hace fallar el reporte', () => {
    expect(() =>
      rentabilidadPorProducto([renglon({ cantidadMilesimas: 9_000_000_000_000, costoUnitarioCentavos: 9_000_000 })]),
    ).toThrow(ErrorDominio);
  });
});

describe('otras agregaciones', () => {
  it('un día con solo devoluciones también sale, y resta del total', () => {
    const r = ventasPorDia(
      [{ dia: '2025-03-02', totalCentavos: 500, descuentoCentavos: 0, ivaCentavos: 0, anulada: false, cobros: [] }],
      [{ dia: '2025-03-01', montoCentavos: 300 }],
    );
    expect(r.dias.map((d) => [d.dia, d.tickets, d.totalCentavos, d.devolucionesCentavos])).toEqual([
      ['2025-03-01', 0, -300, 300],
      ['2025-03-02', 1, 500, 0],
    ]);
    expect(r.total.totalCentavos).toBe(200);
  });

  it('las compras sin proveedor van al final aunque sumen más', () => {
    const r = comprasPorProveedor(
      [
        { proveedorId: null, proveedor: null, totalCentavos: 9000, formaPago: 'efectivo', anulada: false },
        { proveedorId: 'p', proveedor: 'Pan', totalCentavos: 100, formaPago: 'credito', anulada: false },
        { proveedorId: 'p', proveedor: 'Pan', totalCentavos: 100, formaPago: 'transferencia', anulada: false },
      ],
      new Map([['p', 150]]),
    );
    expect(r.proveedores.map((p) => [p.proveedor, p.compras, p.debeCentavos])).toEqual([
      ['Pan', 2, 150],
      [null, 1, 0],
    ]);
    expect(r.total).toEqual({ compras: 3, totalCentavos: 9200, contadoCentavos: 9100, creditoCentavos: 100, debeCentavos: 150 });
  });

  it('un conteo de −500 milésimas a $20.00 vale −$10.00; los días se ordenan y dentro del día sigue la hora', () => {
    const base = { producto: 'Sal', tipo: 'conteo' as const, motivo: null };
    const r = valorarAjustes([
      { ...base, dia: '2025-03-02', cantidadMilesimas: 1, costoCentavos: 2000 },
      { ...base, dia: '2025-03-01', cantidadMilesimas: -500, costoCentavos: 2000 },
      { ...base, dia: '2025-03-02', cantidadMilesimas: -1, costoCentavos: null },
    ]);
    expect(r.filas.map((f) => [f.dia, f.valorCentavos])).toEqual([
      ['2025-03-01', -1000],
      ['2025-03-02', 2],
      ['2025-03-02', null],
    ]);
    expect([r.perdidaCentavos, r.ganadoCentavos, r.sinCosto]).toEqual([1000, 2, 1]);
  });

  it('existencias: empatan sin fijarse en acentos ni mayúsculas', () => {
    const fila = (nombre: string) => ({ nombre, categoria: null, existenciaMilesimas: 0, costoCentavos: null, precioCentavos: 1 });
    expect(valorarExistencias([fila('Éclair'), fila('azúcar'), fila('Cal')]).filas.map((f) => f.nombre)).toEqual(['azúcar', 'Cal', 'Éclair']);
  });

  it('una venta con dos promociones cuenta una vez en el total', () => {
    const r = ventasPorPromocion([
      { promocion: 'A', ventaId: 'v', importeCentavos: 100, ahorroCentavos: 10, anulada: false },
      { promocion: 'B', ventaId: 'v', importeCentavos: 200, ahorroCentavos: 20, anulada: false },
      { promocion: 'B', ventaId: 'w', importeCentavos: 50, ahorroCentavos: 5, anulada: true },
    ]);
    expect(r.filas.map((f) => [f.promocion, f.tickets])).toEqual([
      ['B', 1],
      ['A', 1],
    ]);
    expect(r.total).toEqual({ tickets: 1, vendidoCentavos: 300, ahorroCentavos: 30 });
  });

  it('IVA: lo devuelto a tasa 0 no resta IVA; las tasas van de mayor a menor', () => {
    const r = ivaPorTasa({
      renglones: [
        { ivaPuntosBase: 0, ivaCentavos: 0, pagadoCentavos: 1000 },
        { ivaPuntosBase: 800, ivaCentavos: 74, pagadoCentavos: 1000 },
      ],
      devueltos: [{ ivaPuntosBase: 0, montoCentavos: 400 }],
    });
    expect(r.tasas.map((t) => [t.ivaPuntosBase, t.netoCentavos, t.ivaCentavos, t.baseCentavos])).toEqual([
      [800, 1000, 74, 926],
      [0, 600, 0, 600],
    ]);
  });

  it('saldos de fiado: solo quien debe, de mayor a menor', () => {
    const c = (nombre: string, saldoCentavos: number) => ({ nombre, saldoCentavos, vencidoCentavos: saldoCentavos > 100 ? 50 : 0 });
    const r = saldosDeFiado([c('Ana', 0), c('bea', 200), c('Álvaro', 200), c('Ciro', -5), c('Dora', 100)]);
    expect(r.filas.map((f) => f.nombre)).toEqual(['Álvaro', 'bea', 'Dora']);
    expect(r.total).toEqual({ saldoCentavos: 500, vencidoCentavos: 100 });
  });

  it.each([
    ['2025-02', '2025-02-01', '2025-02-28'],
    ['2024-02', '2024-02-01', '2024-02-29'],
    ['2024-12', '2024-12-01', '2024-12-31'],
  ])('el mes %s va del %s al %s', (mes, desdeDia, hastaDia) => {
    expect(periodoDelMes(mes)).toEqual({ desdeDia, hastaDia });
  });
});
