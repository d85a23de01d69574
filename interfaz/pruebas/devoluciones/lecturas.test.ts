// Lecturas de ventas guardadas y constancia de reimpresión contra el host real.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  anularVenta,
  dependenciasVentasDelDia,
  devolverVenta,
  leerResumenVentas,
  leerUltimaVentaId,
  leerVentaCompleta,
  leerVentasDelPeriodo,
  leerVentasPorFolio,
  type DependenciasVentasDelDia,
} from '../../src/modulos/devoluciones';
import { reimprimirTicket } from '../../src/modulos/ventas';
import { registrarVenta, type EntradaRegistrarVenta } from '../../src/modulos/ventas/registrar';
import { DUENO, resultado } from '../ayudantes/escenarios/caja';
import { abrirEscenarioVenta, NEGOCIO, paquetes, suelto, type EscenarioVenta } from '../ayudantes/escenarios/venta';

describe('ventas guardadas', () => {
  let e: EscenarioVenta;
  let d: DependenciasVentasDelDia;

  beforeAll(async () => {
    e = await abrirEscenarioVenta();
    d = { ...dependenciasVentasDelDia(e.adaptador), reloj: e.relojCaja, generarId: e.deps.generarId };
  });
  afterAll(async () => {
    await e?.cerrar();
  });

  const vender = (extra: Pick<EntradaRegistrarVenta, 'renglones' | 'pagos'> & Partial<EntradaRegistrarVenta>) =>
    registrarVenta({ ...e.como(e.cajera), ...extra }, e.venta);

  it('la lista, el resumen, la venta completa y la última venta cuentan cancelaciones y devoluciones', async () => {
    e.activar();
    e.relojCaja.avanzar(3_600_000);
    const desde = e.relojCaja();
    await e.ejecutar("UPDATE articulo SET codigo = '750100' WHERE id = ?", [e.a.refresco]);
    await e.ejecutar("UPDATE presentacion SET codigo = '750112' WHERE id = ?", [e.a.cajaRefresco]);
    await e.ejecutar("UPDATE articulo SET nombre = 'Costal grande' WHERE id = ?", [e.a.costal]);

    // Costal 100.00 + caja de refresco 200.00 + refresco 18.50 = 318.50: 18.50 fiados y 300.00 por transferencia.
    const mixta = await vender({
      renglones: [suelto(e.a.costal, 1000), paquetes(e.a.refresco, e.a.cajaRefresco, 1), suelto(e.a.refresco, 1000)],
      pagos: [
        { metodoPago: 'transferencia', recibidoCentavos: 30000 },
        { metodoPago: 'fiado', recibidoCentavos: 1850 },
      ],
      clienteId: e.c.pepe,
    });
    e.relojCaja.avanzar(1000);
    const cancelada = await vender({ renglones: [suelto(e.a.costal, 1000)], pagos: [{ metodoPago: 'efectivo', recibidoCentavos: 10000 }] });
    await anularVenta({ ...e.como(DUENO), ventaId: cancelada.venta.id, motivo: 'Prueba' }, d);
    const [costal, caja] = mixta.detalles;
    e.relojCaja.avanzar(1000);
    await devolverVenta({ ...e.como(DUENO), ventaId: mixta.venta.id, renglones: [{ detalleId: caja!.id, cantidadMilesimas: 12000 }], forma: 'transferencia' }, d);
    const hasta = new Date(Date.parse(e.relojCaja()) + 1).toISOString();

    const completa = await leerVentaCompleta(e.adaptador, NEGOCIO, { id: mixta.venta.id });
    expect(completa).toMatchObject({ folio: mixta.folio, cajero: 'Carla', anuladoEn: null, devueltoCentavos: 20000, clienteNombre: 'Don Pepe' });
    expect(completa!.devueltas).toEqual({ [costal!.id]: 0, [caja!.id]: 12000, [mixta.detalles[2]!.id]: 0 });
    expect(completa!.codigos).toEqual({ [costal!.id]: null, [caja!.id]: '750112', [mixta.detalles[2]!.id]: '750100' });
    // Lo guardado vuelve tal cual: el ticket se puede rehacer.
    expect(completa!.registro).toEqual({ venta: mixta.venta, detalles: mixta.detalles, cobros: mixta.cobros });
    expect(await leerVentaCompleta(e.adaptador, NEGOCIO, { id: 'no-existe' })).toBeNull();

    const lista = await leerVentasDelPeriodo(e.adaptador, NEGOCIO, { desde, hasta });
    expect(lista).toEqual([
      expect.objectContaining({ id: cancelada.venta.id, usuario: 'Carla', formas: 'efectivo', articulos: 1, anuladoEn: expect.any(String), motivoAnulacion: 'Prueba' }),
      expect.objectContaining({ id: mixta.venta.id, totalCentavos: 31850, formas: 'fiado, transferencia', articulos: 3, anuladoEn: null, devueltoCentavos: 20000 }),
    ]);
    expect(await leerUltimaVentaId(e.adaptador, NEGOCIO)).toBe(cancelada.venta.id);

    expect(await leerResumenVentas(e.adaptador, NEGOCIO, { desde, hasta })).toEqual({
      tickets: 1,
      ventasCentavos: 31850,
      canceladas: 1,
      devolucionesCentavos: 20000,
      porForma: [
        { metodoPago: 'fiado', totalCentavos: 1850, tickets: 1 },
        { metodoPago: 'transferencia', totalCentavos: 30000, tickets: 1 },
      ],
    });
  });

  it('devuelve todas las ventas de un folio que dieron dos computadoras', async () => {
    e.activar();
    const propia = await vender({ renglones: [suelto(e.a.costal, 1000)], pagos: [{ metodoPago: 'transferencia', recibidoCentavos: 10000 }] });
    const otra = e.deps.generarId();
    await e.ejecutar(
      'INSERT INTO venta (id, negocio_id, dispositivo_id, usuario_id, total_centavos, cambio_centavos, descuento_centavos, redondeo_efectivo_centavos, creado_en, folio) ' +
        "VALUES (?, ?, 'otra-computadora', ?, 500, 0, 0, 0, ?, ?)",
      [otra, NEGOCIO, e.cajera2, e.relojCaja(), propia.folio],
    );
    const encontradas = await leerVentasPorFolio(e.adaptador, NEGOCIO, propia.folio);
    expect(new Set(encontradas.map((v) => v.id))).toEqual(new Set([propia.venta.id, otra]));
    expect(encontradas.find((v) => v.id === otra)).toMatchObject({ usuario: 'Cintia', formas: '', articulos: 0 });
  });

  it('la reimpresión queda en la bitácora para quien solo vende, y se rehúsa a quien no vende ni ve las ventas', async () => {
    e.activar();
    const venta = await vender({ renglones: [suelto(e.a.costal, 1000)], pagos: [{ metodoPago: 'transferencia', recibidoCentavos: 10000 }] });
    const cuenta = async () => (await e.filas('SELECT (SELECT count(*) FROM bitacora_auditoria) AS b, (SELECT count(*) FROM cola_cambios) AS c'))[0];
    const antes = await cuenta();
    expect(await resultado(reimprimirTicket(e.adaptador, { ...e.como(e.bodeguero), ventaId: venta.venta.id, folio: venta.folio }, d))).toBe('sin_permiso');
    expect(await cuenta()).toEqual(antes);
    await reimprimirTicket(e.adaptador, { ...e.como(e.vendedor), ventaId: venta.venta.id, folio: venta.folio }, d);
    const [b] = await e.filas("SELECT id, usuario_id, entidad, valor_nuevo FROM bitacora_auditoria WHERE accion = 'reimprimir_ticket' AND entidad_id = ?", [venta.venta.id]);
    expect(b).toMatchObject({ usuario_id: e.vendedor, entidad: 'venta', valor_nuevo: JSON.stringify({ folio: String(venta.folio) }) });
    // Solo la bitácora va a la cola: la venta no cambió.
    expect(await e.filas('SELECT entidad, entidad_id FROM cola_cambios ORDER BY rowid DESC LIMIT 1')).toEqual([{ entidad: 'bitacora_auditoria', entidad_id: b!.id }]);
    expect((await cuenta())).toEqual({ b: (antes!.b as number) + 1, c: (antes!.c as number) + 1 });
  });
});
