// Lectores de los reportes: SQL de solo lectura de un negocio y un periodo.
// Cada consulta filtra por negocio y une las tablas por id y por negocio; las
// sumas salen de la base (0 cuando no hay nada) y el resto se agrupa en memoria.
import { z } from 'zod';
import type { AdaptadorBase } from '../../plataforma/baseDatos';
import { entero, enteroONulo, leerFilas, texto, textoONulo } from '../../plataforma/filas';
import { diaDeInstante, rangoInstantes } from './periodo';
import type {
  AbonoDelPeriodo,
  AjusteInventario,
  ComprasDelPeriodo,
  GastoDelPeriodo,
  IvaDelPeriodo,
  PeriodoReporte,
  RenglonVendido,
  TipoAjuste,
  VentaConCajero,
  VentaConCliente,
  VentaConPromocion,
  VentaDeArticulo,
  VentasYDevoluciones,
} from './tipos';

/** Lo que los reportes usan del adaptador: solo leen. */
export type AdaptadorReportes = Pick<AdaptadorBase, 'consultar'>;

// Venta del periodo: creada dentro de los instantes que cubre.
const EN_RANGO = 'v.creado_en >= ? AND v.creado_en < ?';

function parametros(negocioId: string, periodo: PeriodoReporte): [string, string, string] {
  const r = rangoInstantes(periodo);
  return [negocioId, r.desde, r.hasta];
}

// Una lectura de varias partes va en una sola sentencia (UNION ALL): una venta
// guardada entre dos consultas no puede dejar la mitad de un estado y la mitad de otro.
const filaVentaDelPeriodo = z.object({
  clase: z.literal('venta'),
  id: texto,
  creado_en: texto,
  total_centavos: entero,
  descuento_centavos: entero,
  anulado_en: textoONulo,
  iva_centavos: entero,
});
const filaCobroDelPeriodo = z.object({ clase: z.literal('cobro'), id: texto, metodo_pago: texto, monto_centavos: entero });
const filaDevolucionDelPeriodo = z.object({ clase: z.literal('devolucion'), creado_en: texto, monto_centavos: entero });

export async function leerVentasYDevoluciones(
  adaptador: AdaptadorReportes,
  negocioId: string,
  periodo: PeriodoReporte,
): Promise<VentasYDevoluciones> {
  const p = parametros(negocioId, periodo);
  const filas = await leerFilas(
    adaptador,
    z.discriminatedUnion('clase', [filaVentaDelPeriodo, filaCobroDelPeriodo, filaDevolucionDelPeriodo]),
    'SELECT * FROM (' +
      "SELECT 'venta' AS clase, 0 AS parte, v.creado_en AS k1, v.id AS k2, v.id, v.creado_en, v.total_centavos, v.descuento_centavos, v.anulado_en, " +
      'COALESCE((SELECT SUM(d.iva_centavos) FROM detalle_venta d WHERE d.venta_id = v.id AND d.negocio_id = v.negocio_id), 0) AS iva_centavos, ' +
      'NULL AS metodo_pago, NULL AS monto_centavos ' +
      `FROM venta v WHERE v.negocio_id = ? AND ${EN_RANGO} ` +
      "UNION ALL SELECT 'cobro', 1, c.venta_id, c.id, c.venta_id, NULL, NULL, NULL, NULL, NULL, c.metodo_pago, c.monto_centavos FROM cobro c " +
      'JOIN venta v ON v.id = c.venta_id AND v.negocio_id = c.negocio_id ' +
      `WHERE c.negocio_id = ? AND ${EN_RANGO} ` +
      "UNION ALL SELECT 'devolucion', 2, r.creado_en, r.id, r.id, r.creado_en, NULL, NULL, NULL, NULL, NULL, r.monto_centavos FROM devolucion r " +
      'WHERE r.negocio_id = ? AND r.creado_en >= ? AND r.creado_en < ?' +
      ') ORDER BY parte, k1, k2',
    [...p, ...p, ...p],
  );
  const ventas: z.infer<typeof filaVentaDelPeriodo>[] = [];
  const cobros: { venta_id: string; metodo_pago: string; monto_centavos: number }[] = [];
  const devoluciones: z.infer<typeof filaDevolucionDelPeriodo>[] = [];
  for (const f of filas) {
    if (f.clase === 'venta') ventas.push(f);
    else if (f.clase === 'cobro') cobros.push({ venta_id: f.id, metodo_pago: f.metodo_pago, monto_centavos: f.monto_centavos });
    else devoluciones.push(f);
  }
  const porVenta = new Map<string, { metodoPago: string; montoCentavos: number }[]>();
  for (const c of cobros) {
    const lista = porVenta.get(c.venta_id) ?? [];
    lista.push({ metodoPago: c.metodo_pago, montoCentavos: c.monto_centavos });
    porVenta.set(c.venta_id, lista);
  }
  return {
    ventas: ventas.map((v) => ({
      dia: diaDeInstante(v.creado_en),
      totalCentavos: v.total_centavos,
      descuentoCentavos: v.descuento_centavos,
      ivaCentavos: v.iva_centavos,
      anulada: v.anulado_en !== null,
      cobros: porVenta.get(v.id) ?? [],
    })),
    devoluciones: devoluciones.map((d) => ({ dia: diaDeInstante(d.creado_en), montoCentavos: d.monto_centavos })),
  };
}

export async function leerRenglonesVendidos(
  adaptador: AdaptadorReportes,
  negocioId: string,
  periodo: PeriodoReporte,
): Promise<RenglonVendido[]> {
  const filas = await leerFilas(
    adaptador,
    z.object({
      articulo_id: texto,
      nombre: texto,
      cantidad_milesimas: entero,
      importe_centavos: entero,
      descuento_centavos: entero,
      devuelta_milesimas: entero,
      costo_unitario_centavos: enteroONulo,
      costo_actual_centavos: enteroONulo,
    }),
    "SELECT d.articulo_id, COALESCE(a.nombre, d.nombre_articulo, 'Producto sin nombre') AS nombre, " +
      'd.cantidad_milesimas, d.importe_centavos, d.descuento_centavos, ' +
      'COALESCE((SELECT SUM(dd.cantidad_milesimas) FROM devolucion_detalle dd ' +
      'WHERE dd.detalle_venta_id = d.id AND dd.negocio_id = d.negocio_id), 0) AS devuelta_milesimas, ' +
      'd.costo_unitario_centavos, a.costo_centavos AS costo_actual_centavos ' +
      'FROM detalle_venta d JOIN venta v ON v.id = d.venta_id AND v.negocio_id = d.negocio_id ' +
      'LEFT JOIN articulo a ON a.id = d.articulo_id AND a.negocio_id = d.negocio_id ' +
      `WHERE d.negocio_id = ? AND v.anulado_en IS NULL AND ${EN_RANGO} ORDER BY v.creado_en, d.id`,
    parametros(negocioId, periodo),
  );
  return filas.map((f) => ({
    articuloId: f.articulo_id,
    nombre: f.nombre,
    cantidadMilesimas: f.cantidad_milesimas,
    importeCentavos: f.importe_centavos,
    descuentoCentavos: f.descuento_centavos,
    devueltaMilesimas: f.devuelta_milesimas,
    costoUnitarioCentavos: f.costo_unitario_centavos,
    costoActualCentavos: f.costo_actual_centavos,
  }));
}

export async function leerGastosDelPeriodo(
  adaptador: AdaptadorReportes,
  negocioId: string,
  periodo: PeriodoReporte,
): Promise<GastoDelPeriodo[]> {
  // Sin la categoría el gasto se cuenta igual: perderlo cambiaría el total.
  const filas = await leerFilas(
    adaptador,
    z.object({ categoria: texto, monto_centavos: entero, anulado_en: textoONulo }),
    "SELECT COALESCE(cg.nombre, 'Sin categoría') AS categoria, g.monto_centavos, g.anulado_en FROM gasto g " +
      'LEFT JOIN categoria_gasto cg ON cg.id = g.categoria_gasto_id AND cg.negocio_id = g.negocio_id ' +
      'WHERE g.negocio_id = ? AND g.fecha BETWEEN ? AND ? ORDER BY g.fecha, g.creado_en, g.id',
    [negocioId, periodo.desdeDia, periodo.hastaDia],
  );
  return filas.map((f) => ({ categoria: f.categoria, montoCentavos: f.monto_centavos, anulado: f.anulado_en !== null }));
}

export async function leerComprasDelPeriodo(
  adaptador: AdaptadorReportes,
  negocioId: string,
  periodo: PeriodoReporte,
): Promise<ComprasDelPeriodo> {
  const filas = await leerFilas(
    adaptador,
    z.discriminatedUnion('clase', [
      z.object({
        clase: z.literal('compra'),
        proveedor_id: textoONulo,
        proveedor: textoONulo,
        total_centavos: entero,
        forma_pago: texto,
        anulado_en: textoONulo,
      }),
      z.object({ clase: z.literal('saldo'), proveedor_id: texto, total_centavos: entero }),
    ]),
    'SELECT * FROM (' +
      "SELECT 'compra' AS clase, 0 AS parte, c.fecha AS k1, c.creado_en AS k2, c.id AS k3, c.proveedor_id, p.nombre AS proveedor, " +
      'c.total_centavos, c.forma_pago, c.anulado_en FROM compra c ' +
      'LEFT JOIN proveedor p ON p.id = c.proveedor_id AND p.negocio_id = c.negocio_id ' +
      'WHERE c.negocio_id = ? AND c.fecha BETWEEN ? AND ? ' +
      "UNION ALL SELECT 'saldo', 1, NULL, NULL, proveedor_id, proveedor_id, NULL, COALESCE(SUM(monto_centavos), 0), NULL, NULL " +
      'FROM movimiento_proveedor WHERE negocio_id = ? GROUP BY proveedor_id' +
      ') ORDER BY parte, k1, k2, k3',
    [negocioId, periodo.desdeDia, periodo.hastaDia, negocioId],
  );
  const compras = filas.filter((f) => f.clase === 'compra');
  const saldos = filas.flatMap((f) => (f.clase === 'saldo' ? [{ proveedor_id: f.proveedor_id, saldo_centavos: f.total_centavos }] : []));
  return {
    compras: compras.map((c) => ({
      proveedorId: c.proveedor_id,
      proveedor: c.proveedor,
      totalCentavos: c.total_centavos,
      formaPago: c.forma_pago,
      anulada: c.anulado_en !== null,
    })),
    deudas: new Map(saldos.map((s) => [s.proveedor_id, s.saldo_centavos])),
  };
}

export async function leerAjustesInventario(
  adaptador: AdaptadorReportes,
  negocioId: string,
  periodo: PeriodoReporte,
): Promise<AjusteInventario[]> {
  const filas = await leerFilas(
    adaptador,
    z.object({
      creado_en: texto,
      producto: texto,
      tipo: z.enum(['merma', 'ajuste', 'conteo']),
      cantidad_milesimas: entero,
      costo_centavos: enteroONulo,
      motivo: textoONulo,
    }),
    "SELECT m.creado_en, COALESCE(a.nombre, 'Producto sin nombre') AS producto, m.tipo, m.cantidad_milesimas, " +
      'a.costo_centavos, m.motivo FROM movimiento_inventario m ' +
      'LEFT JOIN articulo a ON a.id = m.articulo_id AND a.negocio_id = m.negocio_id ' +
      "WHERE m.negocio_id = ? AND m.tipo IN ('merma', 'ajuste', 'conteo') AND m.creado_en >= ? AND m.creado_en < ? " +
      'ORDER BY m.creado_en, m.id',
    parametros(negocioId, periodo),
  );
  return filas.map((f) => ({
    dia: diaDeInstante(f.creado_en),
    producto: f.producto,
    tipo: f.tipo as TipoAjuste,
    cantidadMilesimas: f.cantidad_milesimas,
    costoCentavos: f.costo_centavos,
    motivo: f.motivo,
  }));
}

export async function leerVentasPorArticulo(
  adaptador: AdaptadorReportes,
  negocioId: string,
  periodo: PeriodoReporte,
): Promise<Map<string, VentaDeArticulo>> {
  const r = rangoInstantes(periodo);
  // La última venta es la de cualquier fecha, aunque caiga después del periodo.
  const filas = await leerFilas(
    adaptador,
    z.object({ articulo_id: texto, vendido_milesimas: entero, ultima_venta: textoONulo }),
    'SELECT d.articulo_id, ' +
      `COALESCE(SUM(CASE WHEN ${EN_RANGO} THEN d.cantidad_milesimas ELSE 0 END), 0) AS vendido_milesimas, ` +
      'MAX(v.creado_en) AS ultima_venta FROM detalle_venta d ' +
      'JOIN venta v ON v.id = d.venta_id AND v.negocio_id = d.negocio_id ' +
      'WHERE d.negocio_id = ? AND v.anulado_en IS NULL GROUP BY d.articulo_id',
    [r.desde, r.hasta, negocioId],
  );
  return new Map(
    filas.map((f) => [
      f.articulo_id,
      { vendidoMilesimas: f.vendido_milesimas, ultimaVenta: f.ultima_venta === null ? null : diaDeInstante(f.ultima_venta) },
    ]),
  );
}

export async function leerAbonosDelPeriodo(
  adaptador: AdaptadorReportes,
  negocioId: string,
  periodo: PeriodoReporte,
): Promise<AbonoDelPeriodo[]> {
  const filas = await leerFilas(
    adaptador,
    z.object({
      creado_en: texto,
      cliente: texto,
      monto_centavos: entero,
      forma_pago: textoONulo,
      anulado: entero,
    }),
    "SELECT m.creado_en, COALESCE(c.nombre, 'Sin nombre') AS cliente, -m.monto_centavos AS monto_centavos, m.forma_pago, " +
      'EXISTS (SELECT 1 FROM movimiento_fiado x WHERE x.negocio_id = m.negocio_id AND x.anula_id = m.id) AS anulado ' +
      'FROM movimiento_fiado m LEFT JOIN cliente c ON c.id = m.cliente_id AND c.negocio_id = m.negocio_id ' +
      "WHERE m.negocio_id = ? AND m.tipo = 'abono' AND m.creado_en >= ? AND m.creado_en < ? ORDER BY m.creado_en, m.id",
    parametros(negocioId, periodo),
  );
  return filas.map((f) => ({
    dia: diaDeInstante(f.creado_en),
    cliente: f.cliente,
    montoCentavos: f.monto_centavos,
    formaPago: f.forma_pago,
    anulado: f.anulado !== 0,
  }));
}

export async function leerVentasConCliente(
  adaptador: AdaptadorReportes,
  negocioId: string,
  periodo: PeriodoReporte,
): Promise<VentaConCliente[]> {
  const filas = await leerFilas(
    adaptador,
    z.object({ cliente: textoONulo, total_centavos: entero, fiado_centavos: entero, anulado_en: textoONulo }),
    'SELECT c.nombre AS cliente, v.total_centavos, ' +
      "COALESCE((SELECT SUM(k.monto_centavos) FROM cobro k WHERE k.venta_id = v.id AND k.negocio_id = v.negocio_id AND k.metodo_pago = 'fiado'), 0) " +
      'AS fiado_centavos, v.anulado_en FROM venta v ' +
      'LEFT JOIN cliente c ON c.id = v.cliente_id AND c.negocio_id = v.negocio_id ' +
      `WHERE v.negocio_id = ? AND ${EN_RANGO} ORDER BY v.creado_en, v.id`,
    parametros(negocioId, periodo),
  );
  return filas.map((f) => ({
    cliente: f.cliente,
    totalCentavos: f.total_centavos,
    fiadoCentavos: f.fiado_centavos,
    anulada: f.anulado_en !== null,
  }));
}

export async function leerVentasConPromocion(
  adaptador: AdaptadorReportes,
  negocioId: string,
  periodo: PeriodoReporte,
): Promise<VentaConPromocion[]> {
  const filas = await leerFilas(
    adaptador,
    z.object({
      promocion: texto,
      venta_id: texto,
      importe_centavos: entero,
      ahorro_centavos: entero,
      anulado_en: textoONulo,
    }),
    "SELECT COALESCE(p.nombre, 'Promoción') AS promocion, v.id AS venta_id, d.importe_centavos, d.ahorro_centavos, v.anulado_en " +
      'FROM detalle_venta d JOIN venta v ON v.id = d.venta_id AND v.negocio_id = d.negocio_id ' +
      'LEFT JOIN promocion p ON p.id = d.promocion_id AND p.negocio_id = d.negocio_id ' +
      `WHERE d.negocio_id = ? AND d.promocion_id IS NOT NULL AND ${EN_RANGO} ORDER BY v.creado_en, d.id`,
    parametros(negocioId, periodo),
  );
  return filas.map((f) => ({
    promocion: f.promocion,
    ventaId: f.venta_id,
    importeCentavos: f.importe_centavos,
    ahorroCentavos: f.ahorro_centavos,
    anulada: f.anulado_en !== null,
  }));
}

export async function leerIvaDelPeriodo(
  adaptador: AdaptadorReportes,
  negocioId: string,
  periodo: PeriodoReporte,
): Promise<IvaDelPeriodo> {
  const p = parametros(negocioId, periodo);
  const filas = await leerFilas(
    adaptador,
    z.discriminatedUnion('clase', [
      z.object({ clase: z.literal('renglon'), iva_puntos_base: entero, iva_centavos: entero, monto_centavos: entero }),
      z.object({ clase: z.literal('devuelto'), iva_puntos_base: entero, monto_centavos: entero }),
      z.object({ clase: z.literal('fiado'), monto_centavos: entero }),
    ]),
    'SELECT * FROM (' +
      "SELECT 'renglon' AS clase, 0 AS parte, v.creado_en AS k1, d.id AS k2, d.iva_puntos_base, d.iva_centavos, " +
      'd.importe_centavos - d.descuento_centavos AS monto_centavos ' +
      'FROM detalle_venta d JOIN venta v ON v.id = d.venta_id AND v.negocio_id = d.negocio_id ' +
      `WHERE d.negocio_id = ? AND v.anulado_en IS NULL AND ${EN_RANGO} ` +
      "UNION ALL SELECT 'devuelto', 1, r.creado_en, dd.id, d.iva_puntos_base, NULL, dd.monto_centavos FROM devolucion_detalle dd " +
      'JOIN devolucion r ON r.id = dd.devolucion_id AND r.negocio_id = dd.negocio_id ' +
      'JOIN detalle_venta d ON d.id = dd.detalle_venta_id AND d.negocio_id = dd.negocio_id ' +
      'JOIN venta v ON v.id = d.venta_id AND v.negocio_id = d.negocio_id ' +
      'WHERE dd.negocio_id = ? AND v.anulado_en IS NULL AND r.creado_en >= ? AND r.creado_en < ? ' +
      "UNION ALL SELECT 'fiado', 2, NULL, NULL, NULL, NULL, COALESCE(SUM(c.monto_centavos), 0) FROM cobro c " +
      'JOIN venta v ON v.id = c.venta_id AND v.negocio_id = c.negocio_id ' +
      `WHERE c.negocio_id = ? AND c.metodo_pago = 'fiado' AND v.anulado_en IS NULL AND ${EN_RANGO}` +
      ') ORDER BY parte, k1, k2',
    [...p, ...p, ...p],
  );
  const renglones = filas.flatMap((f) =>
    f.clase === 'renglon' ? [{ iva_puntos_base: f.iva_puntos_base, iva_centavos: f.iva_centavos, pagado_centavos: f.monto_centavos }] : [],
  );
  const devueltos = filas.flatMap((f) => (f.clase === 'devuelto' ? [f] : []));
  const fiado = filas.find((f) => f.clase === 'fiado');
  return {
    renglones: renglones.map((r) => ({
      ivaPuntosBase: r.iva_puntos_base,
      ivaCentavos: r.iva_centavos,
      pagadoCentavos: r.pagado_centavos,
    })),
    devueltos: devueltos.map((d) => ({ ivaPuntosBase: d.iva_puntos_base, montoCentavos: d.monto_centavos })),
    fiadoCentavos: fiado?.monto_centavos ?? 0,
  };
}

export async function leerVentasConCajero(
  adaptador: AdaptadorReportes,
  negocioId: string,
  periodo: PeriodoReporte,
): Promise<VentaConCajero[]> {
  const filas = await leerFilas(
    adaptador,
    z.object({
      usuario_id: texto,
      nombre: texto,
      total_centavos: entero,
      descuento_centavos: entero,
      anulado_en: textoONulo,
    }),
    "SELECT v.usuario_id, COALESCE(u.nombre, 'Sin nombre') AS nombre, v.total_centavos, v.descuento_centavos, v.anulado_en " +
      'FROM venta v LEFT JOIN usuario u ON u.id = v.usuario_id AND u.negocio_id = v.negocio_id ' +
      `WHERE v.negocio_id = ? AND ${EN_RANGO} ORDER BY v.creado_en, v.id`,
    parametros(negocioId, periodo),
  );
  return filas.map((f) => ({
    usuarioId: f.usuario_id,
    nombre: f.nombre,
    totalCentavos: f.total_centavos,
    descuentoCentavos: f.descuento_centavos,
    anulada: f.anulado_en !== null,
  }));
}

