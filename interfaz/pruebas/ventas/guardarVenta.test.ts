// El lote de una venta contra el host real: mismas migraciones, mismo SQLite y
// mismo lote todo o nada. El folio lo numera la inserción por negocio.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { abrirHost, type HostPrueba } from '../ayudantes/host';
import { establecerTransporte } from '../../src/plataforma';
import { abrirBaseDatos, type AdaptadorBase } from '../../src/plataforma/baseDatos';
import { armarRastro, crearGeneradorId, reloj, type Rastro, type Sentencia } from '../../src/nucleo';
import {
  SQL_FOLIO_VENTA,
  armarRegistrosVenta,
  guardarRegistrosVenta,
  loteVenta,
  type EntradaVenta,
  type GuardadorVenta,
  type RegistrosVenta,
} from '../../src/modulos/ventas/reglas';

const generarId = crearGeneradorId();
const AHORA = '2025-03-01T18:00:00.000Z';

interface Negocio {
  id: string;
  dueno: string;
  sesion: string;
  cliente: string;
  frijol: string;
  refresco: string;
  caja: string;
}

function nuevoNegocio(): Negocio {
  return {
    id: generarId(),
    dueno: generarId(),
    sesion: generarId(),
    cliente: generarId(),
    frijol: generarId(),
    refresco: generarId(),
    caja: generarId(),
  };
}

function sentenciasNegocio(n: Negocio): Sentencia[] {
  const s = (sql: string, parametros: (string | number | null)[]): Sentencia => ({ sql, parametros });
  return [
    s('INSERT INTO negocio (id, nombre, creado_en) VALUES (?, ?, ?)', [n.id, 'Abarrotes La Esquina', AHORA]),
    s("INSERT INTO usuario (id, negocio_id, creado_en, nombre, rol) VALUES (?, ?, ?, 'Rosa', 'dueno')", [n.dueno, n.id, AHORA]),
    s('INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos) VALUES (?, ?, ?, ?, ?)', [n.frijol, n.id, AHORA, 'Frijol', 3200]),
    s('INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos) VALUES (?, ?, ?, ?, ?)', [n.refresco, n.id, AHORA, 'Refresco', 1850]),
    s(
      'INSERT INTO presentacion (id, negocio_id, creado_en, articulo_id, nombre, factor_milesimas, precio_centavos) VALUES (?, ?, ?, ?, ?, ?, ?)',
      [n.caja, n.id, AHORA, n.refresco, 'Caja 12', 12000, 20000],
    ),
    s('INSERT INTO sesion_caja (id, negocio_id, creado_en, dispositivo_id, abierta_por, abierta_en) VALUES (?, ?, ?, ?, ?, ?)', [
      n.sesion,
      n.id,
      AHORA,
      'equipo',
      n.dueno,
      AHORA,
    ]),
    s("INSERT INTO cliente (id, negocio_id, creado_en, nombre) VALUES (?, ?, ?, 'Don Pepe')", [n.cliente, n.id, AHORA]),
  ];
}

/** La venta de prueba: granel, una caja con precio propio y rebaja, descuento, efectivo y fiado. */
function entrada(n: Negocio): EntradaVenta {
  return {
    negocioId: n.id,
    dispositivoId: 'equipo',
    usuarioId: n.dueno,
    sesionCajaId: n.sesion,
    clienteId: n.cliente,
    descuento: { tipo: 'porcentaje', puntosBase: 1000 },
    renglones: [
      { articuloId: n.frijol, nombreArticulo: 'Frijol', cantidadMilesimas: 1500, precioUnitarioCentavos: 3200, costoUnitarioCentavos: 2500 },
      {
        articuloId: n.refresco,
        nombreArticulo: 'Refresco',
        cantidadMilesimas: 12000,
        precioUnitarioCentavos: 1850,
        ivaPuntosBase: 1600,
        presentacion: { id: n.caja, nombre: 'Caja 12', factorMilesimas: 12000, cantidad: 1, precioCentavos: 20000 },
        promocion: { id: 'promo-1', ahorroCentavos: 2200, rebajaCentavos: 1000 },
      },
    ],
    // 4800 + 19000 = 23800; 10 % = 2380; total 21420.
    pagos: [
      { metodoPago: 'efectivo', recibidoCentavos: 20000 },
      { metodoPago: 'fiado', recibidoCentavos: 1500 },
    ],
  };
}

describe('guardar una venta en el host', () => {
  let host: HostPrueba;
  let base: AdaptadorBase;
  let repositorio: GuardadorVenta;

  beforeAll(async () => {
    host = await abrirHost();
    establecerTransporte((nombre, args) => host.invocar(nombre, args));
    base = await abrirBaseDatos('quelma.db');
    // Lo mismo que hace el repositorio de la venta: un lote y después el folio.
    repositorio = {
      async guardarVenta(registros, rastros) {
        await base.ejecutarLote(loteVenta(registros, rastros));
        const filas = await base.consultar(SQL_FOLIO_VENTA, [registros.venta.negocioId, registros.venta.id]);
        return { folio: filas[0]?.folio };
      },
    };
  });

  afterAll(async () => {
    await host?.cerrar();
  });

  const armar = (datos: EntradaVenta): RegistrosVenta => armarRegistrosVenta(datos, { generarId, reloj });
  const rastroDe = (r: RegistrosVenta): Rastro =>
    armarRastro({ negocioId: r.venta.negocioId, actorId: r.venta.usuarioId, dispositivoId: 'equipo' }, { generarId, reloj }, {
      accion: 'registrar_venta',
      entidad: 'venta',
      entidadId: r.venta.id,
      valorNuevo: { totalCentavos: r.venta.totalCentavos, redondeoEfectivoCentavos: r.venta.redondeoEfectivoCentavos },
    });
  const cuantas = async (tabla: string, negocioId: string) =>
    (await base.consultar(`SELECT count(*) AS n FROM ${tabla} WHERE negocio_id = ?`, [negocioId]))[0]?.n;

  it('guarda cada fila tal como se armó y numera la primera venta con 1', async () => {
    const n = nuevoNegocio();
    await base.ejecutarLote(sentenciasNegocio(n));
    const registros = armar(entrada(n));
    const rastro = rastroDe(registros);
    const guardados = await guardarRegistrosVenta(registros, { repositorio }, [rastro]);
    expect(guardados.folio).toBe(1);

    const [venta] = await base.consultar('SELECT * FROM venta WHERE id = ?', [registros.venta.id]);
    expect(venta).toMatchObject({
      negocio_id: n.id,
      dispositivo_id: 'equipo',
      usuario_id: n.dueno,
      total_centavos: 21420,
      // Efectivo debido 19920, redondeado a 19950.
      cambio_centavos: 50,
      descuento_centavos: 2380,
      redondeo_efectivo_centavos: 30,
      sesion_caja_id: n.sesion,
      cliente_id: n.cliente,
      cotizacion_id: null,
      folio: 1,
      creado_en: registros.venta.creadoEn,
      anulado_en: null,
    });

    const detalles = await base.consultar(
      'SELECT id, articulo_id, nombre_articulo, cantidad_milesimas, precio_unitario_centavos, importe_centavos, descuento_centavos, ' +
        'iva_puntos_base, iva_centavos, presentacion_id, presentacion_nombre, presentacion_factor_milesimas, presentacion_precio_centavos, ' +
        'presentacion_cantidad, costo_unitario_centavos, promocion_id, ahorro_centavos FROM detalle_venta WHERE venta_id = ? ORDER BY id',
      [registros.venta.id],
    );
    expect(detalles).toEqual([
      {
        id: registros.detalles[0]?.id,
        articulo_id: n.frijol,
        nombre_articulo: 'Frijol',
        cantidad_milesimas: 1500,
        precio_unitario_centavos: 3200,
        importe_centavos: 4800,
        descuento_centavos: 480,
        iva_puntos_base: 0,
        iva_centavos: 0,
        presentacion_id: null,
        presentacion_nombre: null,
        presentacion_factor_milesimas: null,
        presentacion_precio_centavos: null,
        presentacion_cantidad: null,
        costo_unitario_centavos: 2500,
        promocion_id: null,
        ahorro_centavos: 0,
      },
      {
        id: registros.detalles[1]?.id,
        articulo_id: n.refresco,
        nombre_articulo: 'Refresco',
        cantidad_milesimas: 12000,
        precio_unitario_centavos: 1850,
        importe_centavos: 19000,
        descuento_centavos: 1900,
        iva_puntos_base: 1600,
        // 17100 × 1600 / 11600 = 2358.62.
        iva_centavos: 2359,
        presentacion_id: n.caja,
        presentacion_nombre: 'Caja 12',
        presentacion_factor_milesimas: 12000,
        presentacion_precio_centavos: 20000,
        presentacion_cantidad: 1,
        costo_unitario_centavos: null,
        promocion_id: 'promo-1',
        ahorro_centavos: 2200,
      },
    ]);

    expect(await base.consultar('SELECT metodo_pago, monto_centavos, recibido_centavos FROM cobro WHERE venta_id = ? ORDER BY id', [registros.venta.id])).toEqual([
      { metodo_pago: 'fiado', monto_centavos: 1500, recibido_centavos: 0 },
      { metodo_pago: 'efectivo', monto_centavos: 19950, recibido_centavos: 20000 },
    ]);
    expect(
      await base.consultar('SELECT articulo_id, cantidad_milesimas, tipo, usuario_id, motivo FROM movimiento_inventario WHERE venta_id = ? ORDER BY id', [
        registros.venta.id,
      ]),
    ).toEqual([
      { articulo_id: n.frijol, cantidad_milesimas: -1500, tipo: 'venta', usuario_id: n.dueno, motivo: null },
      { articulo_id: n.refresco, cantidad_milesimas: -12000, tipo: 'venta', usuario_id: n.dueno, motivo: null },
    ]);
    // La caja espera lo debido redondeado, no lo que entregó el cliente.
    expect(await base.consultar('SELECT sesion_caja_id, monto_centavos, tipo FROM movimiento_efectivo WHERE venta_id = ?', [registros.venta.id])).toEqual([
      { sesion_caja_id: n.sesion, monto_centavos: 19950, tipo: 'venta' },
    ]);
    expect(
      await base.consultar(
        'SELECT cliente_id, monto_centavos, tipo, sesion_caja_id, forma_pago, redondeo_efectivo_centavos, anula_id FROM movimiento_fiado WHERE venta_id = ?',
        [registros.venta.id],
      ),
    ).toEqual([
      { cliente_id: n.cliente, monto_centavos: 1500, tipo: 'cargo', sesion_caja_id: n.sesion, forma_pago: null, redondeo_efectivo_centavos: 0, anula_id: null },
    ]);
    // La venta primero y su bitácora al final, leídas como las lee la subida.
    expect(await base.consultar('SELECT entidad, entidad_id, operacion FROM cola_cambios WHERE negocio_id = ? ORDER BY creado_en, id', [n.id])).toEqual([
      { entidad: 'venta', entidad_id: registros.venta.id, operacion: 'crear' },
      { entidad: 'bitacora_auditoria', entidad_id: rastro.bitacora.id, operacion: 'crear' },
    ]);
  });

  it('el folio sigue por negocio, y una venta que falla no gasta número ni deja filas', async () => {
    const uno = nuevoNegocio();
    const otro = nuevoNegocio();
    await base.ejecutarLote([...sentenciasNegocio(uno), ...sentenciasNegocio(otro)]);
    const guardar = (datos: EntradaVenta) => guardarRegistrosVenta(armar(datos), { repositorio }, []);

    expect((await guardar(entrada(uno))).folio).toBe(1);
    expect((await guardar(entrada(otro))).folio).toBe(1);

    // Un producto que no existe rompe la llave foránea del renglón: nada queda.
    const rota = entrada(uno);
    const fallida = armar({
      ...rota,
      renglones: [...rota.renglones, { articuloId: 'no-existe', cantidadMilesimas: 1000, precioUnitarioCentavos: 100 }],
      pagos: [{ metodoPago: 'efectivo', recibidoCentavos: 50000 }],
    });
    await expect(guardarRegistrosVenta(fallida, { repositorio }, [rastroDe(fallida)])).rejects.toBe('FOREIGN KEY constraint failed');
    expect(await base.consultar('SELECT count(*) AS n FROM venta WHERE id = ?', [fallida.venta.id])).toEqual([{ n: 0 }]);
    for (const tabla of ['detalle_venta', 'cobro', 'movimiento_inventario', 'movimiento_efectivo', 'movimiento_fiado']) {
      expect(await base.consultar(`SELECT count(*) AS n FROM ${tabla} WHERE venta_id = ?`, [fallida.venta.id])).toEqual([{ n: 0 }]);
    }
    expect(await base.consultar('SELECT count(*) AS n FROM bitacora_auditoria WHERE entidad_id = ?', [fallida.venta.id])).toEqual([{ n: 0 }]);

    expect((await guardar(entrada(uno))).folio).toBe(2);
    expect(await cuantas('venta', uno.id)).toBe(2);
    // Solo una fila de cola por venta: los renglones y movimientos viajan dentro de ella.
    expect(await cuantas('cola_cambios', uno.id)).toBe(2);
  });

  it('el folio es el mayor del negocio más uno, aunque haya huecos', async () => {
    const n = nuevoNegocio();
    await base.ejecutarLote(sentenciasNegocio(n));
    const primera = await guardarRegistrosVenta(armar(entrada(n)), { repositorio }, []);
    await base.ejecutarLote([{ sql: 'UPDATE venta SET folio = 41 WHERE id = ?', parametros: [primera.venta.id] }]);
    expect((await guardarRegistrosVenta(armar(entrada(n)), { repositorio }, [])).folio).toBe(42);
  });
});
