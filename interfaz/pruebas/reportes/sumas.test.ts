// Los lectores que suman en la base dan lo mismo que leer renglón por renglón
// y agregar en memoria: en varias zonas (también una de media hora, con una
// venta a media hora de la medianoche local), con devoluciones parciales que
// redondean y costos que suben al centavo.
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import {
  conVentas,
  ivaPorTasa,
  leerFilasInventario,
  leerIvaDelPeriodo,
  leerIvaSumado,
  leerRenglonesVendidos,
  leerRentabilidad,
  leerSinVenta,
  leerVentasConCajero,
  leerVentasConCliente,
  leerVentasPorCajero,
  leerVentasPorCliente,
  leerVentasPorArticulo,
  leerVentasPorDia,
  leerVentasYDevoluciones,
  productosSinVenta,
  rentabilidadPorProducto,
  ventasPorCajero,
  ventasPorCliente,
  ventasPorDia,
  type PeriodoReporte,
} from '../../src/modulos/reportes';
import type { Escenario } from '../ayudantes/escenarios/usuarios';
import { fijarZona } from '../ayudantes/escenarios/bitacora';
import { abrirEscenarioReportes, DUENO, NEGOCIO } from '../ayudantes/escenarios/reportes';

const PERIODOS: PeriodoReporte[] = [
  { desdeDia: '2025-03-10', hastaDia: '2025-03-11' },
  { desdeDia: '2025-03-01', hastaDia: '2025-04-30' },
  { desdeDia: '2025-03-12', hastaDia: '2025-03-12' },
  { desdeDia: '2025-05-01', hastaDia: '2025-05-31' },
  { desdeDia: '2025-01-01', hastaDia: '2025-12-31' },
];

describe('sumas en la base contra renglones en memoria', () => {
  let e: Escenario;
  let regresarZona = () => {};

  beforeAll(async () => {
    e = await abrirEscenarioReportes();
    const s = (sql: string, parametros: (string | number | null)[]) => ({ sql, parametros });
    // Abril: tres piezas por $10.00 con una devuelta (2/3 de 1000 no es exacto) y un costo de $3.33 en 1.5 kg.
    await e.adaptador.ejecutarLote([
      s("INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos, descuento_centavos) VALUES ('w1', ?, '2025-04-05T18:30:00.000Z', 'equipo-1', ?, 1500, 0, 1)", [NEGOCIO, DUENO]),
      s(
        'INSERT INTO detalle_venta (id, negocio_id, creado_en, venta_id, articulo_id, cantidad_milesimas, precio_unitario_centavos, importe_centavos, descuento_centavos, iva_puntos_base, iva_centavos, costo_unitario_centavos, ahorro_centavos) VALUES ' +
          "('w1-1', ?, '2025-04-05T18:30:00.000Z', 'w1', 'a', 3000, 334, 1001, 1, 1600, 138, 333, 0), " +
          "('w1-2', ?, '2025-04-05T18:30:00.000Z', 'w1', 'e', 1500, 333, 500, 0, 800, 37, NULL, 0)",
        [NEGOCIO, NEGOCIO],
      ),
      s("INSERT INTO cobro (id, negocio_id, creado_en, venta_id, metodo_pago, monto_centavos, recibido_centavos) VALUES ('cw1', ?, '2025-04-05T18:30:00.000Z', 'w1', 'fiado', 1500, 0)", [NEGOCIO]),
      s("INSERT INTO devolucion (id, negocio_id, creado_en, venta_id, usuario_id, forma, monto_centavos, motivo) VALUES ('rw1', ?, '2025-04-06T05:59:00.000Z', 'w1', ?, 'efectivo', 333, 'x')", [NEGOCIO, DUENO]),
      s("INSERT INTO devolucion_detalle (id, negocio_id, creado_en, devolucion_id, detalle_venta_id, cantidad_milesimas, monto_centavos) VALUES ('rw1-d', ?, '2025-04-06T05:59:00.000Z', 'rw1', 'w1-1', 1000, 333)", [NEGOCIO]),
    ]);
    // Mayo: renglones sin costo guardado de un producto de $3.33 en cantidades que redondean
    // distinto una por una que juntas, uno sin costo devuelto en dos partes hasta quedar en nada
    // (su producto se vendió otra vez con costo), otro que era lo único vendido de su producto, otro
    // devuelto a medias, tasas de 8% y 16% con devoluciones de igual importe, un cliente con el
    // mismo nombre que otro, fiado sin cliente y productos con existencia que no se venden.
    const articulo = (id: string, nombre: string, costo: number | null) =>
      s('INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos, costo_centavos) VALUES (?, ?, ?, ?, 1000, ?)', [id, NEGOCIO, '2025-01-01T00:00:00.000Z', nombre, costo]);
    const venta = (id: string, en: string, total: number, o: { cliente?: string; anulada?: boolean } = {}) =>
      s(
        'INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos, cliente_id, anulado_en, anulado_por, motivo_anulacion) ' +
          "VALUES (?, ?, ?, 'equipo-1', ?, ?, 0, ?, ?, ?, ?)",
        [id, NEGOCIO, en, DUENO, total, o.cliente ?? null, o.anulada ? en : null, o.anulada ? DUENO : null, o.anulada ? 'Error' : null],
      );
    const renglon = (id: string, ventaId: string, articuloId: string, milesimas: number, importe: number, tasa: number, iva: number, costo: number | null) =>
      s(
        'INSERT INTO detalle_venta (id, negocio_id, creado_en, venta_id, articulo_id, cantidad_milesimas, precio_unitario_centavos, importe_centavos, descuento_centavos, iva_puntos_base, iva_centavos, costo_unitario_centavos, ahorro_centavos) ' +
          "VALUES (?, ?, '2025-05-01T00:00:00.000Z', ?, ?, ?, 1000, ?, 0, ?, ?, ?, 0)",
        [id, NEGOCIO, ventaId, articuloId, milesimas, importe, tasa, iva, costo],
      );
    const cobro = (id: string, ventaId: string, metodo: string, monto: number) =>
      s("INSERT INTO cobro (id, negocio_id, creado_en, venta_id, metodo_pago, monto_centavos, recibido_centavos) VALUES (?, ?, '2025-05-01T00:00:00.000Z', ?, ?, ?, ?)", [
        id,
        NEGOCIO,
        ventaId,
        metodo,
        monto,
        metodo === 'fiado' ? 0 : monto,
      ]);
    const devolucion = (id: string, en: string, ventaId: string, detalleId: string, milesimas: number, monto: number) => [
      s("INSERT INTO devolucion (id, negocio_id, creado_en, venta_id, usuario_id, forma, monto_centavos, motivo) VALUES (?, ?, ?, ?, ?, 'efectivo', ?, 'x')", [id, NEGOCIO, en, ventaId, DUENO, monto]),
      s('INSERT INTO devolucion_detalle (id, negocio_id, creado_en, devolucion_id, detalle_venta_id, cantidad_milesimas, monto_centavos) VALUES (?, ?, ?, ?, ?, ?, ?)', [
        `${id}-d`,
        NEGOCIO,
        en,
        id,
        detalleId,
        milesimas,
        monto,
      ]),
    ];
    const entrada = (id: string, articuloId: string, milesimas: number) =>
      s("INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo) VALUES (?, ?, '2025-01-01T00:00:00.000Z', ?, ?, 'entrada_inicial')", [
        id,
        NEGOCIO,
        articuloId,
        milesimas,
      ]);
    await e.adaptador.ejecutarLote([
      articulo('f', 'Clavo', 333),
      articulo('g', 'Tornillo', null),
      articulo('h', 'Foco', 2500),
      articulo('i', 'Foco', 2600),
      articulo('j', 'Pila', 1200),
      articulo('k', 'Lija', null),
      s("INSERT INTO cliente (id, negocio_id, creado_en, nombre) VALUES ('pepe2', ?, '2025-01-01T00:00:00.000Z', 'Pepe'), ('ana', ?, '2025-01-01T00:00:00.000Z', 'Ana')", [NEGOCIO, NEGOCIO]),
      entrada('mi-f', 'f', 5000),
      entrada('mi-h', 'h', 3000),
      entrada('mi-i', 'i', 2000),
      entrada('mi-j', 'j', 4000),
      entrada('mi-g', 'g', 1000),
      venta('x1', '2025-05-02T17:00:00.000Z', 5000, { cliente: 'pepe2' }),
      renglon('x1-1', 'x1', 'f', 1, 1, 1600, 0, null),
      renglon('x1-2', 'x1', 'f', 1, 1, 1600, 0, null),
      renglon('x1-3', 'x1', 'f', 2, 1, 1600, 0, null),
      renglon('x1-4', 'x1', 'g', 2000, 2000, 800, 148, null),
      renglon('x1-5', 'x1', 'h', 3000, 2997, 800, 222, 2500),
      renglon('x1-6', 'x1', 'k', 1000, 1, 0, 0, 700),
      cobro('cx1', 'x1', 'fiado', 5000),
      venta('x2', '2025-05-03T17:00:00.000Z', 3001),
      renglon('x2-1', 'x2', 'f', 1, 1, 0, 0, null),
      renglon('x2-2', 'x2', 'i', 1000, 3000, 1600, 414, null),
      cobro('cx2a', 'x2', 'fiado', 1000),
      cobro('cx2b', 'x2', 'efectivo', 2001),
      venta('x3', '2025-05-04T17:00:00.000Z', 1000, { cliente: 'pepe' }),
      renglon('x3-1', 'x3', 'g', 1000, 1000, 800, 74, 900),
      cobro('cx3', 'x3', 'transferencia', 1000),
      // Una venta cancelada de la pila: no cuenta como venta en mayo.
      venta('x4', '2025-05-05T17:00:00.000Z', 1200, { cliente: 'ana', anulada: true }),
      renglon('x4-1', 'x4', 'j', 1000, 1200, 0, 0, 1200),
      cobro('cx4', 'x4', 'efectivo', 1200),
      // El tornillo de x1 vuelve en dos partes hasta no quedar nada; el foco de x1, a medias.
      ...devolucion('rx1', '2025-05-06T17:00:00.000Z', 'x1', 'x1-4', 500, 500),
      ...devolucion('rx2', '2025-05-07T17:00:00.000Z', 'x1', 'x1-4', 1500, 1500),
      ...devolucion('rx3', '2025-05-08T17:00:00.000Z', 'x1', 'x1-5', 1000, 999),
      ...devolucion('rx6', '2025-05-08T18:00:00.000Z', 'x1', 'x1-6', 1000, 1),
      ...devolucion('rx4', '2025-05-09T17:00:00.000Z', 'x2', 'x2-2', 250, 750),
      ...devolucion('rx5', '2025-05-09T18:00:00.000Z', 'x2', 'x2-2', 250, 750),
    ]);
  });
  afterAll(async () => {
    await e?.cerrar();
  });
  afterEach(() => regresarZona());

  it.each(['America/Mexico_City', 'Asia/Tokyo', 'Asia/Kolkata'])('en %s', async (zona) => {
    regresarZona = fijarZona(zona);
    for (const p of PERIODOS) {
      const { ventas, devoluciones } = await leerVentasYDevoluciones(e.adaptador, NEGOCIO, p);
      expect(await leerVentasPorDia(e.adaptador, NEGOCIO, p)).toEqual(ventasPorDia(ventas, devoluciones));
      expect(await leerRentabilidad(e.adaptador, NEGOCIO, p)).toEqual(rentabilidadPorProducto(await leerRenglonesVendidos(e.adaptador, NEGOCIO, p)));
      expect(ivaPorTasa(await leerIvaSumado(e.adaptador, NEGOCIO, p))).toEqual(ivaPorTasa(await leerIvaDelPeriodo(e.adaptador, NEGOCIO, p)));
      expect((await leerIvaSumado(e.adaptador, NEGOCIO, p)).fiadoCentavos).toBe((await leerIvaDelPeriodo(e.adaptador, NEGOCIO, p)).fiadoCentavos);
      expect(await leerVentasPorCajero(e.adaptador, NEGOCIO, p)).toEqual(ventasPorCajero(await leerVentasConCajero(e.adaptador, NEGOCIO, p)));
      expect(await leerVentasPorCliente(e.adaptador, NEGOCIO, p)).toEqual(ventasPorCliente(await leerVentasConCliente(e.adaptador, NEGOCIO, p)));
      const inventario = await leerFilasInventario(e.adaptador, NEGOCIO);
      expect(productosSinVenta(await leerSinVenta(e.adaptador, NEGOCIO, p))).toEqual(
        productosSinVenta(conVentas(inventario, await leerVentasPorArticulo(e.adaptador, NEGOCIO, p))),
      );
    }
  });

  it('la devolución parcial redondea hacia abajo y el costo hacia arriba, renglón por renglón', async () => {
    regresarZona = fijarZona('America/Mexico_City');
    const r = await leerRentabilidad(e.adaptador, NEGOCIO, { desdeDia: '2025-04-01', hastaDia: '2025-04-30' });
    expect(r.productos.map((p) => [p.nombre, p.cantidadMilesimas, p.ventaCentavos, p.costoCentavos, p.costoEstimado])).toEqual([
      // (1001 − 1) × 2/3 = 666.67 → 666; 2 × 333 = 666.
      ['Frijol', 2000, 666, 666, false],
      // Sin costo guardado: 1.5 × $30.00 de hoy.
      ['Escoba', 1500, 500, 4500, true],
    ]);
  });
});
