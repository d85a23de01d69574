// Las sentencias que guardan una venta, en el orden en que van en su lote. El
// folio lo calcula la propia inserción como el mayor del negocio más uno: corre
// dentro de la transacción del lote, así una venta que falla no gasta número y
// una misma computadora nunca repite folio.
import { sentenciaCambioPendiente, sentenciasDeRastro, type Rastro, type Sentencia } from '../../../nucleo';
import { sentenciasMovimientoEfectivo } from '../../caja';
import { sentenciaMovimientoFiado } from '../../clientes';
import { sentenciaMovimientoInventario } from '../../existencias';
import type { Cobro, DetalleVenta, RegistrosVenta, Venta } from './registros';

const SQL_VENTA =
  'INSERT INTO venta (id, negocio_id, dispositivo_id, usuario_id, total_centavos, cambio_centavos, ' +
  'descuento_centavos, redondeo_efectivo_centavos, sesion_caja_id, cliente_id, cotizacion_id, creado_en, folio) ' +
  'VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, (SELECT coalesce(max(folio), 0) + 1 FROM venta WHERE negocio_id = ?))';

const SQL_DETALLE =
  'INSERT INTO detalle_venta (id, negocio_id, venta_id, articulo_id, nombre_articulo, cantidad_milesimas, ' +
  'precio_unitario_centavos, importe_centavos, descuento_centavos, iva_puntos_base, iva_centavos, presentacion_id, ' +
  'presentacion_nombre, presentacion_factor_milesimas, presentacion_precio_centavos, presentacion_cantidad, ' +
  'costo_unitario_centavos, promocion_id, ahorro_centavos, creado_en) ' +
  'VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)';

const SQL_COBRO =
  'INSERT INTO cobro (id, negocio_id, venta_id, metodo_pago, monto_centavos, recibido_centavos, creado_en) ' +
  'VALUES (?, ?, ?, ?, ?, ?, ?)';

/** Lee el folio que la inserción le dio a la venta. */
export const SQL_FOLIO_VENTA = 'SELECT folio FROM venta WHERE negocio_id = ? AND id = ?';

function sentenciaVenta(v: Venta): Sentencia {
  return {
    sql: SQL_VENTA,
    parametros: [
      v.id,
      v.negocioId,
      v.dispositivoId,
      v.usuarioId,
      v.totalCentavos,
      v.cambioCentavos,
      v.descuentoCentavos,
      v.redondeoEfectivoCentavos,
      v.sesionCajaId,
      v.clienteId,
      v.cotizacionId,
      v.creadoEn,
      v.negocioId,
    ],
  };
}

function sentenciaDetalle(d: DetalleVenta): Sentencia {
  const p = d.presentacion;
  return {
    sql: SQL_DETALLE,
    parametros: [
      d.id,
      d.negocioId,
      d.ventaId,
      d.articuloId,
      d.nombreArticulo,
      d.cantidadMilesimas,
      d.precioUnitarioCentavos,
      d.importeCentavos,
      d.descuentoCentavos,
      d.ivaPuntosBase,
      d.ivaCentavos,
      p?.id ?? null,
      p?.nombre ?? null,
      p?.factorMilesimas ?? null,
      p?.precioCentavos ?? null,
      p?.cantidad ?? null,
      d.costoUnitarioCentavos,
      d.promocionId,
      d.ahorroCentavos,
      d.creadoEn,
    ],
  };
}

function sentenciaCobro(c: Cobro): Sentencia {
  return {
    sql: SQL_COBRO,
    parametros: [c.id, c.negocioId, c.ventaId, c.metodoPago, c.montoCentavos, c.recibidoCentavos, c.creadoEn],
  };
}

/**
 * La venta, sus renglones, cobros y movimientos, y una sola fila de cola: los
 * renglones, cobros y movimientos viajan dentro del documento de la venta.
 */
export function sentenciasVenta(registros: RegistrosVenta): Sentencia[] {
  const sentencias: Sentencia[] = [sentenciaVenta(registros.venta)];
  for (const d of registros.detalles) sentencias.push(sentenciaDetalle(d));
  for (const c of registros.cobros) sentencias.push(sentenciaCobro(c));
  for (const m of registros.movimientos) sentencias.push(sentenciaMovimientoInventario(m));
  if (registros.movimientoEfectivo) sentencias.push(...sentenciasMovimientoEfectivo(registros.movimientoEfectivo));
  if (registros.movimientoFiado) sentencias.push(sentenciaMovimientoFiado(registros.movimientoFiado));
  sentencias.push(sentenciaCambioPendiente(registros.cambioPendiente));
  return sentencias;
}

/** El lote completo de una venta: sus sentencias y después las de cada rastro, en el orden dado. */
export function loteVenta(registros: RegistrosVenta, rastros: readonly Rastro[]): Sentencia[] {
  const lote = sentenciasVenta(registros);
  for (const rastro of rastros) lote.push(...sentenciasDeRastro(rastro));
  return lote;
}
