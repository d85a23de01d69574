// Cancelar y devolver ventas guardadas contra el host real: cada venta se
// escribe antes con `registrarVenta`, y se mira lo que queda en cada tabla.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { hacerCorte } from '../../src/modulos/caja';
import {
  anularVenta,
  dependenciasVentasDelDia,
  devolverVenta,
  type DependenciasVentasDelDia,
  type EntradaAnularVenta,
  type EntradaDevolverVenta,
} from '../../src/modulos/devoluciones';
import { registrarVenta, type RenglonVenta } from '../../src/modulos/ventas/registrar';
import type { Pago } from '../../src/modulos/ventas/reglas';
import { DUENO, resultado } from '../ayudantes/escenarios/caja';
import { abrirEscenarioVenta, NEGOCIO, suelto, type EscenarioVenta } from '../ayudantes/escenarios/venta';

describe('cancelar y devolver ventas', () => {
  let e: EscenarioVenta;
  let d: DependenciasVentasDelDia;

  beforeAll(async () => {
    e = await abrirEscenarioVenta();
    d = { ...dependenciasVentasDelDia(e.adaptador), reloj: e.relojCaja, generarId: e.deps.generarId };
  });
  afterAll(async () => {
    await e?.cerrar();
  });
  beforeEach(async () => {
    e.activar();
    await e.asegurarSesion();
  });

  const efectivo = (recibidoCentavos: number): Pago => ({ metodoPago: 'efectivo', recibidoCentavos });
  const transferencia = (recibidoCentavos: number): Pago => ({ metodoPago: 'transferencia', recibidoCentavos });
  const fiado = (recibidoCentavos: number): Pago => ({ metodoPago: 'fiado', recibidoCentavos });
  const vender = async (renglones: RenglonVenta[], pagos: Pago[], clienteId: string | null = null) =>
    (await registrarVenta({ ...e.como(e.cajera), renglones, pagos, clienteId }, e.venta)).venta.id;
  const anular = (ventaId: string, actor: string, extra: Partial<EntradaAnularVenta> = {}) =>
    anularVenta({ ...e.como(actor), ventaId, motivo: 'Se equivocó de producto', ...extra }, d);
  const devolver = (ventaId: string, extra: Partial<EntradaDevolverVenta> & Pick<EntradaDevolverVenta, 'renglones' | 'forma'>, actor = DUENO) =>
    devolverVenta({ ...e.como(actor), ventaId, ...extra }, d);
  const renglones = async (ventaId: string) =>
    (await e.filas('SELECT id, articulo_id FROM detalle_venta WHERE venta_id = ? ORDER BY rowid', [ventaId])) as { id: string; articulo_id: string }[];
  const esperado = async () => {
    const sesion = await e.asegurarSesion();
    return (await e.filas('SELECT coalesce(sum(monto_centavos), 0) AS n FROM movimiento_efectivo WHERE sesion_caja_id = ?', [sesion]))[0]!.n as number;
  };
  const saldo = async (clienteId: string) =>
    (await e.filas('SELECT coalesce(sum(monto_centavos), 0) AS n FROM movimiento_fiado WHERE cliente_id = ?', [clienteId]))[0]!.n as number;
  /** Todo lo que cancelar o devolver puede escribir. */
  const huella = async () =>
    (
      await e.filas(`
        SELECT (SELECT count(*) FROM devolucion) AS devolucion, (SELECT count(*) FROM devolucion_detalle) AS renglones,
               (SELECT count(*) FROM movimiento_inventario) AS inventario, (SELECT count(*) FROM movimiento_efectivo) AS efectivo,
               (SELECT count(*) FROM movimiento_fiado) AS fiado, (SELECT count(*) FROM cola_cambios) AS cola,
               (SELECT count(*) FROM bitacora_auditoria) AS bitacora,
               (SELECT group_concat(id || ':' || version || ':' || coalesce(anulado_en, '-'), ',') FROM venta) AS ventas`)
    )[0]!;

  describe('cancelación', () => {
    it('revierte existencias, efectivo y fiado, marca la venta y deja su rastro y su cola', async () => {
      const antes = { jabon: await e.existencia(e.a.jabon), costal: await e.existencia(e.a.costal), caja: await esperado(), pepe: await saldo(e.c.pepe) };
      // Jabón 10.00 + costal 100.00 = 110.00: 30.00 fiados a Don Pepe y 80.00 en efectivo.
      const venta = await vender([suelto(e.a.jabon, 1000), suelto(e.a.costal, 1000)], [fiado(3000), efectivo(10000)], e.c.pepe);
      expect(await esperado()).toBe(antes.caja + 8000);
      await anular(venta, DUENO, { motivo: '  Cliente arrepentido  ' });

      expect(await e.existencia(e.a.jabon)).toBe(antes.jabon);
      expect(await e.existencia(e.a.costal)).toBe(antes.costal);
      expect(await esperado()).toBe(antes.caja);
      expect(await saldo(e.c.pepe)).toBe(antes.pepe);
      const [v] = await e.filas('SELECT anulado_en, anulado_por, motivo_anulacion, version, folio FROM venta WHERE id = ?', [venta]);
      expect(v).toMatchObject({ anulado_en: e.relojCaja(), anulado_por: DUENO, motivo_anulacion: 'Cliente arrepentido', version: 2 });
      expect(await e.filas("SELECT tipo, cantidad_milesimas, motivo FROM movimiento_inventario WHERE venta_id = ? AND tipo = 'anulacion' ORDER BY rowid", [venta])).toEqual([
        { tipo: 'anulacion', cantidad_milesimas: 1000, motivo: 'Cliente arrepentido' },
        { tipo: 'anulacion', cantidad_milesimas: 1000, motivo: 'Cliente arrepentido' },
      ]);
      expect(await e.filas("SELECT monto_centavos, motivo FROM movimiento_efectivo WHERE venta_id = ? AND tipo = 'anulacion'", [venta])).toEqual([
        { monto_centavos: -8000, motivo: 'Cliente arrepentido' },
      ]);
      expect(await e.filas("SELECT monto_centavos, sesion_caja_id, motivo FROM movimiento_fiado WHERE venta_id = ? AND tipo = 'anulacion'", [venta])).toEqual([
        { monto_centavos: -3000, sesion_caja_id: null, motivo: 'Cliente arrepentido' },
      ]);
      const [b] = await e.filas("SELECT id, usuario_id, entidad, valor_nuevo, motivo FROM bitacora_auditoria WHERE accion = 'anular_venta' AND entidad_id = ?", [venta]);
      expect(b).toMatchObject({ usuario_id: DUENO, entidad: 'venta', motivo: 'Cliente arrepentido' });
      expect(JSON.parse(b!.valor_nuevo as string)).toEqual({ folio: String(v!.folio), totalCentavos: '11000' });
      // La venta, dos movimientos de inventario, el de efectivo y la bitácora; el fiado viaja sin fila propia.
      const cola = await e.filas('SELECT entidad, operacion FROM cola_cambios WHERE creado_en = ? ORDER BY creado_en, id', [e.relojCaja()]);
      expect(cola.slice(-5)).toEqual([
        { entidad: 'venta', operacion: 'actualizar' },
        { entidad: 'movimiento_inventario', operacion: 'crear' },
        { entidad: 'movimiento_inventario', operacion: 'crear' },
        { entidad: 'movimiento_efectivo', operacion: 'crear' },
        { entidad: 'bitacora_auditoria', operacion: 'crear' },
      ]);

      const fija = await huella();
      expect(await resultado(anular(venta, DUENO))).toBe('venta_anulada');
      const [r] = await renglones(venta);
      expect(await resultado(devolver(venta, { renglones: [{ detalleId: r!.id, cantidadMilesimas: 1000 }], forma: 'transferencia' }))).toBe('venta_anulada');
      expect(await huella()).toEqual(fija);
    });

    it('sin el derecho de cancelar hace falta quien autorice, y la bitácora nombra a los dos', async () => {
      const venta = await vender([suelto(e.a.costal, 1000)], [transferencia(10000)]);
      const antes = await huella();
      // La cajera ve las ventas del día pero no puede cancelar; el vendedor ni las ve.
      expect(await resultado(anular(venta, e.cajera))).toBe('sin_permiso');
      expect(await resultado(anular(venta, e.cajera, { autorizaId: e.bodeguero }))).toBe('sin_permiso');
      expect(await resultado(anular(venta, e.vendedor, { autorizaId: e.supervisor }))).toBe('sin_permiso');
      expect(await resultado(anular(venta, e.cajera, { autorizaId: e.supervisor, motivo: '   ' }))).toBe('motivo_requerido');
      expect(await resultado(anular('no-existe', e.cajera, { autorizaId: e.supervisor }))).toBe('venta_no_encontrada');
      expect(await huella()).toEqual(antes);

      await anular(venta, e.cajera, { autorizaId: e.supervisor });
      const [b] = await e.filas("SELECT usuario_id, valor_nuevo FROM bitacora_auditoria WHERE accion = 'anular_venta' AND entidad_id = ?", [venta]);
      expect(b!.usuario_id).toBe(e.supervisor);
      expect(JSON.parse(b!.valor_nuevo as string)).toMatchObject({ atendio: e.cajera });
      expect((await e.filas('SELECT anulado_por FROM venta WHERE id = ?', [venta]))[0]!.anulado_por).toBe(e.cajera);
    });

    it('no cancela una venta con devoluciones ni una fiada a la que ya se abonó', async () => {
      const devuelta = await vender([suelto(e.a.costal, 2000)], [transferencia(20000)]);
      const [r] = await renglones(devuelta);
      await devolver(devuelta, { renglones: [{ detalleId: r!.id, cantidadMilesimas: 1000 }], forma: 'transferencia' });

      const fiada = await vender([suelto(e.a.costal, 1000)], [fiado(10000)], e.c.pepe);
      const s = await saldo(e.c.pepe);
      await e.host.invocar('ejecutar_lote', {
        sentencias: [
          {
            sql: "INSERT INTO movimiento_fiado (id, negocio_id, creado_en, cliente_id, usuario_id, monto_centavos, tipo) VALUES (?, ?, ?, ?, ?, ?, 'abono')",
            parametros: [e.deps.generarId(), NEGOCIO, e.relojCaja(), e.c.pepe, DUENO, -(s - 5000)],
          },
        ],
      });
      const antes = await huella();
      expect(await resultado(anular(devuelta, DUENO))).toBe('venta_con_devolucion');
      expect(await resultado(anular(fiada, DUENO))).toBe('venta_fiada_con_abonos');
      expect(await huella()).toEqual(antes);
    });
  });

  describe('devolución', () => {
    it('dos devoluciones parciales en efectivo suman lo cobrado y la segunda solo alcanza lo que queda', async () => {
      const antes = { frijol: await e.existencia(e.a.frijol), costal: await e.existencia(e.a.costal), caja: await esperado() };
      // Frijol 1.234 kg = 39.49 y tres costales = 300.00: total 339.49, se cobra 339.50.
      const venta = await vender([suelto(e.a.frijol, 1234), suelto(e.a.costal, 3000)], [efectivo(34000)]);
      const [frijol, costal] = await renglones(venta);

      const primera = await devolver(venta, { renglones: [{ detalleId: costal!.id, cantidadMilesimas: 1000, motivo: ' Roto ' }], forma: 'efectivo' }, e.supervisor);
      expect(primera).toEqual({ montoCentavos: 10000, cuentaCentavos: 0 });
      expect(await e.existencia(e.a.costal)).toBe(antes.costal - 2000);

      const fija = await huella();
      expect(await resultado(devolver(venta, { renglones: [{ detalleId: costal!.id, cantidadMilesimas: 3000 }], forma: 'efectivo' }))).toBe('devolucion_excede');
      expect(await resultado(devolver(venta, { renglones: [{ detalleId: costal!.id, cantidadMilesimas: 1000 }], forma: 'efectivo' }, e.cajera))).toBe('sin_permiso');
      expect(await huella()).toEqual(fija);

      const segunda = await devolver(venta, {
        renglones: [{ detalleId: frijol!.id, cantidadMilesimas: 1234 }, { detalleId: costal!.id, cantidadMilesimas: 2000 }],
        forma: 'efectivo',
        motivo: 'Ya no lo quiso',
      });
      // 339.50 − 100.00: el redondeo de la venta vuelve en la última.
      expect(segunda).toEqual({ montoCentavos: 23950, cuentaCentavos: 0 });
      expect(await esperado()).toBe(antes.caja);
      expect(await e.existencia(e.a.frijol)).toBe(antes.frijol);
      expect(await e.existencia(e.a.costal)).toBe(antes.costal);

      expect(await e.filas('SELECT forma, monto_centavos, motivo, usuario_id FROM devolucion WHERE venta_id = ? ORDER BY rowid', [venta])).toEqual([
        { forma: 'efectivo', monto_centavos: 10000, motivo: 'Roto', usuario_id: e.supervisor },
        { forma: 'efectivo', monto_centavos: 23950, motivo: 'Ya no lo quiso', usuario_id: DUENO },
      ]);
      expect(
        await e.filas(
          'SELECT r.detalle_venta_id AS detalle, r.cantidad_milesimas AS cantidad, r.monto_centavos AS monto, r.motivo FROM devolucion_detalle r ' +
            'JOIN devolucion d ON d.id = r.devolucion_id WHERE d.venta_id = ? ORDER BY r.rowid',
          [venta],
        ),
      ).toEqual([
        { detalle: costal!.id, cantidad: 1000, monto: 10000, motivo: 'Roto' },
        { detalle: frijol!.id, cantidad: 1234, monto: 3949, motivo: null },
        { detalle: costal!.id, cantidad: 2000, monto: 20000, motivo: null },
      ]);
      expect(await e.filas("SELECT cantidad_milesimas, motivo FROM movimiento_inventario WHERE venta_id = ? AND tipo = 'devolucion' ORDER BY rowid", [venta])).toEqual([
        { cantidad_milesimas: 1000, motivo: 'Roto' },
        { cantidad_milesimas: 1234, motivo: 'Ya no lo quiso' },
        { cantidad_milesimas: 2000, motivo: 'Ya no lo quiso' },
      ]);
      expect(await e.filas("SELECT monto_centavos FROM movimiento_efectivo WHERE venta_id = ? AND tipo = 'devolucion' ORDER BY rowid", [venta])).toEqual([
        { monto_centavos: -10000 },
        { monto_centavos: -23950 },
      ]);
      const [b] = await e.filas("SELECT entidad, valor_nuevo, motivo FROM bitacora_auditoria WHERE accion = 'devolver_venta' ORDER BY rowid DESC LIMIT 1");
      expect(b).toMatchObject({ entidad: 'devolucion', motivo: 'Ya no lo quiso' });
      expect(JSON.parse(b!.valor_nuevo as string)).toMatchObject({ montoCentavos: '23950', forma: 'efectivo' });

      const llena = await huella();
      expect(await resultado(devolver(venta, { renglones: [{ detalleId: frijol!.id, cantidadMilesimas: 1 }], forma: 'transferencia' }))).toBe('devolucion_excede');
      expect(await huella()).toEqual(llena);
    });

    it('a cuenta baja el saldo del cliente, y el monto a mano queda en la bitácora junto al calculado', async () => {
      const venta = await vender([suelto(e.a.costal, 2000)], [fiado(20000)], e.c.pepe);
      const [r] = await renglones(venta);
      const antes = await saldo(e.c.pepe);
      const hecha = await devolver(venta, { renglones: [{ detalleId: r!.id, cantidadMilesimas: 1000 }], forma: 'fiado', montoManualCentavos: 9000 });
      expect(hecha).toEqual({ montoCentavos: 9000, cuentaCentavos: 0 });
      expect(await saldo(e.c.pepe)).toBe(antes - 9000);
      expect(await e.filas("SELECT tipo, monto_centavos, sesion_caja_id FROM movimiento_fiado WHERE venta_id = ? AND tipo = 'ajuste'", [venta])).toEqual([
        { tipo: 'ajuste', monto_centavos: -9000, sesion_caja_id: null },
      ]);
      const [b] = await e.filas("SELECT valor_nuevo, motivo FROM bitacora_auditoria WHERE accion = 'devolver_venta' ORDER BY rowid DESC LIMIT 1");
      expect(JSON.parse(b!.valor_nuevo as string)).toMatchObject({ montoCentavos: '9000', calculadoCentavos: '10000', forma: 'fiado' });
      expect(b!.motivo).toBe('Sin motivo');
      // Lo que falta devolver (110.00) pasa de lo que el cliente aún debe.
      await e.host.invocar('ejecutar_lote', {
        sentencias: [
          {
            sql: "INSERT INTO movimiento_fiado (id, negocio_id, creado_en, cliente_id, usuario_id, monto_centavos, tipo) VALUES (?, ?, ?, ?, ?, ?, 'abono')",
            parametros: [e.deps.generarId(), NEGOCIO, e.relojCaja(), e.c.pepe, DUENO, -(antes - 9000 - 5000)],
          },
        ],
      });
      const fija = await huella();
      expect(await resultado(devolver(venta, { renglones: [{ detalleId: r!.id, cantidadMilesimas: 1000 }], forma: 'fiado' }))).toBe('devolucion_excede_saldo');
      expect(await huella()).toEqual(fija);
    });

    it('de una venta mitad efectivo y mitad fiada regresa solo el efectivo y baja la cuenta con el resto', async () => {
      const cajaAntes = await esperado();
      const saldoAntes = await saldo(e.c.pepe);
      const entera = await vender([suelto(e.a.costal, 1000)], [efectivo(5000), fiado(5000)], e.c.pepe);
      const [r] = await renglones(entera);
      expect(await devolver(entera, { renglones: [{ detalleId: r!.id, cantidadMilesimas: 1000 }], forma: 'efectivo' })).toEqual({
        montoCentavos: 5000,
        cuentaCentavos: 5000,
      });
      expect(await esperado()).toBe(cajaAntes);
      expect(await saldo(e.c.pepe)).toBe(saldoAntes);
      expect(await e.filas("SELECT monto_centavos, sesion_caja_id FROM movimiento_fiado WHERE venta_id = ? AND tipo = 'ajuste'", [entera])).toEqual([
        { monto_centavos: -5000, sesion_caja_id: null },
      ]);
      expect(await e.filas('SELECT forma, monto_centavos FROM devolucion WHERE venta_id = ?', [entera])).toEqual([{ forma: 'efectivo', monto_centavos: 5000 }]);

      // En partes: primero sale el dinero pagado; lo que sigue solo baja la cuenta.
      const partida = await vender([suelto(e.a.costal, 2000)], [transferencia(10000), fiado(10000)], e.c.pepe);
      const [p] = await renglones(partida);
      const uno = { renglones: [{ detalleId: p!.id, cantidadMilesimas: 1000 }], forma: 'transferencia' as const };
      expect(await devolver(partida, uno)).toEqual({ montoCentavos: 10000, cuentaCentavos: 0 });
      expect(await saldo(e.c.pepe)).toBe(saldoAntes + 10000);
      expect(await resultado(devolver(partida, { ...uno, montoManualCentavos: 100 }))).toBe('devolucion_excede_pagado');
      expect(await devolver(partida, uno)).toEqual({ montoCentavos: 0, cuentaCentavos: 10000 });
      expect(await saldo(e.c.pepe)).toBe(saldoAntes);
      expect(await e.filas('SELECT forma, monto_centavos FROM devolucion WHERE venta_id = ? ORDER BY rowid', [partida])).toEqual([
        { forma: 'transferencia', monto_centavos: 10000 },
        { forma: 'fiado', monto_centavos: 10000 },
      ]);
      expect(await resultado(devolver(partida, uno))).toBe('devolucion_excede');
    });

    it('en efectivo no saca más de lo que hay en la caja ni con la caja cerrada', async () => {
      const venta = await vender([suelto(e.a.costal, 1000)], [efectivo(10000)]);
      const [r] = await renglones(venta);
      const sesion = await e.asegurarSesion();
      await e.host.invocar('ejecutar_lote', {
        sentencias: [
          {
            sql: "INSERT INTO movimiento_efectivo (id, negocio_id, creado_en, sesion_caja_id, usuario_id, monto_centavos, tipo, motivo) VALUES (?, ?, ?, ?, ?, ?, 'salida', 'Pago al proveedor')",
            parametros: [e.deps.generarId(), NEGOCIO, e.relojCaja(), sesion, DUENO, -((await esperado()) - 5000)],
          },
        ],
      });
      const uno = [{ detalleId: r!.id, cantidadMilesimas: 1000 }];
      const antes = await huella();
      expect(await resultado(devolver(venta, { renglones: uno, forma: 'efectivo' }))).toBe('efectivo_insuficiente');
      expect(await resultado(anular(venta, DUENO))).toBe('efectivo_insuficiente');
      expect(await huella()).toEqual(antes);

      await hacerCorte({ ...e.como(e.cajera2), contadoCentavos: 5000 }, e.caja);
      const cortada = await huella();
      expect(await resultado(devolver(venta, { renglones: uno, forma: 'efectivo' }))).toBe('caja_cerrada');
      expect(await resultado(anular(venta, DUENO))).toBe('caja_cerrada');
      expect(await huella()).toEqual(cortada);
      // Por transferencia no hace falta caja.
      expect(await devolver(venta, { renglones: uno, forma: 'transferencia' })).toEqual({ montoCentavos: 10000, cuentaCentavos: 0 });
    });

    it('si otra pantalla corta la caja mientras se devuelve, el lote entero se cae', async () => {
      const venta = await vender([suelto(e.a.costal, 1000)], [efectivo(10000)]);
      const [r] = await renglones(venta);
      let antes: Record<string, unknown> = {};
      const cortando: DependenciasVentasDelDia = {
        ...d,
        repositorio: {
          ...d.repositorio,
          async guardarDevolucion(...args) {
            await hacerCorte({ ...e.como(e.cajera2), contadoCentavos: 0 }, e.caja);
            antes = await huella();
            return d.repositorio.guardarDevolucion(...args);
          },
        },
      };
      const hecho = await resultado(devolverVenta({ ...e.como(DUENO), ventaId: venta, renglones: [{ detalleId: r!.id, cantidadMilesimas: 1000 }], forma: 'efectivo' }, cortando));
      expect(hecho).toBe('caja_cerrada');
      expect(await huella()).toEqual(antes);
    });

    it('si otra pantalla devolvió o canceló la venta mientras tanto, el lote entero se cae', async () => {
      const venta = await vender([suelto(e.a.costal, 2000)], [transferencia(20000)]);
      const [r] = await renglones(venta);
      const todo = [{ detalleId: r!.id, cantidadMilesimas: 2000 }];
      let antes: Record<string, unknown> = {};
      // Entre las lecturas y el lote, otra pantalla devuelve el renglón entero.
      const adelantada: DependenciasVentasDelDia = {
        ...d,
        repositorio: {
          ...d.repositorio,
          async guardarDevolucion(...args) {
            await devolver(venta, { renglones: todo, forma: 'transferencia' });
            antes = await huella();
            return d.repositorio.guardarDevolucion(...args);
          },
          async guardarAnulacion(...args) {
            antes = await huella();
            return d.repositorio.guardarAnulacion(...args);
          },
        },
      };
      const doble = await resultado(devolverVenta({ ...e.como(DUENO), ventaId: venta, renglones: todo, forma: 'transferencia' }, adelantada));
      expect(doble).toBe('devolucion_excede');
      expect(await huella()).toEqual(antes);
      expect((await e.filas('SELECT count(*) AS n FROM devolucion WHERE venta_id = ?', [venta]))[0]!.n).toBe(1);

      // Una cancelación que leyó la venta antes de esa devolución tampoco pasa.
      const otra = await vender([suelto(e.a.costal, 1000)], [transferencia(10000)]);
      const [o] = await renglones(otra);
      const tardia: DependenciasVentasDelDia = {
        ...adelantada,
        repositorio: {
          ...adelantada.repositorio,
          async guardarAnulacion(...args) {
            await devolver(otra, { renglones: [{ detalleId: o!.id, cantidadMilesimas: 1000 }], forma: 'transferencia' });
            antes = await huella();
            return d.repositorio.guardarAnulacion(...args);
          },
        },
      };
      expect(await resultado(anularVenta({ ...e.como(DUENO), ventaId: otra, motivo: 'Tarde' }, tardia))).toBe('venta_con_devolucion');
      expect(await huella()).toEqual(antes);
      expect((await e.filas('SELECT anulado_en FROM venta WHERE id = ?', [otra]))[0]!.anulado_en).toBeNull();
    });
  });
});
