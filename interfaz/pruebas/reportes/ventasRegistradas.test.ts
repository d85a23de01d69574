// Los reportes leen lo que escriben las operaciones de venta de verdad:
// `registrarVenta`, la cancelación y la devolución, sobre el host real.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { anularVenta, devolverVenta } from '../../src/modulos/devoluciones';
import type { AdaptadorReportes } from '../../src/modulos/reportes';
import {
  leerIvaDelPeriodo,
  leerRenglonesVendidos,
  leerVentasConCajero,
  leerVentasYDevoluciones,
  ivaPorTasa,
  rentabilidadPorProducto,
  ventasPorCajero,
  ventasPorDia,
} from '../../src/modulos/reportes';
import { registrarVenta } from '../../src/modulos/ventas/registrar';
import { DUENO } from '../ayudantes/escenarios/caja';
import { NEGOCIO, suelto } from '../ayudantes/escenarios/venta';
import { abrirEscenarioReportes, type EscenarioReportes } from './escenarioReportes';

describe('reportes de ventas registradas', () => {
  let e: EscenarioReportes['e'];
  let cerrar = async () => {};
  let devuelto = 0;
  let d: EscenarioReportes['d'];

  beforeAll(async () => {
    let vender: EscenarioReportes['vender'];
    ({ e, d, vender, cerrar } = await abrirEscenarioReportes());
    e.relojCaja.fijar('2025-03-03T15:00:00.000Z');
    const primera = await vender([suelto(e.a.frijol, 2000)], [{ metodoPago: 'efectivo', recibidoCentavos: 10000 }]);
    const cancelada = await vender([suelto(e.a.refresco, 1000)], [{ metodoPago: 'efectivo', recibidoCentavos: 2000 }]);
    await vender([suelto(e.a.frijol, 1000), suelto(e.a.refresco, 1000)], [{ metodoPago: 'transferencia', recibidoCentavos: 5050 }]);
    e.relojCaja.fijar('2025-03-03T16:00:00.000Z');
    await anularVenta({ ...e.como(DUENO), ventaId: cancelada, motivo: 'Se equivocó de producto' }, d);
    const [renglon] = (await e.filas('SELECT id FROM detalle_venta WHERE venta_id = ?', [primera])) as { id: string }[];
    e.relojCaja.fijar('2025-03-03T17:00:00.000Z');
    devuelto = (
      await devolverVenta({ ...e.como(DUENO), ventaId: primera, renglones: [{ detalleId: renglon!.id, cantidadMilesimas: 1000 }], forma: 'efectivo' }, d)
    ).montoCentavos;
  });
  afterAll(async () => {
    await cerrar();
  });

  const DIA = { desdeDia: '2025-03-03', hastaDia: '2025-03-03' };

  it('ventas por día y por cajero: la cancelada aparte, la devolución restada', async () => {
    const { ventas, devoluciones } = await leerVentasYDevoluciones(e.adaptador, NEGOCIO, DIA);
    const r = ventasPorDia(ventas, devoluciones);
    expect(devuelto).toBe(3200);
    expect(r.dias).toHaveLength(1);
    expect(r.total).toMatchObject({
      tickets: 2,
      canceladas: 1,
      ventasCentavos: 6400 + 5050,
      devolucionesCentavos: 3200,
      totalCentavos: 6400 + 5050 - 3200,
      efectivoCentavos: 6400,
      transferenciaCentavos: 5050,
      fiadoCentavos: 0,
    });
    const cajeros = ventasPorCajero(await leerVentasConCajero(e.adaptador, NEGOCIO, DIA));
    expect(cajeros.filas).toEqual([expect.objectContaining({ usuarioId: e.cajera, tickets: 2, canceladas: 1, totalCentavos: 11450 })]);
  });

  it('la ganancia por producto usa el costo guardado en cada renglón y descuenta lo devuelto', async () => {
    const r = rentabilidadPorProducto(await leerRenglonesVendidos(e.adaptador, NEGOCIO, DIA));
    expect(r.productos.map((p) => [p.nombre, p.cantidadMilesimas, p.ventaCentavos, p.costoCentavos, p.costoEstimado])).toEqual([
      ['Frijol', 2000, 6400, 5000, false],
      ['Refresco', 1000, 1850, 1200, false],
    ]);
    expect(r.total).toMatchObject({ ventaCentavos: 8250, costoCentavos: 6200, gananciaCentavos: 2050, costoEstimado: false });
  });

  it('el IVA por tasa cuadra con el IVA que guardó la venta', async () => {
    const lectura = await leerIvaDelPeriodo(e.adaptador, NEGOCIO, DIA);
    const r = ivaPorTasa(lectura);
    const { ventas } = await leerVentasYDevoluciones(e.adaptador, NEGOCIO, DIA);
    const ivaGuardado = ventas.filter((v) => !v.anulada).reduce((s, v) => s + v.ivaCentavos, 0);
    expect(ivaGuardado).toBeGreaterThan(0);
    expect(r.total).toMatchObject({ vendidoCentavos: 11450, devueltoCentavos: 3200, netoCentavos: 8250, ivaCentavos: ivaGuardado });
  });

  /** Deja pasar la primera consulta y, antes de responderla, guarda algo más. */
  const conEscrituraEnMedio = (escribir: () => Promise<unknown>): AdaptadorReportes => {
    let hecha = false;
    return {
      async consultar(sql, parametros) {
        const filas = await e.adaptador.consultar(sql, parametros);
        if (!hecha) {
          hecha = true;
          await escribir();
        }
        return filas;
      },
    };
  };

  // Al final: escriben en el día que leen las pruebas de arriba.
  it.each<[string, (a: AdaptadorReportes) => Promise<unknown>, () => Promise<unknown>]>([
    [
      'el IVA con una venta fiada guardada entre sus consultas',
      (a) => leerIvaDelPeriodo(a, NEGOCIO, DIA),
      () => registrarVenta({ ...e.como(e.cajera), renglones: [suelto(e.a.refresco, 1000)], pagos: [{ metodoPago: 'fiado', recibidoCentavos: 1850 }], clienteId: e.c.pepe }, e.venta),
    ],
    [
      'las ventas y devoluciones con una devolución guardada entre sus consultas',
      (a) => leerVentasYDevoluciones(a, NEGOCIO, DIA),
      async () => {
        const [r] = (await e.filas("SELECT d.id FROM detalle_venta d JOIN cobro c ON c.venta_id = d.venta_id WHERE c.metodo_pago = 'transferencia' ORDER BY d.rowid LIMIT 1")) as { id: string }[];
        const [v] = (await e.filas('SELECT venta_id FROM detalle_venta WHERE id = ?', [r!.id])) as { venta_id: string }[];
        await devolverVenta({ ...e.como(DUENO), ventaId: v!.venta_id, renglones: [{ detalleId: r!.id, cantidadMilesimas: 1000 }], forma: 'transferencia' }, d);
      },
    ],
  ])('%s es una sola lectura', async (_, leer, escribir) => {
    e.relojCaja.fijar('2025-03-03T18:00:00.000Z');
    const antes = await leer(e.adaptador);
    expect(await leer(conEscrituraEnMedio(escribir))).toEqual(antes);
    expect(await leer(e.adaptador)).not.toEqual(antes);
  });
});
