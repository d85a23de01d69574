// Un negocio con un par de días de movimientos escritos con el esquema real:
// ventas al filo de la medianoche local, una cancelada, devoluciones antes y
// después del periodo, gastos, compras, ajustes, abonos y otro negocio aparte.
import type { ParametroSentencia } from '../../../src/nucleo';
import { abrirEscenario, DUENO, NEGOCIO, type Escenario } from './usuarios';

export { DUENO, NEGOCIO };
export const OTRO_NEGOCIO = '01900000-0000-7000-8000-0000000000ff';
const DISPOSITIVO = 'equipo-1';
const ANTES = '2025-01-01T00:00:00.000Z';

export async function abrirEscenarioReportes(): Promise<Escenario> {
  const e = await abrirEscenario({ pinDueno: false });
  const s = (sql: string, parametros: ParametroSentencia[]) => ({ sql, parametros });
  const N = NEGOCIO;

  const articulo = (id: string, nombre: string, precio: number, costo: number | null, categoria: string | null) =>
    s('INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos, costo_centavos, categoria_id) VALUES (?, ?, ?, ?, ?, ?, ?)', [
      id,
      N,
      ANTES,
      nombre,
      precio,
      costo,
      categoria,
    ]);
  const movimiento = (id: string, en: string, articuloId: string, milesimas: number, tipo: string, motivo: string | null = null) =>
    s('INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo, motivo) VALUES (?, ?, ?, ?, ?, ?, ?)', [
      id,
      N,
      en,
      articuloId,
      milesimas,
      tipo,
      motivo,
    ]);
  const venta = (
    id: string,
    en: string,
    total: number,
    o: { usuario?: string; cliente?: string | null; descuento?: number; anulada?: boolean; negocio?: string } = {},
  ) =>
    s(
      'INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos, cliente_id, ' +
        'descuento_centavos, anulado_en, anulado_por, motivo_anulacion) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?)',
      [
        id,
        o.negocio ?? N,
        en,
        DISPOSITIVO,
        o.usuario ?? DUENO,
        total,
        o.cliente ?? null,
        o.descuento ?? 0,
        o.anulada ? en : null,
        o.anulada ? DUENO : null,
        o.anulada ? 'Se equivocó' : null,
      ],
    );
  const renglon = (
    id: string,
    ventaId: string,
    articuloId: string,
    milesimas: number,
    importe: number,
    o: { descuento?: number; tasa?: number; iva?: number; costo?: number | null; promocion?: string; ahorro?: number } = {},
  ) =>
    s(
      'INSERT INTO detalle_venta (id, negocio_id, creado_en, venta_id, articulo_id, cantidad_milesimas, precio_unitario_centavos, ' +
        'importe_centavos, descuento_centavos, iva_puntos_base, iva_centavos, costo_unitario_centavos, promocion_id, ahorro_centavos) ' +
        'VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)',
      [
        id,
        N,
        ANTES,
        ventaId,
        articuloId,
        milesimas,
        Math.round((importe * 1000) / milesimas),
        importe,
        o.descuento ?? 0,
        o.tasa ?? 0,
        o.iva ?? 0,
        o.costo ?? null,
        o.promocion ?? null,
        o.ahorro ?? 0,
      ],
    );
  const cobro = (id: string, ventaId: string, metodo: string, monto: number) =>
    s(
      'INSERT INTO cobro (id, negocio_id, creado_en, venta_id, metodo_pago, monto_centavos, recibido_centavos) VALUES (?, ?, ?, ?, ?, ?, ?)',
      [id, N, ANTES, ventaId, metodo, monto, metodo === 'fiado' ? 0 : monto],
    );
  const devolucion = (id: string, en: string, ventaId: string, monto: number, detalleId: string, milesimas: number) => [
    s(
      "INSERT INTO devolucion (id, negocio_id, creado_en, venta_id, usuario_id, forma, monto_centavos, motivo) VALUES (?, ?, ?, ?, ?, 'efectivo', ?, 'No le sirvió')",
      [id, N, en, ventaId, DUENO, monto],
    ),
    s(
      'INSERT INTO devolucion_detalle (id, negocio_id, creado_en, devolucion_id, detalle_venta_id, cantidad_milesimas, monto_centavos) VALUES (?, ?, ?, ?, ?, ?, ?)',
      [`${id}-d`, N, en, id, detalleId, milesimas, monto],
    ),
  ];
  const gasto = (id: string, fecha: string, categoria: string, monto: number, anulado = false) =>
    s(
      'INSERT INTO gasto (id, negocio_id, creado_en, usuario_id, fecha, concepto, categoria_gasto_id, forma_pago, monto_centavos, sale_de_caja, ' +
        "anulado_en, anulado_por, motivo_anulacion) VALUES (?, ?, ?, ?, ?, 'Pago', ?, 'efectivo', ?, 0, ?, ?, ?)",
      [id, N, ANTES, DUENO, fecha, categoria, monto, anulado ? ANTES : null, anulado ? DUENO : null, anulado ? 'Repetido' : null],
    );
  const compra = (id: string, fecha: string, proveedor: string | null, forma: string, total: number, anulada = false) =>
    s(
      'INSERT INTO compra (id, negocio_id, creado_en, usuario_id, proveedor_id, fecha, forma_pago, sale_de_caja, total_centavos, ' +
        'anulado_en, anulado_por, motivo_anulacion) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)',
      [id, N, ANTES, DUENO, proveedor, fecha, forma, total, anulada ? ANTES : null, anulada ? DUENO : null, anulada ? 'No llegó' : null],
    );
  const deProveedor = (id: string, proveedor: string, monto: number, tipo: string, compraId: string | null) =>
    s(
      'INSERT INTO movimiento_proveedor (id, negocio_id, creado_en, proveedor_id, usuario_id, monto_centavos, tipo, compra_id, motivo) ' +
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'x')",
      [id, N, ANTES, proveedor, DUENO, monto, tipo, compraId],
    );
  const fiado = (id: string, en: string, monto: number, tipo: string, o: { forma?: string; anula?: string; venta?: string } = {}) =>
    s(
      'INSERT INTO movimiento_fiado (id, negocio_id, creado_en, cliente_id, usuario_id, monto_centavos, tipo, venta_id, motivo, forma_pago, anula_id) ' +
        "VALUES (?, ?, ?, 'pepe', ?, ?, ?, ?, 'Corrección', ?, ?)",
      [id, N, en, DUENO, monto, tipo, o.venta ?? null, o.forma ?? null, o.anula ?? null],
    );

  await e.adaptador.ejecutarLote([
    s('INSERT INTO categoria (id, negocio_id, creado_en, nombre) VALUES (?, ?, ?, ?)', ['abarrotes', N, ANTES, 'Abarrotes']),
    s('INSERT INTO categoria_gasto (id, negocio_id, creado_en, nombre) VALUES (?, ?, ?, ?)', ['renta', N, ANTES, 'Renta']),
    s('INSERT INTO categoria_gasto (id, negocio_id, creado_en, nombre) VALUES (?, ?, ?, ?)', ['luz', N, ANTES, 'Luz']),
    s('INSERT INTO cliente (id, negocio_id, creado_en, nombre) VALUES (?, ?, ?, ?)', ['pepe', N, ANTES, 'Pepe']),
    s('INSERT INTO proveedor (id, negocio_id, creado_en, nombre) VALUES (?, ?, ?, ?)', ['x', N, ANTES, 'Xochitl']),
    s('INSERT INTO proveedor (id, negocio_id, creado_en, nombre) VALUES (?, ?, ?, ?)', ['y', N, ANTES, 'Yolanda']),
    articulo('a', 'Frijol', 5000, 1800, 'abarrotes'),
    articulo('b', 'Refresco', 1500, 1000, null),
    articulo('c', 'Chicle', 2000, null, null),
    articulo('d', 'Dañado', 700, 500, null),
    articulo('e', 'Escoba', 5000, 3000, null),
    s(
      "INSERT INTO promocion (id, negocio_id, creado_en, nombre, clase, alcance, articulo_id, porcentaje_puntos_base, inicio) VALUES (?, ?, ?, '2x1', 'descuento', 'articulo', 'b', 1000, '2025-01-01')",
      ['p', N, ANTES],
    ),
    movimiento('m-a', ANTES, 'a', 10000, 'entrada_inicial'),
    movimiento('m-d', ANTES, 'd', -2000, 'conteo'),
    movimiento('m-e', ANTES, 'e', 1000, 'entrada_inicial'),
    movimiento('m1', '2025-03-10T12:00:00.000Z', 'a', -500, 'merma', 'Se mojó'),
    movimiento('m2', '2025-03-10T13:00:00.000Z', 'c', 2000, 'conteo'),
    movimiento('m3', '2025-03-11T12:00:00.000Z', 'b', 1000, 'ajuste', 'Apareció'),
    movimiento('m4', '2025-03-13T12:00:00.000Z', 'b', -1000, 'merma', 'Después'),

    // v1 justo a la medianoche local (Ciudad de México) en que empieza el periodo.
    venta('v1', '2025-03-10T06:00:00.000Z', 9000, { descuento: 1000 }),
    renglon('v1-1', 'v1', 'a', 2000, 10000, { descuento: 1000, costo: 1500 }),
    cobro('c1', 'v1', 'efectivo', 9000),
    // v2 un milisegundo antes: fuera del periodo en México.
    venta('v2', '2025-03-10T05:59:59.999Z', 1000),
    renglon('v2-1', 'v2', 'a', 1000, 1000, { tasa: 1600, iva: 138, costo: 1500 }),
    cobro('c2', 'v2', 'efectivo', 1000),
    venta('v3', '2025-03-11T20:00:00.000Z', 6500, { cliente: 'pepe' }),
    renglon('v3-1', 'v3', 'b', 3000, 4500, { tasa: 1600, iva: 621, promocion: 'p', ahorro: 500 }),
    renglon('v3-2', 'v3', 'c', 1000, 2000),
    cobro('c3a', 'v3', 'transferencia', 2000),
    cobro('c3b', 'v3', 'fiado', 4500),
    venta('v4', '2025-03-11T21:00:00.000Z', 5000, { usuario: 'fantasma', cliente: 'pepe', anulada: true }),
    renglon('v4-1', 'v4', 'a', 1000, 5000, { promocion: 'p', ahorro: 100, costo: 1500 }),
    cobro('c4', 'v4', 'efectivo', 5000),
    // v5 a la medianoche local que cierra el periodo: ya no entra.
    venta('v5', '2025-03-12T06:00:00.000Z', 5000),
    renglon('v5-1', 'v5', 'e', 1000, 5000, { costo: 3000 }),
    cobro('c5', 'v5', 'efectivo', 5000),
    venta('ajena', '2025-03-10T18:00:00.000Z', 777, { negocio: OTRO_NEGOCIO }),

    // Una unidad de v1 vuelve después del periodo; v2 (de antes) se devuelve dentro.
    ...devolucion('r1', '2025-03-13T18:00:00.000Z', 'v1', 4500, 'v1-1', 1000),
    ...devolucion('r2', '2025-03-11T22:00:00.000Z', 'v2', 1000, 'v2-1', 1000),

    gasto('g1', '2025-03-10', 'renta', 50000),
    gasto('g2', '2025-03-11', 'luz', 20000),
    gasto('g3', '2025-03-11', 'luz', 9999, true),
    gasto('g4', '2025-03-12', 'renta', 1),
    gasto('g5', '2025-02-28', 'luz', 5000),

    compra('k1', '2025-03-10', 'x', 'credito', 30000),
    compra('k2', '2025-03-11', 'x', 'efectivo', 10000),
    compra('k3', '2025-03-11', null, 'efectivo', 5000),
    compra('k4', '2025-03-11', 'y', 'credito', 7000, true),
    compra('k5', '2025-03-09', 'x', 'efectivo', 123),
    deProveedor('mp1', 'x', 30000, 'cargo', 'k1'),
    deProveedor('mp2', 'x', -10000, 'abono', null),
    deProveedor('mp3', 'y', 7000, 'cargo', 'k4'),

    fiado('f1', '2025-03-11T20:00:00.000Z', 4500, 'cargo', { venta: 'v3' }),
    fiado('f2', '2025-03-11T23:00:00.000Z', -2000, 'abono', { forma: 'efectivo' }),
    fiado('f3', '2025-03-10T12:00:00.000Z', -1000, 'abono', { forma: 'transferencia' }),
    fiado('f4', '2025-03-10T13:00:00.000Z', 1000, 'anulacion', { anula: 'f3' }),
  ]);
  return e;
}
