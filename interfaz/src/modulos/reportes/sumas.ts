// Lectores que suman en la base lo que las agregaciones sumarían en memoria,
// para que un año de ventas no viaje renglón por renglón. Dan exactamente lo
// mismo que el lector de renglones con su agregación: cada redondeo se hace
// por renglón dentro de la consulta, como lo haría la regla.
import { z } from 'zod';
import { entero, leerFilas, texto, textoONulo } from '../../plataforma/filas';
import { compararSinAcentos, rangoInstantes } from './periodo';
import { rangoDelDia, restarDias } from '../../nucleo';
import { PUBLICO_EN_GENERAL, rentabilidadDeGrupos } from './agregaciones';
import type { AdaptadorReportes } from './lecturas';
import type { CifrasDia, IvaDelPeriodo, PeriodoReporte, Rentabilidad, VentasPorCajero, VentasPorCliente, VentasPorDia } from './tipos';

const EN_RANGO = 'v.creado_en >= ? AND v.creado_en < ?';

function parametros(negocioId: string, periodo: PeriodoReporte): [string, string, string] {
  const r = rangoInstantes(periodo);
  return [negocioId, r.desde, r.hasta];
}

// División hacia abajo también con negativos (la de SQLite trunca hacia el cero).
const piso = (a: string, b: string) => `((${a}) - ((((${a}) % (${b})) + (${b})) % (${b}))) / (${b})`;

// Lo devuelto de cada renglón, de cuando sea que se devolvió.
const DEVUELTO =
  'LEFT JOIN (SELECT detalle_venta_id, SUM(cantidad_milesimas) AS devuelta FROM devolucion_detalle ' +
  'WHERE negocio_id = ? GROUP BY detalle_venta_id) dv ON dv.detalle_venta_id = d.id ';

// Las ventas del periodo que cuentan (con su venta a la mano, como las de los cobros).
const VIGENTE_EN_RANGO = `v.anulado_en IS NULL AND ${EN_RANGO}`;

// Los productos con renglones de ventas vigentes, uno por uno por el índice de producto e instante
// de la venta: cada paso salta al producto siguiente.
const PRODUCTOS_VENDIDOS =
  'productos(id) AS (SELECT (SELECT MIN(articulo_id) FROM detalle_venta WHERE negocio_id = ? AND venta_vigente_en IS NOT NULL) ' +
  'UNION ALL SELECT (SELECT MIN(articulo_id) FROM detalle_venta WHERE negocio_id = ? AND venta_vigente_en IS NOT NULL ' +
  'AND articulo_id > productos.id) FROM productos WHERE productos.id IS NOT NULL)';
// Los renglones de un producto (x.id) de las ventas vigentes del periodo, sin buscar su venta.
const VIGENTE_DEL_PRODUCTO = 'd.negocio_id = ? AND d.articulo_id = x.id AND d.venta_vigente_en >= ? AND d.venta_vigente_en < ?';

// Las tasas de IVA de los renglones de ventas vigentes, una por una por el índice de tasa.
const TASAS_VENDIDAS =
  'tasas(tasa) AS MATERIALIZED (SELECT (SELECT MIN(iva_puntos_base) FROM detalle_venta WHERE negocio_id = ? ' +
  'AND venta_vigente_en IS NOT NULL) UNION ALL SELECT (SELECT MIN(iva_puntos_base) FROM detalle_venta WHERE negocio_id = ? ' +
  'AND venta_vigente_en IS NOT NULL AND iva_puntos_base > tasas.tasa) FROM tasas WHERE tasas.tasa IS NOT NULL)';

// El costo de hoy del producto solo se busca para los renglones que no guardaron el suyo.
const COSTO_DE_HOY = 'LEFT JOIN articulo a ON d.costo_unitario_centavos IS NULL AND a.id = d.articulo_id AND a.negocio_id = d.negocio_id ';
const COLUMNAS_RENGLON =
  'd.articulo_id, d.cantidad_milesimas AS cant, d.importe_centavos - d.descuento_centavos AS pagado, ' +
  'COALESCE(d.costo_unitario_centavos, a.costo_centavos) AS costo, d.costo_unitario_centavos IS NULL AND a.costo_centavos IS NOT NULL AS estimado';
// Costo de una cantidad al costo del renglón, redondeado hacia arriba como calcularImporteRenglon.
const costoDe = (cantidad: string) => `CASE WHEN costo IS NULL THEN 0 ELSE (${cantidad} * costo + 999) / 1000 END`;

/**
 * Como rentabilidadPorProducto(leerRenglonesVendidos(...)), sumado por artículo en la base. Cada
 * renglón se suma entero y luego se corrige el de los pocos que tienen devoluciones (con lo
 * devuelto de cuando sea): así el año de renglones no busca devoluciones una por una.
 * Los renglones de ventas vigentes se leen por el índice de producto e instante de su venta: se
 * salta de un producto al siguiente y de cada uno se suman solo los del periodo, sin buscar la
 * venta de cada renglón ni ordenar el año de renglones. El costo de hoy se lee una vez por
 * producto, para los renglones que no guardaron el suyo.
 */
export async function leerRentabilidad(adaptador: AdaptadorReportes, negocioId: string, periodo: PeriodoReporte): Promise<Rentabilidad> {
  const p = parametros(negocioId, periodo);
  const neta = 'CASE WHEN neta > 0 THEN';
  const filas = await leerFilas(
    adaptador,
    z.object({
      articulo_id: texto,
      nombre: textoONulo,
      cantidad: entero,
      venta: entero,
      costo: entero,
      sin_costo: entero,
      estimado: entero,
    }),
    `WITH RECURSIVE ${PRODUCTOS_VENDIDOS}, ` +
      // Cuántos renglones, cantidad, lo pagado, el costo (el guardado o el de hoy; nulo si no hay) y
      // cuántos guardaron su costo: con eso salen también los renglones sin costo y los estimados.
      'sumas AS MATERIALIZED (SELECT x.id AS articulo_id, a.costo_centavos AS costo_hoy, (SELECT json_array(COUNT(*), ' +
      'SUM(d.cantidad_milesimas), SUM(d.importe_centavos - d.descuento_centavos), ' +
      'IFNULL(SUM((d.cantidad_milesimas * IFNULL(d.costo_unitario_centavos, a.costo_centavos) + 999) / 1000), 0), ' +
      `COUNT(d.costo_unitario_centavos)) FROM detalle_venta d WHERE ${VIGENTE_DEL_PRODUCTO}) AS s ` +
      'FROM productos x LEFT JOIN articulo a ON a.id = x.id AND a.negocio_id = ? WHERE x.id IS NOT NULL), ' +
      "principal AS (SELECT articulo_id, s ->> '$[1]' AS cantidad, s ->> '$[2]' AS venta, s ->> '$[3]' AS costo, " +
      "CASE WHEN costo_hoy IS NULL THEN (s ->> '$[0]') - (s ->> '$[4]') ELSE 0 END AS sin_costo, " +
      "CASE WHEN costo_hoy IS NULL THEN 0 ELSE (s ->> '$[0]') - (s ->> '$[4]') END AS estimado, " +
      "s ->> '$[0]' AS renglones FROM sumas WHERE s ->> '$[0]' > 0), " +
      'dv AS (SELECT detalle_venta_id, SUM(cantidad_milesimas) AS devuelta FROM devolucion_detalle WHERE negocio_id = ? GROUP BY detalle_venta_id), ' +
      `devuelto AS (SELECT ${COLUMNAS_RENGLON}, d.cantidad_milesimas - x.devuelta AS neta FROM dv x ` +
      'CROSS JOIN detalle_venta d ON d.id = x.detalle_venta_id AND d.negocio_id = ? ' +
      'CROSS JOIN venta v ON v.id = d.venta_id AND v.negocio_id = d.negocio_id ' +
      `${COSTO_DE_HOY}WHERE ${VIGENTE_EN_RANGO}), ` +
      'partes AS (SELECT * FROM principal ' +
      // Lo que cambia cada renglón con devolución: su parte neta en vez de la entera; si se devolvió todo, ya no cuenta.
      `UNION ALL SELECT articulo_id, SUM(${neta} neta ELSE 0 END - cant), ` +
      `SUM(${neta} (CASE WHEN neta = cant THEN pagado ELSE ${piso('pagado * neta', 'cant')} END) ELSE 0 END - pagado), ` +
      `SUM(${neta} ${costoDe('neta')} ELSE 0 END - ${costoDe('cant')}), -SUM(neta <= 0 AND costo IS NULL), -SUM(neta <= 0 AND estimado), ` +
      '-SUM(neta <= 0) FROM devuelto GROUP BY articulo_id), ' +
      'g AS (SELECT articulo_id, SUM(cantidad) AS cantidad, SUM(venta) AS venta, SUM(costo) AS costo, SUM(sin_costo) AS sin_costo, ' +
      'SUM(estimado) AS estimado FROM partes GROUP BY articulo_id HAVING SUM(renglones) > 0) ' +
      'SELECT g.*, a.nombre FROM g LEFT JOIN articulo a ON a.id = g.articulo_id AND a.negocio_id = ?',
    [negocioId, negocioId, ...p, negocioId, negocioId, negocioId, p[1], p[2], negocioId],
  );
  // Un artículo que ya no está toma el nombre guardado en su primer renglón que cuenta.
  const sinNombre = filas.filter((f) => f.nombre === null).map((f) => f.articulo_id);
  const nombres = new Map<string, string>();
  if (sinNombre.length > 0) {
    const renglones = await leerFilas(
      adaptador,
      z.object({ articulo_id: texto, nombre: textoONulo, neta: entero }),
      'SELECT d.articulo_id, d.nombre_articulo AS nombre, d.cantidad_milesimas - COALESCE(dv.devuelta, 0) AS neta ' +
        'FROM detalle_venta d JOIN venta v ON v.id = d.venta_id AND v.negocio_id = d.negocio_id ' +
        DEVUELTO +
        `WHERE d.negocio_id = ? AND v.anulado_en IS NULL AND ${EN_RANGO} ` +
        `AND d.articulo_id IN (${sinNombre.map(() => '?').join(', ')}) ORDER BY v.creado_en, d.id`,
      [negocioId, ...p, ...sinNombre],
    );
    for (const r of renglones) {
      if (r.neta > 0 && !nombres.has(r.articulo_id)) nombres.set(r.articulo_id, r.nombre ?? 'Producto sin nombre');
    }
  }
  return rentabilidadDeGrupos(
    filas.map((f) => ({
      articuloId: f.articulo_id,
      nombre: f.nombre ?? nombres.get(f.articulo_id) ?? 'Producto sin nombre',
      cantidadMilesimas: f.cantidad,
      ventaCentavos: f.venta,
      costoCentavos: f.costo,
      sinCosto: f.sin_costo > 0,
      costoEstimado: f.estimado > 0,
    })),
  );
}

/**
 * Como leerIvaDelPeriodo, con lo vendido ya sumado por tasa (la suma no cambia el resultado) y
 * las devoluciones juntas por tasa e importe: cada una redondea su IVA por separado, y las de
 * igual importe redondean igual.
 */
export async function leerIvaSumado(adaptador: AdaptadorReportes, negocioId: string, periodo: PeriodoReporte): Promise<IvaDelPeriodo> {
  const p = parametros(negocioId, periodo);
  // Los renglones de las ventas vigentes del periodo, tasa por tasa por su índice: se salta de una
  // tasa a la siguiente y de cada una se suman los del periodo, sin buscar su venta ni ordenarlos.
  const renglones = await leerFilas(
    adaptador,
    z.object({ iva_puntos_base: entero, iva_centavos: entero, pagado_centavos: entero }),
    `WITH RECURSIVE ${TASAS_VENDIDAS}, sumas AS MATERIALIZED (SELECT x.tasa, (SELECT json_array(COUNT(*), SUM(d.iva_centavos), ` +
      'SUM(d.importe_centavos - d.descuento_centavos)) FROM detalle_venta d WHERE d.negocio_id = ? AND d.iva_puntos_base = x.tasa ' +
      'AND d.venta_vigente_en >= ? AND d.venta_vigente_en < ?) AS s FROM tasas x WHERE x.tasa IS NOT NULL) ' +
      "SELECT tasa AS iva_puntos_base, s ->> '$[1]' AS iva_centavos, s ->> '$[2]' AS pagado_centavos FROM sumas WHERE s ->> '$[0]' > 0",
    [negocioId, negocioId, ...p],
  );
  const devueltos = await leerFilas(
    adaptador,
    z.object({ iva_puntos_base: entero, monto_centavos: entero, veces: entero }),
    // De las devoluciones del periodo (por su fecha) a sus renglones, y no de todas las del negocio.
    'SELECT d.iva_puntos_base, dd.monto_centavos, COUNT(*) AS veces FROM devolucion r ' +
      'CROSS JOIN devolucion_detalle dd ON dd.negocio_id = r.negocio_id AND dd.devolucion_id = r.id ' +
      'JOIN detalle_venta d ON d.id = dd.detalle_venta_id AND d.negocio_id = dd.negocio_id ' +
      'JOIN venta v ON v.id = d.venta_id AND v.negocio_id = d.negocio_id ' +
      'WHERE r.negocio_id = ? AND v.anulado_en IS NULL AND r.creado_en >= ? AND r.creado_en < ? ' +
      'GROUP BY d.iva_puntos_base, dd.monto_centavos',
    p,
  );
  const [fiado] = await leerFilas(
    adaptador,
    z.object({ total: entero }),
    'SELECT COALESCE(SUM(c.monto_centavos), 0) AS total FROM venta v ' +
      "CROSS JOIN cobro c ON c.venta_id = v.id AND c.negocio_id = v.negocio_id AND c.metodo_pago = 'fiado' " +
      `WHERE v.negocio_id = ? AND ${VIGENTE_EN_RANGO}`,
    p,
  );
  return {
    renglones: renglones.map((r) => ({ ivaPuntosBase: r.iva_puntos_base, ivaCentavos: r.iva_centavos, pagadoCentavos: r.pagado_centavos })),
    devueltos: devueltos.map((d) => ({ ivaPuntosBase: d.iva_puntos_base, montoCentavos: d.monto_centavos, veces: d.veces })),
    fiadoCentavos: fiado?.total ?? 0,
  };
}

// ---------------------------------------------------------------- ventas por día

function cero(): CifrasDia {
  return {
    tickets: 0,
    canceladas: 0,
    ventasCentavos: 0,
    descuentoCentavos: 0,
    devolucionesCentavos: 0,
    totalCentavos: 0,
    efectivoCentavos: 0,
    transferenciaCentavos: 0,
    fiadoCentavos: 0,
    ivaCentavos: 0,
  };
}

/** Cada día del periodo con las medianoches locales que lo cierran, como tabla de la consulta. */
function tablaDias(periodo: PeriodoReporte): { sql: string; parametros: string[] } {
  const filas: string[] = [];
  const parametros: string[] = [];
  for (let dia = periodo.desdeDia; dia <= periodo.hastaDia; dia = restarDias(dia, -1)) {
    const r = rangoDelDia(dia);
    filas.push('(?, ?, ?)');
    parametros.push(dia, r.desde, r.hasta);
  }
  return { sql: `WITH dias(dia, desde, hasta) AS (VALUES ${filas.join(', ')}) `, parametros };
}

/**
 * Como ventasPorDia(leerVentasYDevoluciones(...)), sumado por día local en la
 * base: cada día va de su medianoche local a la siguiente, como los instantes
 * del periodo, así que da lo mismo en cualquier zona.
 */
export async function leerVentasPorDia(adaptador: AdaptadorReportes, negocioId: string, periodo: PeriodoReporte): Promise<VentasPorDia> {
  rangoInstantes(periodo);
  const { sql: dias, parametros: p } = tablaDias(periodo);
  // Cada día suma sus ventas, sus cobros y sus devoluciones en una subconsulta que recorre solo
  // ese día por el índice de fecha (y de cada venta sus renglones y cobros por el de venta): las
  // cifras de un día salen juntas en un arreglo y ningún renglón del año pasa por un ordenamiento.
  // El IVA del día sale de los renglones de cada tasa por el instante de su venta vigente, sin
  // buscar la venta.
  // MATERIALIZED hace que cada subconsulta corra una vez por día y no una por cifra que se saca.
  const delDia = 'v.negocio_id = ? AND v.creado_en >= x.desde AND v.creado_en < x.hasta';
  const filas = await leerFilas(
    adaptador,
    z.object({
      dia: texto,
      tickets: entero,
      canceladas: entero,
      ventas: entero,
      descuento: entero,
      iva: entero,
      efectivo: entero,
      transferencia: entero,
      fiado: entero,
      devoluciones: entero,
    }),
    `${dias}, ${TASAS_VENDIDAS}, cifras AS MATERIALIZED (SELECT x.dia, ` +
      '(SELECT json_array(COUNT(*), IFNULL(SUM(v.anulado_en IS NULL), 0), IFNULL(SUM(v.anulado_en IS NOT NULL), 0), ' +
      'IFNULL(SUM(CASE WHEN v.anulado_en IS NULL THEN v.total_centavos END), 0), ' +
      'IFNULL(SUM(CASE WHEN v.anulado_en IS NULL THEN v.descuento_centavos END), 0)) ' +
      `FROM venta v WHERE ${delDia}) AS de_ventas, ` +
      '(SELECT IFNULL(SUM(d.iva_centavos), 0) FROM tasas t CROSS JOIN detalle_venta d ON d.negocio_id = ? ' +
      'AND d.iva_puntos_base = t.tasa AND d.venta_vigente_en >= x.desde AND d.venta_vigente_en < x.hasta) AS de_iva, ' +
      "(SELECT json_array(IFNULL(SUM(CASE WHEN c.metodo_pago = 'efectivo' THEN c.monto_centavos END), 0), " +
      "IFNULL(SUM(CASE WHEN c.metodo_pago = 'transferencia' THEN c.monto_centavos END), 0), " +
      "IFNULL(SUM(CASE WHEN c.metodo_pago = 'fiado' THEN c.monto_centavos END), 0)) " +
      `FROM venta v CROSS JOIN cobro c ON c.venta_id = v.id AND c.negocio_id = v.negocio_id WHERE ${delDia} AND v.anulado_en IS NULL) AS de_cobros, ` +
      '(SELECT json_array(COUNT(*), IFNULL(SUM(r.monto_centavos), 0)) FROM devolucion r ' +
      'WHERE r.negocio_id = ? AND r.creado_en >= x.desde AND r.creado_en < x.hasta) AS de_devoluciones FROM dias x) ' +
      "SELECT dia, de_ventas ->> '$[1]' AS tickets, de_ventas ->> '$[2]' AS canceladas, de_ventas ->> '$[3]' AS ventas, " +
      "de_ventas ->> '$[4]' AS descuento, de_iva AS iva, de_cobros ->> '$[0]' AS efectivo, " +
      "de_cobros ->> '$[1]' AS transferencia, de_cobros ->> '$[2]' AS fiado, de_devoluciones ->> '$[1]' AS devoluciones " +
      "FROM cifras WHERE de_ventas ->> '$[0]' > 0 OR de_devoluciones ->> '$[0]' > 0 ORDER BY dia",
    [...p, negocioId, negocioId, negocioId, negocioId, negocioId, negocioId],
  );
  const total = cero();
  const lista = filas.map((f) => {
    const c: CifrasDia = {
      tickets: f.tickets,
      canceladas: f.canceladas,
      ventasCentavos: f.ventas,
      descuentoCentavos: f.descuento,
      devolucionesCentavos: f.devoluciones,
      totalCentavos: f.ventas - f.devoluciones,
      efectivoCentavos: f.efectivo,
      transferenciaCentavos: f.transferencia,
      fiadoCentavos: f.fiado,
      ivaCentavos: f.iva,
    };
    for (const k of Object.keys(total) as (keyof CifrasDia)[]) total[k] += c[k];
    return { dia: f.dia, ...c };
  });
  return { dias: lista, total };
}

// ---------------------------------------------------------------- cajeros y clientes

/** Como ventasPorCajero(leerVentasConCajero(...)), sumado por usuario en la base. */
export async function leerVentasPorCajero(adaptador: AdaptadorReportes, negocioId: string, periodo: PeriodoReporte): Promise<VentasPorCajero> {
  const filas = await leerFilas(
    adaptador,
    z.object({ usuario_id: texto, nombre: texto, tickets: entero, canceladas: entero, descuento: entero, total: entero }),
    "SELECT v.usuario_id, COALESCE(u.nombre, 'Sin nombre') AS nombre, SUM(v.anulado_en IS NULL) AS tickets, " +
      'SUM(v.anulado_en IS NOT NULL) AS canceladas, SUM(CASE WHEN v.anulado_en IS NULL THEN v.descuento_centavos ELSE 0 END) AS descuento, ' +
      'SUM(CASE WHEN v.anulado_en IS NULL THEN v.total_centavos ELSE 0 END) AS total ' +
      'FROM venta v LEFT JOIN usuario u ON u.id = v.usuario_id AND u.negocio_id = v.negocio_id ' +
      `WHERE v.negocio_id = ? AND ${EN_RANGO} GROUP BY v.usuario_id`,
    parametros(negocioId, periodo),
  );
  const total = { tickets: 0, canceladas: 0, descuentoCentavos: 0, totalCentavos: 0 };
  const lista = filas.map((f) => {
    total.tickets += f.tickets;
    total.canceladas += f.canceladas;
    total.descuentoCentavos += f.descuento;
    total.totalCentavos += f.total;
    return { usuarioId: f.usuario_id, cajero: f.nombre, tickets: f.tickets, canceladas: f.canceladas, descuentoCentavos: f.descuento, totalCentavos: f.total };
  });
  lista.sort((a, b) => b.totalCentavos - a.totalCentavos || compararSinAcentos(a.cajero, b.cajero));
  return { filas: lista, total };
}

/**
 * Como ventasPorCliente(leerVentasConCliente(...)), sumado por nombre de cliente en la base: las
 * ventas del periodo se juntan primero por cliente, y aparte su fiado (de cada venta sus cobros por
 * el índice de la venta); solo esos grupos buscan su nombre.
 */
export async function leerVentasPorCliente(adaptador: AdaptadorReportes, negocioId: string, periodo: PeriodoReporte): Promise<VentasPorCliente> {
  const p = parametros(negocioId, periodo);
  const ventas = await leerFilas(
    adaptador,
    z.object({ cliente: textoONulo, tickets: entero, total: entero, fiado: entero }),
    'SELECT c.nombre AS cliente, SUM(g.tickets) AS tickets, SUM(g.total) AS total, SUM(g.fiado) AS fiado FROM (' +
      'SELECT v.cliente_id, COUNT(*) AS tickets, SUM(v.total_centavos) AS total, 0 AS fiado FROM venta v ' +
      `WHERE v.negocio_id = ? AND ${VIGENTE_EN_RANGO} GROUP BY v.cliente_id ` +
      'UNION ALL SELECT v.cliente_id, 0, 0, SUM(k.monto_centavos) FROM venta v ' +
      "CROSS JOIN cobro k ON k.venta_id = v.id AND k.negocio_id = v.negocio_id AND k.metodo_pago = 'fiado' " +
      `WHERE v.negocio_id = ? AND ${VIGENTE_EN_RANGO} GROUP BY v.cliente_id) g ` +
      'LEFT JOIN cliente c ON c.id = g.cliente_id AND c.negocio_id = ? GROUP BY c.nombre COLLATE BINARY',
    [...p, ...p, negocioId],
  );
  const grupos = ventas.map((v) => ({
    cliente: v.cliente ?? PUBLICO_EN_GENERAL,
    sinCliente: v.cliente === null,
    tickets: v.tickets,
    totalCentavos: v.total,
    fiadoCentavos: v.fiado,
  }));
  const conNombre = grupos.filter((g) => !g.sinCliente).sort((a, b) => b.totalCentavos - a.totalCentavos || compararSinAcentos(a.cliente, b.cliente));
  const filas = [...conNombre, ...grupos.filter((g) => g.sinCliente)];
  const total = { tickets: 0, totalCentavos: 0, fiadoCentavos: 0 };
  for (const f of filas) {
    total.tickets += f.tickets;
    total.totalCentavos += f.totalCentavos;
    total.fiadoCentavos += f.fiadoCentavos;
  }
  return { filas, total };
}
