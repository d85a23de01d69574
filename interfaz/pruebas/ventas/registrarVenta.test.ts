// Registrar ventas contra el host real: lo que queda en cada tabla, el folio,
// el crédito, el descuento, las cotizaciones, las promociones y el corte hecho
// en otra pantalla mientras se cobraba.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { hacerCorte } from '../../src/modulos/caja';
import { columnasPresentacionDetalle, presentacionDeDetalle, registrarVenta, type EntradaRegistrarVenta } from '../../src/modulos/ventas/registrar';
import { DUENO, resultado } from '../ayudantes/escenarios/caja';
import { abrirEscenarioVenta, NEGOCIO, paquetes, suelto, type EscenarioVenta } from '../ayudantes/escenarios/venta';

describe('registrar una venta', () => {
  let e: EscenarioVenta;

  beforeAll(async () => {
    e = await abrirEscenarioVenta();
  });
  afterAll(async () => {
    await e?.cerrar();
  });
  beforeEach(async () => {
    e.activar();
    await e.asegurarSesion();
  });

  const vender = (extra: Partial<EntradaRegistrarVenta> & Pick<EntradaRegistrarVenta, 'renglones' | 'pagos'>, actor = e.cajera) =>
    registrarVenta({ ...e.como(actor), ...extra }, e.venta);
  const efectivo = (recibidoCentavos: number) => ({ metodoPago: 'efectivo' as const, recibidoCentavos });
  const fiado = (recibidoCentavos: number) => ({ metodoPago: 'fiado' as const, recibidoCentavos });
  const bitacoras = (ventaOCliente: string) =>
    e.filas('SELECT accion, entidad, usuario_id, valor_anterior, valor_nuevo FROM bitacora_auditoria WHERE entidad_id = ? ORDER BY rowid', [ventaOCliente]);
  const detalles = (ventaId: string) =>
    e.filas(
      'SELECT articulo_id, cantidad_milesimas, precio_unitario_centavos, importe_centavos, descuento_centavos, iva_centavos, ' +
        'presentacion_nombre, presentacion_precio_centavos, presentacion_cantidad, promocion_id, ahorro_centavos FROM detalle_venta WHERE venta_id = ? ORDER BY rowid',
      [ventaId],
    );

  it('una venta en efectivo guarda todo junto, redondea el efectivo, da cambio y numera el folio', async () => {
    const [previo] = await e.filas('SELECT coalesce(max(folio), 0) AS f FROM venta WHERE negocio_id = ?', [NEGOCIO]);
    const antesFrijol = await e.existencia(e.a.frijol);
    // Frijol 1.234 kg a 32 pesos = 39.488 → 39.49; una caja de refresco 200. Total 239.49 → se cobra 239.50.
    const r = await vender({ renglones: [suelto(e.a.frijol, 1234), paquetes(e.a.refresco, e.a.cajaRefresco, 1)], pagos: [efectivo(30000)] });
    expect(r.folio).toBe((previo!.f as number) + 1);
    const [venta] = await e.filas(
      'SELECT folio, total_centavos, cambio_centavos, redondeo_efectivo_centavos, sesion_caja_id, usuario_id, cotizacion_id FROM venta WHERE id = ?',
      [r.venta.id],
    );
    expect(venta).toEqual({
      folio: r.folio,
      total_centavos: 23949,
      cambio_centavos: 6050,
      redondeo_efectivo_centavos: 1,
      sesion_caja_id: await e.asegurarSesion(),
      usuario_id: e.cajera,
      cotizacion_id: null,
    });
    expect(await detalles(r.venta.id)).toEqual([
      expect.objectContaining({ cantidad_milesimas: 1234, precio_unitario_centavos: 3200, importe_centavos: 3949, iva_centavos: 0, presentacion_nombre: null }),
      // IVA contenido: 20000 × 1600 / 11600 = 2758.6 → 2759.
      expect.objectContaining({
        cantidad_milesimas: 12000,
        importe_centavos: 20000,
        iva_centavos: 2759,
        presentacion_nombre: 'Caja 12',
        presentacion_precio_centavos: 20000,
        presentacion_cantidad: 1,
      }),
    ]);
    const fotos = await e.filas(`SELECT ${columnasPresentacionDetalle('d')} FROM detalle_venta d WHERE d.venta_id = ? ORDER BY d.rowid`, [r.venta.id]);
    expect(fotos.map(presentacionDeDetalle)).toEqual([null, r.detalles[1]!.presentacion]);
    expect(await e.filas('SELECT metodo_pago, monto_centavos, recibido_centavos FROM cobro WHERE venta_id = ?', [r.venta.id])).toEqual([
      { metodo_pago: 'efectivo', monto_centavos: 23950, recibido_centavos: 30000 },
    ]);
    expect(await e.filas('SELECT monto_centavos, tipo FROM movimiento_efectivo WHERE venta_id = ?', [r.venta.id])).toEqual([
      { monto_centavos: 23950, tipo: 'venta' },
    ]);
    expect(await e.existencia(e.a.frijol)).toBe(antesFrijol - 1234);
    expect(await e.filas("SELECT entidad FROM cola_cambios WHERE entidad_id = ?", [r.venta.id])).toEqual([{ entidad: 'venta' }]);
    expect(await bitacoras(r.venta.id)).toEqual([
      {
        accion: 'registrar_venta',
        entidad: 'venta',
        usuario_id: e.cajera,
        valor_anterior: null,
        valor_nuevo: JSON.stringify({ totalCentavos: '23949', redondeoEfectivoCentavos: '1' }),
      },
    ]);

    // Una venta cancelada no libera su número.
    await e.ejecutar("UPDATE venta SET anulado_en = ?, anulado_por = ?, motivo_anulacion = 'Prueba' WHERE id = ?", [e.relojCaja(), DUENO, r.venta.id]);
    const otra = await vender({ renglones: [suelto(e.a.frijol, 1000)], pagos: [efectivo(3200)] });
    expect(otra.folio).toBe(r.folio + 1);
  });

  describe('existencias', () => {
    it('un suelto y un par de jabón piden 3 piezas de 2: no alcanza y no se guarda nada', async () => {
      const antes = await e.conteo();
      const v = vender({ renglones: [suelto(e.a.jabon, 1000), paquetes(e.a.jabon, e.a.parJabon, 1)], pagos: [efectivo(3000)] });
      await expect(v).rejects.toMatchObject({ codigo: 'sin_existencias', message: 'No alcanza el inventario: Jabón' });
      expect(await e.conteo()).toEqual(antes);
    });

    it('con venta sin existencias la misma venta pasa y el jabón queda en −1', async () => {
      await e.ejecutar('UPDATE negocio SET vender_sin_existencias = 1 WHERE id = ?', [NEGOCIO]);
      try {
        await vender({ renglones: [suelto(e.a.jabon, 1000), paquetes(e.a.jabon, e.a.parJabon, 1)], pagos: [efectivo(3000)] });
        expect(await e.existencia(e.a.jabon)).toBe(-1000);
      } finally {
        await e.ejecutar('UPDATE negocio SET vender_sin_existencias = 0 WHERE id = ?', [NEGOCIO]);
      }
    });
  });

  describe('crédito', () => {
    // Cada caso con un cliente nuevo que debe 400 de un límite de 500; la venta es de dos costales (200).
    const casos = [
      { caso: 'justo al límite', fiado: 10000, autoriza: null, actor: 'cajera', espera: 'ok', autorizo: null },
      { caso: 'un centavo arriba sin autorización', fiado: 10001, autoriza: null, actor: 'cajera', espera: 'credito_excedido', autorizo: null },
      { caso: 'arriba con quien no puede autorizar', fiado: 10001, autoriza: 'cajera2', actor: 'cajera', espera: 'credito_excedido', autorizo: null },
      { caso: 'arriba con la supervisora', fiado: 10001, autoriza: 'supervisor', actor: 'cajera', espera: 'ok', autorizo: 'supervisor' },
      { caso: 'arriba vendiendo la dueña', fiado: 10001, autoriza: null, actor: 'dueno', espera: 'ok', autorizo: 'dueno' },
      { caso: 'quien no lleva fiado', fiado: 100, autoriza: null, actor: 'vendedor', espera: 'sin_permiso', autorizo: null },
    ] as const;

    it.each(casos)('$caso', async ({ fiado: monto, autoriza, actor, espera, autorizo }) => {
      const usuario = (quien: string) => (quien === 'dueno' ? DUENO : (e[quien as 'cajera'] as string));
      const cliente = e.deps.generarId();
      await e.host.invocar('ejecutar_lote', {
        sentencias: [
          { sql: "INSERT INTO cliente (id, negocio_id, creado_en, nombre, limite_credito_centavos) VALUES (?, ?, ?, 'Don Memo', 50000)", parametros: [cliente, NEGOCIO, e.relojCaja()] },
          {
            sql: "INSERT INTO movimiento_fiado (id, negocio_id, creado_en, cliente_id, usuario_id, monto_centavos, tipo) VALUES (?, ?, ?, ?, ?, 40000, 'cargo')",
            parametros: [e.deps.generarId(), NEGOCIO, e.relojCaja(), cliente, DUENO],
          },
        ],
      });
      const antes = await e.conteo();
      const resto = 20000 - monto;
      const r = await resultado(
        vender(
          {
            clienteId: cliente,
            autorizaCreditoId: autoriza ? usuario(autoriza) : null,
            renglones: [suelto(e.a.costal, 2000)],
            pagos: [fiado(monto), efectivo(Math.ceil(resto / 50) * 50)],
          },
          usuario(actor),
        ),
      );
      expect(r).toBe(espera);
      const saldo = (await e.filas('SELECT sum(monto_centavos) AS s FROM movimiento_fiado WHERE cliente_id = ?', [cliente]))[0]!.s;
      if (espera !== 'ok') {
        expect(await e.conteo()).toEqual(antes);
        expect(saldo).toBe(40000);
        return;
      }
      expect(saldo).toBe(40000 + monto);
      const filas = await bitacoras(cliente);
      if (autorizo === null) {
        expect(filas).toEqual([]);
      } else {
        expect(filas).toEqual([
          {
            accion: 'autorizar_credito',
            entidad: 'cliente',
            usuario_id: usuario(autorizo),
            valor_anterior: JSON.stringify({ saldoCentavos: '40000' }),
            valor_nuevo: JSON.stringify({ saldoCentavos: String(40000 + monto), limiteCreditoCentavos: '50000', atendio: usuario(actor) }),
          },
        ]);
      }
    });

    it('un cliente dado de baja se rechaza aunque no haya nada fiado', async () => {
      expect(await resultado(vender({ clienteId: e.c.baja, renglones: [suelto(e.a.costal, 1000)], pagos: [efectivo(10000)] }))).toBe(
        'cliente_no_encontrado',
      );
    });
  });

  describe('descuento', () => {
    // Dos refrescos: 37 pesos.
    const casos = [
      { caso: 'cajera sin autorización', actor: 'cajera', autoriza: null, descuento: { tipo: 'monto', centavos: 500 }, espera: 'sin_permiso' },
      { caso: 'cajera con otra cajera', actor: 'cajera', autoriza: 'cajera2', descuento: { tipo: 'monto', centavos: 500 }, espera: 'sin_permiso' },
      {
        caso: 'cajera con la supervisora',
        actor: 'cajera',
        autoriza: 'supervisor',
        descuento: { tipo: 'monto', centavos: 500 },
        espera: 'ok',
        bitacora: { usuario: 'supervisor', valor: { tipo: 'monto', centavos: '500', descuentoCentavos: '500', atendio: 'cajera' } },
      },
      {
        caso: 'la dueña sola',
        actor: 'dueno',
        autoriza: null,
        descuento: { tipo: 'porcentaje', puntosBase: 1000 },
        espera: 'ok',
        bitacora: { usuario: 'dueno', valor: { tipo: 'porcentaje', puntosBase: '1000', descuentoCentavos: '370' } },
      },
    ] as const;

    it.each(casos)('$caso', async (c) => {
      const usuario = (quien: string) => (quien === 'dueno' ? DUENO : (e[quien as 'cajera'] as string));
      const antes = await e.conteo();
      let ventaId = '';
      const r = await resultado(
        vender(
          { descuento: c.descuento, autorizaDescuentoId: c.autoriza ? usuario(c.autoriza) : null, renglones: [suelto(e.a.refresco, 2000)], pagos: [efectivo(5000)] },
          usuario(c.actor),
        ).then((v) => {
          ventaId = v.venta.id;
        }),
      );
      expect(r).toBe(c.espera);
      if (!('bitacora' in c)) {
        expect(await e.conteo()).toEqual(antes);
        return;
      }
      const valor: Record<string, string> = { ...c.bitacora.valor };
      if ('atendio' in valor) valor.atendio = usuario(valor.atendio!);
      const filas = await bitacoras(ventaId);
      expect(filas.map((f) => f.accion)).toEqual(['registrar_venta', 'dar_descuento']);
      expect(filas[1]).toMatchObject({ entidad: 'venta', usuario_id: usuario(c.bitacora.usuario), valor_nuevo: JSON.stringify(valor) });
    });
  });

  describe('cotizaciones', () => {
    it('una cotización vigente respeta su precio si se lleva al menos lo cotizado', async () => {
      // Tres refrescos: cotizados a 15, hoy a 18.50.
      const r = await vender({ cotizacionId: e.q.vigente, renglones: [suelto(e.a.refresco, 3000)], pagos: [efectivo(5000)] });
      expect(await detalles(r.venta.id)).toEqual([expect.objectContaining({ precio_unitario_centavos: 1500, importe_centavos: 4500 })]);
      expect((await e.filas('SELECT cotizacion_id FROM venta WHERE id = ?', [r.venta.id]))[0]!.cotizacion_id).toBe(e.q.vigente);
      expect(await resultado(vender({ cotizacionId: e.q.vigente, renglones: [suelto(e.a.refresco, 3000)], pagos: [efectivo(5000)] }))).toBe(
        'cotizacion_vendida',
      );
    });

    it('una cotización vencida se vende a precios de hoy, queda vendida y su número va a la bitácora', async () => {
      const r = await vender({ cotizacionId: e.q.vencida, renglones: [suelto(e.a.refresco, 2000)], pagos: [efectivo(5000)] });
      expect(await detalles(r.venta.id)).toEqual([expect.objectContaining({ precio_unitario_centavos: 1850 })]);
      expect((await e.filas('SELECT cotizacion_id FROM venta WHERE id = ?', [r.venta.id]))[0]!.cotizacion_id).toBe(e.q.vencida);
      expect((await bitacoras(r.venta.id))[0]!.valor_nuevo).toBe(
        JSON.stringify({ totalCentavos: '3700', redondeoEfectivoCentavos: '0', cotizacion: '2' }),
      );
    });
  });

  it('un paquete de un producto dado de baja: el producto ya no existe', async () => {
    expect(await resultado(vender({ renglones: [paquetes(e.a.viejo, e.a.cajaVieja, 1)], pagos: [efectivo(5000)] }))).toBe('producto_no_encontrado');
    await e.ejecutar("UPDATE presentacion SET anulado_en = '2025-03-01T00:00:00.000Z', anulado_por = ?, motivo_anulacion = 'Baja' WHERE id = ?", [
      DUENO,
      e.a.cajaVieja,
    ]);
    expect(await resultado(vender({ renglones: [paquetes(e.a.viejo, e.a.cajaVieja, 1)], pagos: [efectivo(5000)] }))).toBe('presentacion_no_encontrada');
  });

  describe('precios', () => {
    it('la promoción de descuento y el lleva 3 paga 2 bajan el ticket y guardan su ahorro', async () => {
      const r = await vender({ renglones: [suelto(e.a.galleta, 2000), suelto(e.a.chicle, 3000)], pagos: [efectivo(5000)] });
      const [galleta, chicle] = await detalles(r.venta.id);
      // 20 % de 15 = 12 por pieza; tres chicles de 5 pagan dos.
      expect(galleta).toMatchObject({ precio_unitario_centavos: 1200, importe_centavos: 2400, ahorro_centavos: 600 });
      expect(galleta!.promocion_id).not.toBeNull();
      expect(chicle).toMatchObject({ importe_centavos: 1000, ahorro_centavos: 500 });
      expect(chicle!.promocion_id).not.toBeNull();
      expect(r.venta.totalCentavos).toBe(3400);
    });

    it('la lista del cliente baja el precio; una lista que no es la suya se rechaza', async () => {
      const r = await vender({ clienteId: e.c.mayoreo, listaPreciosId: e.l.mayoreo, renglones: [suelto(e.a.refresco, 1000)], pagos: [efectivo(2000)] });
      expect(await detalles(r.venta.id)).toEqual([expect.objectContaining({ precio_unitario_centavos: 1700 })]);
      expect(
        await resultado(vender({ clienteId: e.c.pepe, listaPreciosId: e.l.mayoreo, renglones: [suelto(e.a.refresco, 1000)], pagos: [efectivo(2000)] })),
      ).toBe('lista_no_cliente');
    });
  });

  describe('corte hecho en otra pantalla mientras se cobra', () => {
    it.each([
      ['en efectivo', [{ metodoPago: 'efectivo' as const, recibidoCentavos: 5000 }]],
      ['por transferencia', [{ metodoPago: 'transferencia' as const, recibidoCentavos: 3700 }]],
    ])('una venta %s sobre la sesión ya cortada se rechaza entera', async (_nombre, pagos) => {
      const sesion = await e.asegurarSesion();
      let antes: Record<string, unknown> = {};
      const venta = {
        ...e.venta,
        repositorio: {
          ...e.venta.repositorio,
          // Todas las lecturas ya pasaron: justo antes del lote, Cintia corta.
          async guardarVenta(...args: Parameters<typeof e.venta.repositorio.guardarVenta>) {
            await hacerCorte({ ...e.como(e.cajera2), contadoCentavos: 0 }, e.caja);
            antes = await e.conteo();
            return e.venta.repositorio.guardarVenta(...args);
          },
        },
      };
      const r = await resultado(registrarVenta({ ...e.como(e.cajera), renglones: [suelto(e.a.refresco, 2000)], pagos }, venta));
      expect(r).toBe('caja_cerrada');
      expect(await e.conteo()).toEqual(antes);
      expect((await e.filas('SELECT count(*) AS n FROM sesion_caja WHERE id = ?', [sesion]))[0]!.n).toBe(1);
    });
  });
});
