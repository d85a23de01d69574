// Lectores que suman en la base lo que las agregaciones sumarían en memoria,
// para que un año de ventas no viaje renglón por renglón. Dan exactamente lo
// mismo que el lector de renglones con su agregación: cada redondeo se hace
// por renglón dentro de la consulta, como lo haría la regla.
import { z } from 'zod';
import { entero, enteroONulo, leerFilas, texto, textoONulo } from '../../plataforma/filas';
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

/** Como rentabilidadPorProducto(leerRenglonesVendidos(...)), sumado por artículo en la base. */
export async function leerRentabilidad(adaptador: AdaptadorReportes, negocioId: string, periodo: PeriodoReporte): Promise<Rentabilidad> {
  const p = [negocioId, ...parametros(negocioId, periodo)];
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
    // El costo de hoy solo se busca para los renglones que no guardaron el suyo.
    'WITH r AS (SELECT d.articulo_id, d.cantidad_milesimas AS cant, d.importe_centavos - d.descuento_centavos AS pagado, ' +
      'd.cantidad_milesimas - COALESCE(dv.devuelta, 0) AS neta, d.costo_unitario_centavos AS guardado, ' +
      'CASE WHEN d.costo_unitario_centavos IS NULL THEN (SELECT a.costo_centavos FROM articulo a ' +
      'WHERE a.id = d.articulo_id AND a.negocio_id = d.negocio_id) END AS de_hoy ' +
      'FROM detalle_venta d JOIN venta v ON v.id = d.venta_id AND v.negocio_id = d.negocio_id ' +
      DEVUELTO +
      `WHERE d.negocio_id = ? AND v.anulado_en IS NULL AND ${EN_RANGO}), ` +
      'g AS (SELECT articulo_id, SUM(neta) AS cantidad, ' +
      `SUM(CASE WHEN neta = cant THEN pagado ELSE ${piso('pagado * neta', 'cant')} END) AS venta, ` +
      'SUM(CASE WHEN COALESCE(guardado, de_hoy) IS NULL THEN 0 ELSE (neta * COALESCE(guardado, de_hoy) + 999) / 1000 END) AS costo, ' +
      'SUM(COALESCE(guardado, de_hoy) IS NULL) AS sin_costo, SUM(guardado IS NULL AND de_hoy IS NOT NULL) AS estimado ' +
      'FROM r WHERE neta > 0 GROUP BY articulo_id) ' +
      'SELECT g.*, a.nombre FROM g LEFT JOIN articulo a ON a.id = g.articulo_id AND a.negocio_id = ?',
    [...p, negocioId],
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
      [...p, ...sinNombre],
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

/** Como leerIvaDelPeriodo, con lo vendido ya sumado por tasa (la suma no cambia el resultado). */
export async function leerIvaSumado(adaptador: AdaptadorReportes, negocioId: string, periodo: PeriodoReporte): Promise<IvaDelPeriodo> {
  const p = parametros(negocioId, periodo);
  const renglones = await leerFilas(
    adaptador,
    z.object({ iva_puntos_base: entero, iva_centavos: entero, pagado_centavos: entero }),
    'SELECT d.iva_puntos_base, SUM(d.iva_centavos) AS iva_centavos, SUM(d.importe_centavos - d.descuento_centavos) AS pagado_centavos ' +
      'FROM detalle_venta d JOIN venta v ON v.id = d.venta_id AND v.negocio_id = d.negocio_id ' +
      `WHERE d.negocio_id = ? AND v.anulado_en IS NULL AND ${EN_RANGO} GROUP BY d.iva_puntos_base`,
    p,
  );
  // El IVA de cada devolución se redondea por separado: esas van una por una.
  const devueltos = await leerFilas(
    adaptador,
    z.object({ iva_puntos_base: entero, monto_centavos: entero }),
    'SELECT d.iva_puntos_base, dd.monto_centavos FROM devolucion_detalle dd ' +
      'JOIN devolucion r ON r.id = dd.devolucion_id AND r.negocio_id = dd.negocio_id ' +
      'JOIN detalle_venta d ON d.id = dd.detalle_venta_id AND d.negocio_id = dd.negocio_id ' +
      'JOIN venta v ON v.id = d.venta_id AND v.negocio_id = d.negocio_id ' +
      'WHERE dd.negocio_id = ? AND v.anulado_en IS NULL AND r.creado_en >= ? AND r.creado_en < ? ORDER BY r.creado_en, dd.id',
    p,
  );
  const [fiado] = await leerFilas(
    adaptador,
    z.object({ total: entero }),
    'SELECT COALESCE(SUM(c.monto_centavos), 0) AS total FROM cobro c ' +
      'JOIN venta v ON v.id = c.venta_id AND v.negocio_id = c.negocio_id ' +
      `WHERE c.negocio_id = ? AND c.metodo_pago = 'fiado' AND v.anulado_en IS NULL AND ${EN_RANGO}`,
    p,
  );
  return {
    renglones: renglones.map((r) => ({ ivaPuntosBase: r.iva_puntos_base, ivaCentavos: r.iva_centavos, pagadoCentavos: r.pagado_centavos })),
    devueltos: devueltos.map((d) => ({ ivaPuntosBase: d.iva_puntos_base, montoCentavos: d.monto_centavos })),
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
  // CROSS JOIN fija el orden: de cada día a sus ventas por el índice de fecha y de ahí a sus
  // renglones por el de venta; si no, SQLite arma un índice temporal de los renglones en cada lectura.
  const delDia = 'CROSS JOIN venta v ON v.negocio_id = ? AND v.creado_en >= x.desde AND v.creado_en < x.hasta';
  const ventas = await leerFilas(
    adaptador,
    z.object({ dia: texto, tickets: entero, canceladas: entero, ventas: entero, descuento: entero }),
    `${dias}SELECT x.dia, SUM(v.anulado_en IS NULL) AS tickets, SUM(v.anulado_en IS NOT NULL) AS canceladas, ` +
      'SUM(CASE WHEN v.anulado_en IS NULL THEN v.total_centavos ELSE 0 END) AS ventas, ' +
      'SUM(CASE WHEN v.anulado_en IS NULL THEN v.descuento_centavos ELSE 0 END) AS descuento ' +
      `FROM dias x ${delDia} GROUP BY x.dia`,
    [...p, negocioId],
  );
  const iva = await leerFilas(
    adaptador,
    z.object({ dia: texto, iva: entero }),
    `${dias}SELECT x.dia, SUM(d.iva_centavos) AS iva FROM dias x ${delDia} AND v.anulado_en IS NULL ` +
      'CROSS JOIN detalle_venta d ON d.venta_id = v.id AND d.negocio_id = v.negocio_id GROUP BY x.dia',
    [...p, negocioId],
  );
  const cobros = await leerFilas(
    adaptador,
    z.object({ dia: texto, metodo_pago: texto, monto: entero }),
    `${dias}SELECT x.dia, c.metodo_pago, SUM(c.monto_centavos) AS monto FROM dias x ${delDia} AND v.anulado_en IS NULL ` +
      'CROSS JOIN cobro c ON c.venta_id = v.id AND c.negocio_id = v.negocio_id GROUP BY x.dia, c.metodo_pago',
    [...p, negocioId],
  );
  const devoluciones = await leerFilas(
    adaptador,
    z.object({ dia: texto, monto: entero }),
    `${dias}SELECT x.dia, SUM(r.monto_centavos) AS monto FROM dias x ` +
      'JOIN devolucion r ON r.negocio_id = ? AND r.creado_en >= x.desde AND r.creado_en < x.hasta GROUP BY x.dia',
    [...p, negocioId],
  );

  const porDia = new Map<string, CifrasDia>();
  const total = cero();
  const de = (d: string): CifrasDia[] => {
    let c = porDia.get(d);
    if (!c) porDia.set(d, (c = cero()));
    return [c, total];
  };
  for (const f of ventas) {
    for (const c of de(f.dia)) {
      c.tickets += f.tickets;
      c.canceladas += f.canceladas;
      c.ventasCentavos += f.ventas;
      c.totalCentavos += f.ventas;
      c.descuentoCentavos += f.descuento;
    }
  }
  for (const f of iva) for (const c of de(f.dia)) c.ivaCentavos += f.iva;
  const figura = { efectivo: 'efectivoCentavos', transferencia: 'transferenciaCentavos', fiado: 'fiadoCentavos' } as const;
  for (const f of cobros) {
    const campo = figura[f.metodo_pago as keyof typeof figura] as keyof CifrasDia | undefined;
    if (!campo) continue;
    for (const c of de(f.dia)) c[campo] += f.monto;
  }
  for (const f of devoluciones) {
    for (const c of de(f.dia)) {
      c.devolucionesCentavos += f.monto;
      c.totalCentavos -= f.monto;
    }
  }
  return {
    dias: [...porDia.entries()].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)).map(([d, c]) => ({ dia: d, ...c })),
    total,
  };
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

/** Como ventasPorCliente(leerVentasConCliente(...)), sumado por nombre de cliente en la base. */
export async function leerVentasPorCliente(adaptador: AdaptadorReportes, negocioId: string, periodo: PeriodoReporte): Promise<VentasPorCliente> {
  const p = parametros(negocioId, periodo);
  const ventas = await leerFilas(
    adaptador,
    z.object({ cliente: textoONulo, tickets: entero, total: entero }),
    'SELECT c.nombre AS cliente, COUNT(*) AS tickets, SUM(v.total_centavos) AS total FROM venta v ' +
      'LEFT JOIN cliente c ON c.id = v.cliente_id AND c.negocio_id = v.negocio_id ' +
      `WHERE v.negocio_id = ? AND v.anulado_en IS NULL AND ${EN_RANGO} GROUP BY c.nombre COLLATE BINARY`,
    p,
  );
  const fiado = await leerFilas(
    adaptador,
    z.object({ cliente: textoONulo, fiado: enteroONulo }),
    'SELECT c.nombre AS cliente, SUM(k.monto_centavos) AS fiado FROM cobro k ' +
      'JOIN venta v ON v.id = k.venta_id AND v.negocio_id = k.negocio_id ' +
      'LEFT JOIN cliente c ON c.id = v.cliente_id AND c.negocio_id = v.negocio_id ' +
      `WHERE k.negocio_id = ? AND k.metodo_pago = 'fiado' AND v.anulado_en IS NULL AND ${EN_RANGO} GROUP BY c.nombre COLLATE BINARY`,
    p,
  );
  const fiadoDe = new Map(fiado.map((f) => [f.cliente, f.fiado ?? 0]));
  const grupos = ventas.map((v) => ({
    cliente: v.cliente ?? PUBLICO_EN_GENERAL,
    sinCliente: v.cliente === null,
    tickets: v.tickets,
    totalCentavos: v.total,
    fiadoCentavos: fiadoDe.get(v.cliente) ?? 0,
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
