// Los reportes sobre el host real: cada lector con su agregación sobre un
// negocio chico, los bordes del periodo a la medianoche local en dos zonas,
// las ventas canceladas fuera, las devoluciones restadas y el costo estimado.
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import {
  abonosDeClientes,
  agruparGastosPorCategoria,
  comprasPorProveedor,
  conVentas,
  gananciaDelMes,
  gananciaDelPeriodo,
  ivaPorTasa,
  leerAbonosDelPeriodo,
  leerAjustesInventario,
  leerComprasDelPeriodo,
  leerFilasInventario,
  leerGastosDelPeriodo,
  leerIvaDelPeriodo,
  leerRenglonesVendidos,
  leerVentasConCajero,
  leerVentasConCliente,
  leerVentasConPromocion,
  leerVentasPorArticulo,
  leerVentasYDevoluciones,
  productosSinVenta,
  rangoInstantes,
  rentabilidadPorProducto,
  valorarAjustes,
  valorarExistencias,
  ventasPorCajero,
  ventasPorCliente,
  ventasPorDia,
  ventasPorPromocion,
  type PeriodoReporte,
} from '../../src/modulos/reportes';
import type { Escenario } from '../ayudantes/escenarios/usuarios';
import { fijarZona } from '../ayudantes/escenarios/bitacora';
import { abrirEscenarioReportes, NEGOCIO } from '../ayudantes/escenarios/reportes';

const PERIODO: PeriodoReporte = { desdeDia: '2025-03-10', hastaDia: '2025-03-11' };

describe('reportes sobre la base real', () => {
  let e: Escenario;
  let regresarZona = () => {};

  beforeAll(async () => {
    e = await abrirEscenarioReportes();
  });
  afterAll(async () => {
    await e?.cerrar();
  });
  afterEach(() => regresarZona());

  const enMexico = () => {
    regresarZona = fijarZona('America/Mexico_City');
  };

  it('el periodo va de la medianoche local del primer día a la que cierra el último, en cualquier zona', () => {
    enMexico();
    expect(rangoInstantes(PERIODO)).toEqual({ desde: '2025-03-10T06:00:00.000Z', hasta: '2025-03-12T06:00:00.000Z' });
    regresarZona();
    regresarZona = fijarZona('Asia/Tokyo');
    expect(rangoInstantes(PERIODO)).toEqual({ desde: '2025-03-09T15:00:00.000Z', hasta: '2025-03-11T15:00:00.000Z' });
  });

  it('ventas por día: la cancelada solo cuenta como cancelada y la devolución resta el día en que se hizo', async () => {
    enMexico();
    const { ventas, devoluciones } = await leerVentasYDevoluciones(e.adaptador, NEGOCIO, PERIODO);
    const r = ventasPorDia(ventas, devoluciones);
    const cero = { tickets: 0, canceladas: 0, ventasCentavos: 0, descuentoCentavos: 0, devolucionesCentavos: 0, efectivoCentavos: 0, transferenciaCentavos: 0, fiadoCentavos: 0, ivaCentavos: 0 };
    expect(r.dias).toEqual([
      { ...cero, dia: '2025-03-10', tickets: 1, ventasCentavos: 9000, descuentoCentavos: 1000, totalCentavos: 9000, efectivoCentavos: 9000 },
      {
        ...cero,
        dia: '2025-03-11',
        tickets: 1,
        canceladas: 1,
        ventasCentavos: 6500,
        devolucionesCentavos: 1000,
        totalCentavos: 5500,
        transferenciaCentavos: 2000,
        fiadoCentavos: 4500,
        ivaCentavos: 621,
      },
    ]);
    expect(r.total).toEqual({
      ...cero,
      tickets: 2,
      canceladas: 1,
      ventasCentavos: 15500,
      descuentoCentavos: 1000,
      devolucionesCentavos: 1000,
      totalCentavos: 14500,
      efectivoCentavos: 9000,
      transferenciaCentavos: 2000,
      fiadoCentavos: 4500,
      ivaCentavos: 621,
    });
  });

  it('en otra zona los mismos registros caen en otros días', async () => {
    regresarZona = fijarZona('Asia/Tokyo');
    const { ventas, devoluciones } = await leerVentasYDevoluciones(e.adaptador, NEGOCIO, PERIODO);
    const r = ventasPorDia(ventas, devoluciones);
    // v2 y v1 son la tarde del 10 en Tokio; lo del 11 en México ya es el 12 allá.
    expect(r.dias.map((d) => [d.dia, d.tickets, d.ventasCentavos])).toEqual([['2025-03-10', 2, 10000]]);
    expect(r.total.canceladas).toBe(0);
    expect(r.total.devolucionesCentavos).toBe(0);
  });

  it('ganancia por producto: resta lo devuelto después del periodo, estima con el costo de hoy y aparta lo que no tiene costo', async () => {
    enMexico();
    const r = rentabilidadPorProducto(await leerRenglonesVendidos(e.adaptador, NEGOCIO, PERIODO));
    expect(r.productos).toEqual([
      { articuloId: 'a', nombre: 'Frijol', cantidadMilesimas: 1000, ventaCentavos: 4500, costoCentavos: 1500, gananciaCentavos: 3000, margenPuntosBase: 6666, costoEstimado: false },
      { articuloId: 'b', nombre: 'Refresco', cantidadMilesimas: 3000, ventaCentavos: 4500, costoCentavos: 3000, gananciaCentavos: 1500, margenPuntosBase: 3333, costoEstimado: true },
      { articuloId: 'c', nombre: 'Chicle', cantidadMilesimas: 1000, ventaCentavos: 2000, costoCentavos: null, gananciaCentavos: null, margenPuntosBase: null, costoEstimado: false },
    ]);
    expect(r.total).toEqual({
      ventaCentavos: 11000,
      costoCentavos: 4500,
      gananciaCentavos: 4500,
      ventaSinCostoCentavos: 2000,
      productosSinCosto: 1,
      costoEstimado: true,
    });
  });

  it('gastos y compras van por la fecha del documento y dejan fuera los anulados', async () => {
    enMexico();
    expect(agruparGastosPorCategoria(await leerGastosDelPeriodo(e.adaptador, NEGOCIO, PERIODO))).toEqual({
      categorias: [
        { categoria: 'Renta', gastos: 1, totalCentavos: 50000 },
        { categoria: 'Luz', gastos: 1, totalCentavos: 20000 },
      ],
      total: { gastos: 2, totalCentavos: 70000 },
    });
    const { compras, deudas } = await leerComprasDelPeriodo(e.adaptador, NEGOCIO, PERIODO);
    expect(deudas).toEqual(new Map([['x', 20000], ['y', 7000]]));
    // Yolanda debe pero su única compra está anulada: no sale.
    expect(comprasPorProveedor(compras, deudas)).toEqual({
      proveedores: [
        { proveedorId: 'x', proveedor: 'Xochitl', compras: 2, totalCentavos: 40000, contadoCentavos: 10000, creditoCentavos: 30000, debeCentavos: 20000 },
        { proveedorId: null, proveedor: null, compras: 1, totalCentavos: 5000, contadoCentavos: 5000, creditoCentavos: 0, debeCentavos: 0 },
      ],
      total: { compras: 3, totalCentavos: 45000, contadoCentavos: 15000, creditoCentavos: 30000, debeCentavos: 20000 },
    });
  });

  it('la ganancia del periodo resta los gastos pero no las compras', async () => {
    enMexico();
    const productos = rentabilidadPorProducto(await leerRenglonesVendidos(e.adaptador, NEGOCIO, PERIODO)).total;
    expect(gananciaDelPeriodo({ productos, gastosCentavos: 70000, comprasCentavos: 45000 })).toEqual({
      ventasCentavos: 11000,
      costoCentavos: 4500,
      gananciaBrutaCentavos: 4500,
      gastosCentavos: 70000,
      gananciaCentavos: -65500,
      comprasCentavos: 45000,
      ventaSinCostoCentavos: 2000,
      productosSinCosto: 1,
      costoEstimado: true,
    });
  });

  it('la ganancia del mes cubre del primero al último día del mes', async () => {
    enMexico();
    const marzo = await gananciaDelMes(e.adaptador, NEGOCIO, '2025-03');
    // v2 quedó devuelta entera; v5 (12 de marzo) sí es de marzo; lo vendido sin costo no deja ganancia.
    expect(marzo.ganancia).toMatchObject({ ventasCentavos: 16000, costoCentavos: 7500, gastosCentavos: 70001, gananciaBrutaCentavos: 6500, gananciaCentavos: 6500 - 70001, comprasCentavos: 0 });
    const febrero = await gananciaDelMes(e.adaptador, NEGOCIO, '2025-02');
    expect(febrero.gastos.total).toEqual({ gastos: 1, totalCentavos: 5000 });
    expect(febrero.ganancia.ventasCentavos).toBe(0);
  });

  it('mermas y ajustes se valoran al costo de hoy con su signo', async () => {
    enMexico();
    const r = valorarAjustes(await leerAjustesInventario(e.adaptador, NEGOCIO, PERIODO));
    expect(r.filas.map((f) => [f.dia, f.producto, f.tipo, f.cantidadMilesimas, f.valorCentavos, f.motivo])).toEqual([
      ['2025-03-10', 'Frijol', 'merma', -500, -900, 'Se mojó'],
      ['2025-03-10', 'Chicle', 'conteo', 2000, null, null],
      ['2025-03-11', 'Refresco', 'ajuste', 1000, 1000, 'Apareció'],
    ]);
    expect([r.perdidaCentavos, r.ganadoCentavos, r.sinCosto]).toEqual([900, 1000, 1]);
  });

  it('existencias y productos sin venta', async () => {
    enMexico();
    const filas = await leerFilasInventario(e.adaptador, NEGOCIO);
    const valor = valorarExistencias(filas);
    expect(valor.filas.map((f) => [f.nombre, f.categoria, f.existenciaMilesimas, f.valorCostoCentavos, f.valorVentaCentavos])).toEqual([
      ['Frijol', 'Abarrotes', 9500, 17100, 47500],
      ['Escoba', null, 1000, 3000, 5000],
      ['Chicle', null, 2000, 0, 4000],
      ['Dañado', null, -2000, 0, 0],
      ['Refresco', null, 0, 0, 0],
    ]);
    expect([valor.total, valor.sinCosto, valor.negativos]).toEqual([{ valorCostoCentavos: 20100, valorVentaCentavos: 56500 }, 1, 1]);

    const ventas = await leerVentasPorArticulo(e.adaptador, NEGOCIO, PERIODO);
    expect(ventas.get('a')).toEqual({ vendidoMilesimas: 2000, ultimaVenta: '2025-03-10' });
    const sinVenta = productosSinVenta(conVentas(filas, ventas));
    // La escoba se vendió hasta el 12: en el periodo no, y su última venta es esa.
    expect(sinVenta.filas.map((f) => [f.nombre, f.ultimaVenta, f.valorCostoCentavos])).toEqual([['Escoba', '2025-03-12', 3000]]);
    expect(sinVenta.total).toEqual({ valorCostoCentavos: 3000, valorVentaCentavos: 5000 });
  });

  it('abonos: el anulado se aparta y se cuenta', async () => {
    enMexico();
    const r = abonosDeClientes(await leerAbonosDelPeriodo(e.adaptador, NEGOCIO, PERIODO));
    expect(r).toEqual({
      filas: [{ dia: '2025-03-11', cliente: 'Pepe', montoCentavos: 2000, formaPago: 'efectivo', anulado: false }],
      total: { montoCentavos: 2000, efectivoCentavos: 2000, transferenciaCentavos: 0 },
      anulados: 1,
    });
  });

  it('por cliente, por promoción y por cajero sin las canceladas', async () => {
    enMexico();
    expect(ventasPorCliente(await leerVentasConCliente(e.adaptador, NEGOCIO, PERIODO))).toEqual({
      filas: [
        { cliente: 'Pepe', sinCliente: false, tickets: 1, totalCentavos: 6500, fiadoCentavos: 4500 },
        { cliente: 'Público en general', sinCliente: true, tickets: 1, totalCentavos: 9000, fiadoCentavos: 0 },
      ],
      total: { tickets: 2, totalCentavos: 15500, fiadoCentavos: 4500 },
    });
    expect(ventasPorPromocion(await leerVentasConPromocion(e.adaptador, NEGOCIO, PERIODO))).toEqual({
      filas: [{ promocion: '2x1', tickets: 1, vendidoCentavos: 4500, ahorroCentavos: 500 }],
      total: { tickets: 1, vendidoCentavos: 4500, ahorroCentavos: 500 },
    });
    expect(ventasPorCajero(await leerVentasConCajero(e.adaptador, NEGOCIO, PERIODO))).toEqual({
      filas: [
        { usuarioId: expect.any(String), cajero: 'Rosa', tickets: 2, canceladas: 0, descuentoCentavos: 1000, totalCentavos: 15500 },
        { usuarioId: 'fantasma', cajero: 'Sin nombre', tickets: 0, canceladas: 1, descuentoCentavos: 0, totalCentavos: 0 },
      ],
      total: { tickets: 2, canceladas: 1, descuentoCentavos: 1000, totalCentavos: 15500 },
    });
  });

  it('IVA por tasa: resta el IVA de lo devuelto en el periodo aunque la venta sea de antes', async () => {
    enMexico();
    const lectura = await leerIvaDelPeriodo(e.adaptador, NEGOCIO, PERIODO);
    expect(lectura.fiadoCentavos).toBe(4500);
    expect(ivaPorTasa(lectura)).toEqual({
      tasas: [
        { ivaPuntosBase: 1600, vendidoCentavos: 4500, devueltoCentavos: 1000, netoCentavos: 3500, ivaCentavos: 483, baseCentavos: 3017 },
        { ivaPuntosBase: 0, vendidoCentavos: 11000, devueltoCentavos: 0, netoCentavos: 11000, ivaCentavos: 0, baseCentavos: 11000 },
      ],
      total: { vendidoCentavos: 15500, devueltoCentavos: 1000, netoCentavos: 14500, ivaCentavos: 483, baseCentavos: 14017 },
    });
  });
});
