// Los lectores que suman en la base dan lo mismo que leer renglón por renglón
// y agregar en memoria: en varias zonas (también una de media hora, con una
// venta a media hora de la medianoche local), con devoluciones parciales que
// redondean y costos que suben al centavo.
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import {
  ivaPorTasa,
  leerIvaDelPeriodo,
  leerIvaSumado,
  leerRenglonesVendidos,
  leerRentabilidad,
  leerVentasConCajero,
  leerVentasConCliente,
  leerVentasPorCajero,
  leerVentasPorCliente,
  leerVentasPorDia,
  leerVentasYDevoluciones,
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
