// Lecturas de ventas guardadas para la lista de ventas del día, la pantalla de
// devoluciones y la reimpresión del ticket. Filtran por `negocio_id`; un folio
// puede repetirse entre dos computadoras del negocio, por eso se busca por id.
import { z } from 'zod';
import type { ParametroSentencia } from '../../nucleo';
import { columnasPresentacionDetalle, presentacionDeDetalle } from '../ventas';
import { metodosPago, type Cobro, type DetalleVenta, type Venta } from '../ventas';
import type { AdaptadorDevoluciones } from './repositorio';

const texto = z.string();
const textoONulo = z.string().nullable();
const entero = z.number().int();
const enteroONulo = entero.nullable();

async function filas<T>(adaptador: AdaptadorDevoluciones, esquema: z.ZodType<T>, sql: string, parametros: ParametroSentencia[]): Promise<T[]> {
  const crudas = await adaptador.consultar(sql, parametros);
  return crudas.map((f) => esquema.parse(f));
}

const SIN_NOMBRE = 'Desconocido';

export interface VentaDelPeriodo {
  id: string;
  folio: number;
  creadoEn: string;
  /** El nombre del cajero. */
  usuario: string;
  totalCentavos: number;
  /** Las formas de pago unidas por ", ". */
  formas: string;
  articulos: number;
  anuladoEn: string | null;
  motivoAnulacion: string | null;
  devueltoCentavos: number;
}

const filaVentaPeriodo = z.object({
  id: texto,
  folio: entero,
  creado_en: texto,
  usuario: textoONulo,
  total_centavos: entero,
  formas: textoONulo,
  articulos: entero,
  anulado_en: textoONulo,
  motivo_anulacion: textoONulo,
  devuelto: entero,
});

const SQL_VENTAS =
  'SELECT v.id, v.folio, v.creado_en, u.nombre AS usuario, v.total_centavos, ' +
  '(SELECT group_concat(metodo_pago, \', \') FROM (SELECT DISTINCT c.metodo_pago FROM cobro c WHERE c.negocio_id = v.negocio_id AND c.venta_id = v.id ORDER BY c.metodo_pago)) AS formas, ' +
  '(SELECT count(*) FROM detalle_venta d WHERE d.negocio_id = v.negocio_id AND d.venta_id = v.id) AS articulos, ' +
  'v.anulado_en, v.motivo_anulacion, ' +
  '(SELECT coalesce(sum(r.monto_centavos), 0) FROM devolucion r WHERE r.negocio_id = v.negocio_id AND r.venta_id = v.id) AS devuelto ' +
  'FROM venta v LEFT JOIN usuario u ON u.id = v.usuario_id AND u.negocio_id = v.negocio_id ';
const ORDEN_VENTAS = ' ORDER BY v.folio DESC, v.creado_en DESC, v.id DESC';

async function ventas(adaptador: AdaptadorDevoluciones, condicion: string, parametros: ParametroSentencia[]): Promise<VentaDelPeriodo[]> {
  const crudas = await filas(adaptador, filaVentaPeriodo, SQL_VENTAS + condicion + ORDEN_VENTAS, parametros);
  return crudas.map((f) => ({
    id: f.id,
    folio: f.folio,
    creadoEn: f.creado_en,
    usuario: f.usuario ?? SIN_NOMBRE,
    totalCentavos: f.total_centavos,
    formas: f.formas ?? '',
    articulos: f.articulos,
    anuladoEn: f.anulado_en,
    motivoAnulacion: f.motivo_anulacion,
    devueltoCentavos: f.devuelto,
  }));
}

export interface RangoInstantes {
  /** Incluido. */
  desde: string;
  /** Excluido. */
  hasta: string;
}

export function leerVentasDelPeriodo(adaptador: AdaptadorDevoluciones, negocioId: string, rango: RangoInstantes): Promise<VentaDelPeriodo[]> {
  return ventas(adaptador, 'WHERE v.negocio_id = ? AND v.creado_en >= ? AND v.creado_en < ?', [negocioId, rango.desde, rango.hasta]);
}

/** Todas las ventas con ese folio: dos computadoras pueden haberlo dado. */
export function leerVentasPorFolio(adaptador: AdaptadorDevoluciones, negocioId: string, folio: number): Promise<VentaDelPeriodo[]> {
  return ventas(adaptador, 'WHERE v.negocio_id = ? AND v.folio = ?', [negocioId, folio]);
}

export interface ResumenVentas {
  tickets: number;
  ventasCentavos: number;
  canceladas: number;
  devolucionesCentavos: number;
  porForma: { metodoPago: string; totalCentavos: number; tickets: number }[];
}

export async function leerResumenVentas(adaptador: AdaptadorDevoluciones, negocioId: string, rango: RangoInstantes): Promise<ResumenVentas> {
  const p = [negocioId, rango.desde, rango.hasta];
  const [totales, devoluciones, formas] = await Promise.all([
    filas(
      adaptador,
      z.object({ tickets: entero, ventas: entero, canceladas: entero }),
      'SELECT coalesce(sum(anulado_en IS NULL), 0) AS tickets, coalesce(sum(CASE WHEN anulado_en IS NULL THEN total_centavos ELSE 0 END), 0) AS ventas, ' +
        'coalesce(sum(anulado_en IS NOT NULL), 0) AS canceladas FROM venta WHERE negocio_id = ? AND creado_en >= ? AND creado_en < ?',
      p,
    ),
    filas(
      adaptador,
      z.object({ total: entero }),
      'SELECT coalesce(sum(monto_centavos), 0) AS total FROM devolucion WHERE negocio_id = ? AND creado_en >= ? AND creado_en < ?',
      p,
    ),
    filas(
      adaptador,
      z.object({ metodo_pago: texto, total: entero, tickets: entero }),
      'SELECT c.metodo_pago, sum(c.monto_centavos) AS total, count(DISTINCT c.venta_id) AS tickets FROM cobro c ' +
        'JOIN venta v ON v.id = c.venta_id AND v.negocio_id = c.negocio_id ' +
        'WHERE c.negocio_id = ? AND v.creado_en >= ? AND v.creado_en < ? AND v.anulado_en IS NULL GROUP BY c.metodo_pago ORDER BY c.metodo_pago',
      p,
    ),
  ]);
  const t = totales[0];
  return {
    tickets: t?.tickets ?? 0,
    ventasCentavos: t?.ventas ?? 0,
    canceladas: t?.canceladas ?? 0,
    devolucionesCentavos: devoluciones[0]?.total ?? 0,
    porForma: formas.map((f) => ({ metodoPago: f.metodo_pago, totalCentavos: f.total, tickets: f.tickets })),
  };
}

export interface VentaCompleta {
  folio: number;
  cajero: string;
  anuladoEn: string | null;
  devueltoCentavos: number;
  clienteNombre: string | null;
  /** Por id de renglón: lo ya devuelto. */
  devueltas: Record<string, number>;
  /** Por id de renglón: el código del paquete o, si no, el del producto. */
  codigos: Record<string, string | null>;
  /** Como los guardó la venta, sin movimientos: basta para rehacer el ticket. */
  registro: { venta: Venta; detalles: DetalleVenta[]; cobros: Cobro[] };
}

const filaVentaCompleta = z.object({
  id: texto,
  negocio_id: texto,
  creado_en: texto,
  dispositivo_id: texto,
  usuario_id: texto,
  total_centavos: entero,
  cambio_centavos: entero,
  descuento_centavos: entero,
  redondeo_efectivo_centavos: entero,
  sesion_caja_id: textoONulo,
  cliente_id: textoONulo,
  cotizacion_id: textoONulo,
  folio: entero,
  anulado_en: textoONulo,
  cajero: textoONulo,
  cliente: textoONulo,
  devuelto: entero,
});

const filaDetalleCompleto = z
  .object({
    id: texto,
    creado_en: texto,
    articulo_id: texto,
    nombre: textoONulo,
    cantidad_milesimas: entero,
    precio_unitario_centavos: entero,
    importe_centavos: entero,
    descuento_centavos: entero,
    iva_puntos_base: entero,
    iva_centavos: entero,
    costo_unitario_centavos: enteroONulo,
    promocion_id: textoONulo,
    ahorro_centavos: entero,
    codigo: textoONulo,
    devuelta: entero,
  })
  .passthrough();

const filaCobro = z.object({
  id: texto,
  creado_en: texto,
  metodo_pago: z.enum(metodosPago),
  monto_centavos: entero,
  recibido_centavos: entero,
});

export async function leerVentaCompleta(adaptador: AdaptadorDevoluciones, negocioId: string, { id }: { id: string }): Promise<VentaCompleta | null> {
  const [v] = await filas(
    adaptador,
    filaVentaCompleta,
    'SELECT v.id, v.negocio_id, v.creado_en, v.dispositivo_id, v.usuario_id, v.total_centavos, v.cambio_centavos, v.descuento_centavos, ' +
      'v.redondeo_efectivo_centavos, v.sesion_caja_id, v.cliente_id, v.cotizacion_id, v.folio, v.anulado_en, u.nombre AS cajero, c.nombre AS cliente, ' +
      '(SELECT coalesce(sum(r.monto_centavos), 0) FROM devolucion r WHERE r.negocio_id = v.negocio_id AND r.venta_id = v.id) AS devuelto ' +
      'FROM venta v LEFT JOIN usuario u ON u.id = v.usuario_id AND u.negocio_id = v.negocio_id ' +
      'LEFT JOIN cliente c ON c.id = v.cliente_id AND c.negocio_id = v.negocio_id WHERE v.negocio_id = ? AND v.id = ?',
    [negocioId, id],
  );
  if (!v) return null;
  const [detalles, cobros] = await Promise.all([
    filas(
      adaptador,
      filaDetalleCompleto,
      'SELECT d.id, d.creado_en, d.articulo_id, coalesce(d.nombre_articulo, a.nombre) AS nombre, d.cantidad_milesimas, d.precio_unitario_centavos, ' +
        'd.importe_centavos, d.descuento_centavos, d.iva_puntos_base, d.iva_centavos, d.costo_unitario_centavos, d.promocion_id, d.ahorro_centavos, ' +
        `${columnasPresentacionDetalle('d')}, ` +
        'CASE WHEN d.presentacion_id IS NOT NULL THEN p.codigo ELSE a.codigo END AS codigo, ' +
        '(SELECT coalesce(sum(r.cantidad_milesimas), 0) FROM devolucion_detalle r WHERE r.negocio_id = d.negocio_id AND r.detalle_venta_id = d.id) AS devuelta ' +
        'FROM detalle_venta d LEFT JOIN articulo a ON a.id = d.articulo_id AND a.negocio_id = d.negocio_id ' +
        'LEFT JOIN presentacion p ON p.id = d.presentacion_id AND p.negocio_id = d.negocio_id ' +
        'WHERE d.negocio_id = ? AND d.venta_id = ? ORDER BY d.creado_en, d.id',
      [negocioId, id],
    ),
    filas(
      adaptador,
      filaCobro,
      'SELECT id, creado_en, metodo_pago, monto_centavos, recibido_centavos FROM cobro WHERE negocio_id = ? AND venta_id = ? ORDER BY creado_en, id',
      [negocioId, id],
    ),
  ]);
  const devueltas: Record<string, number> = {};
  const codigos: Record<string, string | null> = {};
  for (const d of detalles) {
    devueltas[d.id] = d.devuelta;
    codigos[d.id] = d.codigo;
  }
  return {
    folio: v.folio,
    cajero: v.cajero ?? SIN_NOMBRE,
    anuladoEn: v.anulado_en,
    devueltoCentavos: v.devuelto,
    clienteNombre: v.cliente,
    devueltas,
    codigos,
    registro: {
      venta: {
        id: v.id,
        negocioId: v.negocio_id,
        creadoEn: v.creado_en,
        dispositivoId: v.dispositivo_id,
        usuarioId: v.usuario_id,
        totalCentavos: v.total_centavos,
        cambioCentavos: v.cambio_centavos,
        descuentoCentavos: v.descuento_centavos,
        redondeoEfectivoCentavos: v.redondeo_efectivo_centavos,
        sesionCajaId: v.sesion_caja_id,
        clienteId: v.cliente_id,
        cotizacionId: v.cotizacion_id,
      },
      detalles: detalles.map((d) => ({
        id: d.id,
        negocioId,
        creadoEn: d.creado_en,
        ventaId: v.id,
        articuloId: d.articulo_id,
        nombreArticulo: d.nombre,
        cantidadMilesimas: d.cantidad_milesimas,
        precioUnitarioCentavos: d.precio_unitario_centavos,
        importeCentavos: d.importe_centavos,
        descuentoCentavos: d.descuento_centavos,
        ivaPuntosBase: d.iva_puntos_base,
        ivaCentavos: d.iva_centavos,
        presentacion: presentacionDeDetalle(d),
        costoUnitarioCentavos: d.costo_unitario_centavos,
        promocionId: d.promocion_id,
        ahorroCentavos: d.ahorro_centavos,
      })),
      cobros: cobros.map((c) => ({
        id: c.id,
        negocioId,
        creadoEn: c.creado_en,
        ventaId: v.id,
        metodoPago: c.metodo_pago,
        montoCentavos: c.monto_centavos,
        recibidoCentavos: c.recibido_centavos,
      })),
    },
  };
}
