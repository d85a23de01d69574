// Lectores de la caja contra el host real: qué sesión abierta vale cuando hay
// dos, el resumen de una sesión con ventas y movimientos de todo tipo, sus
// entradas y salidas, y el último corte.
import { describe, expect, it } from 'vitest';
import {
  abrirCaja,
  hacerCorte,
  leerMovimientosSesion,
  leerResumenSesion,
  leerSesionAbierta,
  leerUltimoCorte,
  registrarMovimientoEfectivo,
} from '../../src/modulos/caja';
import { DISPOSITIVO, DUENO, NEGOCIO, type EscenarioCaja, usarEscenarioCaja } from '../ayudantes/escenarios/caja';

describe('lectores de la caja', () => {
  let e: EscenarioCaja;

  usarEscenarioCaja((x) => (e = x));

  /** Una sesión como las que llegan de la nube, abierta en otra computadora o en esta. */
  const sesionLlegada = (id: string, dispositivo: string, abiertaEn: string, cerradaEn: string | null = null) =>
    e.ejecutar(
      'INSERT INTO sesion_caja (id, negocio_id, creado_en, dispositivo_id, abierta_por, abierta_en, cerrada_por, cerrada_en, ' +
        'efectivo_contado_centavos, dejado_centavos) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)',
      [id, NEGOCIO, abiertaEn, dispositivo, e.cajera, abiertaEn, cerradaEn && e.cajera, cerradaEn, cerradaEn && 100, cerradaEn && 0],
    );

  it('con dos sesiones abiertas vale la de esta computadora, luego la más nueva, luego el id mayor', async () => {
    await sesionLlegada('01950000-0000-7000-8000-00000000000b', 'otra-compu', '2025-03-03T18:00:00.000Z');
    await sesionLlegada('01950000-0000-7000-8000-00000000000a', DISPOSITIVO, '2025-03-03T12:00:00.000Z');
    expect((await leerSesionAbierta(e.adaptador, NEGOCIO))?.id).toBe('01950000-0000-7000-8000-00000000000a');

    await e.vaciarCaja();
    await sesionLlegada('01950000-0000-7000-8000-00000000000a', 'compu-1', '2025-03-03T12:00:00.000Z');
    await sesionLlegada('01950000-0000-7000-8000-00000000000c', 'compu-2', '2025-03-03T18:00:00.000Z');
    await sesionLlegada('01950000-0000-7000-8000-00000000000b', 'compu-3', '2025-03-03T18:00:00.000Z');
    expect((await leerSesionAbierta(e.adaptador, NEGOCIO))?.id).toBe('01950000-0000-7000-8000-00000000000c');

    // Sin el ajuste de esta computadora no hay preferencia, pero se sigue leyendo.
    await e.ejecutar("DELETE FROM ajuste_dispositivo WHERE clave = 'dispositivo_id'");
    try {
      expect((await leerSesionAbierta(e.adaptador, NEGOCIO))?.id).toBe('01950000-0000-7000-8000-00000000000c');
    } finally {
      await e.ejecutar("INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES ('dispositivo_id', ?, ?)", [DISPOSITIVO, e.relojCaja()]);
    }
  });

  it('el último corte es el de cierre más reciente y, a la par, el insertado después', async () => {
    expect(await leerUltimoCorte(e.adaptador, NEGOCIO)).toBeNull();
    await sesionLlegada('01950000-0000-7000-8000-0000000000f2', 'compu-1', '2025-03-01T12:00:00.000Z', '2025-03-02T12:00:00.000Z');
    await sesionLlegada('01950000-0000-7000-8000-0000000000f1', 'compu-1', '2025-03-01T12:00:00.000Z', '2025-03-02T12:00:00.000Z');
    await sesionLlegada('01950000-0000-7000-8000-0000000000f3', 'compu-1', '2025-02-01T12:00:00.000Z', '2025-02-02T12:00:00.000Z');
    await sesionLlegada('01950000-0000-7000-8000-0000000000f4', 'compu-1', '2025-03-03T12:00:00.000Z');
    expect(await leerUltimoCorte(e.adaptador, NEGOCIO)).toEqual({ sesionId: '01950000-0000-7000-8000-0000000000f1', dejadoCentavos: 0 });
  });

  it('resumen: sumas por tipo, esperado, formas de pago sin las ventas canceladas y quién abrió y cortó', async () => {
    const { sesionId } = await abrirCaja({ ...e.como(e.cajera), fondoInicialCentavos: 50000 }, e.caja);
    await registrarMovimientoEfectivo({ ...e.como(e.cajera), tipo: 'entrada', montoCentavos: 2000, motivo: 'Cambio' }, e.caja);
    await registrarMovimientoEfectivo({ ...e.como(e.cajera), tipo: 'salida', montoCentavos: 7000, motivo: 'Hielo' }, e.caja);

    const ahora = e.relojCaja();
    const venta = (id: string, folio: number, total: number, anulada: boolean) =>
      e.ejecutar(
        'INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos, folio, ' +
          'sesion_caja_id, anulado_en, anulado_por, motivo_anulacion) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?)',
        [id, NEGOCIO, ahora, DISPOSITIVO, e.cajera, total, folio, sesionId, anulada ? ahora : null, anulada ? DUENO : null, anulada ? 'Error' : null],
      );
    const cobro = (id: string, ventaId: string, metodo: string, monto: number) =>
      e.ejecutar(
        'INSERT INTO cobro (id, negocio_id, creado_en, venta_id, metodo_pago, monto_centavos, recibido_centavos) VALUES (?, ?, ?, ?, ?, ?, ?)',
        [id, NEGOCIO, ahora, ventaId, metodo, monto, monto],
      );
    const efectivo = (id: string, tipo: string, monto: number, ventaId: string | null = null) =>
      e.ejecutar(
        'INSERT INTO movimiento_efectivo (id, negocio_id, creado_en, sesion_caja_id, usuario_id, monto_centavos, tipo, venta_id) ' +
          'VALUES (?, ?, ?, ?, ?, ?, ?, ?)',
        [id, NEGOCIO, ahora, sesionId, e.cajera, monto, tipo, ventaId],
      );
    // Venta 1: mixta. Venta 2: en efectivo. Venta 3: en efectivo y cancelada.
    await venta('v1', 1, 30000, false);
    await cobro('c1', 'v1', 'efectivo', 10000);
    await cobro('c2', 'v1', 'transferencia', 20000);
    await efectivo('m1', 'venta', 10000, 'v1');
    await venta('v2', 2, 4500, false);
    await cobro('c3', 'v2', 'efectivo', 4500);
    await efectivo('m2', 'venta', 4500, 'v2');
    await venta('v3', 3, 8000, true);
    await cobro('c4', 'v3', 'efectivo', 8000);
    await efectivo('m3', 'venta', 8000, 'v3');
    await efectivo('m4', 'anulacion', -8000, 'v3');
    await efectivo('m5', 'devolucion', -1500, 'v2');
    await efectivo('m6', 'abono', 3000);

    const abierta = await leerResumenSesion(e.adaptador, NEGOCIO, sesionId);
    expect(abierta).toEqual({
      sesionId,
      abiertaEn: ahora,
      abiertaPor: 'Carla',
      cerradaEn: null,
      cerradaPor: null,
      contadoCentavos: null,
      fondoCentavos: 50000,
      ventasEfectivoCentavos: 22500,
      abonosCentavos: 3000,
      entradasCentavos: 2000,
      salidasCentavos: -7000,
      devolucionesCentavos: -9500,
      esperadoCentavos: 61000,
      ventasPorForma: [
        { metodoPago: 'efectivo', totalCentavos: 14500, tickets: 2 },
        { metodoPago: 'transferencia', totalCentavos: 20000, tickets: 1 },
      ],
    });

    e.relojCaja.avanzar(3_600_000);
    await hacerCorte({ ...e.como(DUENO), contadoCentavos: 60000 }, e.caja);
    expect(await leerResumenSesion(e.adaptador, NEGOCIO, sesionId)).toMatchObject({
      cerradaEn: e.relojCaja(),
      cerradaPor: 'Rosa',
      contadoCentavos: 60000,
      esperadoCentavos: 61000,
    });
    expect(await leerResumenSesion(e.adaptador, NEGOCIO, 'no-existe')).toBeNull();
  });

  it('una sesión recién abierta sin movimientos resume en ceros', async () => {
    const { sesionId } = await abrirCaja({ ...e.como(e.cajera), fondoInicialCentavos: 0 }, e.caja);
    expect(await leerResumenSesion(e.adaptador, NEGOCIO, sesionId)).toMatchObject({
      fondoCentavos: 0,
      ventasEfectivoCentavos: 0,
      devolucionesCentavos: 0,
      esperadoCentavos: 0,
      ventasPorForma: [],
    });
  });

  it('entradas y salidas de la sesión, la más nueva primero, con quién las hizo', async () => {
    const { sesionId } = await abrirCaja({ ...e.como(e.cajera), fondoInicialCentavos: 10000 }, e.caja);
    const mover = (actor: string, tipo: 'entrada' | 'salida', montoCentavos: number, motivo: string) =>
      registrarMovimientoEfectivo({ ...e.como(actor), tipo, montoCentavos, motivo }, e.caja);
    await mover(e.cajera, 'entrada', 500, 'Primera');
    // Mismo instante: manda el id, que sube en el orden en que se hicieron.
    await mover(e.cajera2, 'salida', 300, 'Segunda');
    e.relojCaja.avanzar(1000);
    await mover(DUENO, 'entrada', 700, 'Tercera');
    const lista = await leerMovimientosSesion(e.adaptador, NEGOCIO, sesionId);
    expect(lista.map((m) => [m.motivo, m.tipo, m.montoCentavos, m.usuario])).toEqual([
      ['Tercera', 'entrada', 700, 'Rosa'],
      ['Segunda', 'salida', -300, 'Cintia'],
      ['Primera', 'entrada', 500, 'Carla'],
    ]);
  });
});
