// Repositorio de cancelaciones y devoluciones sobre el adaptador de la base.
// Cada lectura filtra por `negocio_id`; cada operación escribe un solo lote.
import { z } from 'zod';
import type { AdaptadorBase } from '../../plataforma/baseDatos';
import { ejecutarConGuardas, guardaLote, sentenciasDeRastro, type ParametroSentencia, type Rastro, type Sentencia } from '../../nucleo';
import { leerEfectivoEsperado, leerSesionAbierta, sentenciasMovimientoEfectivo, type SesionCaja } from '../caja';
import { leerSaldoCliente, sentenciaMovimientoFiado } from '../clientes';
import { sentenciaMovimientoInventario } from '../existencias';
import type {
  AnulacionVenta,
  Devolucion,
  MovimientoEfectivoCambio,
  MovimientoFiadoCambio,
  MovimientoInventarioCambio,
  VentaParaCambio,
} from './tipos';

export type AdaptadorDevoluciones = Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>;

const texto = z.string();
const textoONulo = z.string().nullable();
const entero = z.number().int();
const enteroONulo = entero.nullable();

async function filas<T>(adaptador: AdaptadorDevoluciones, esquema: z.ZodType<T>, sql: string, parametros: ParametroSentencia[]): Promise<T[]> {
  const crudas = await adaptador.consultar(sql, parametros);
  return crudas.map((f) => esquema.parse(f));
}

const filaVenta = z.object({
  id: texto,
  folio: entero,
  total_centavos: entero,
  redondeo_efectivo_centavos: entero,
  anulado_en: textoONulo,
  cliente_id: textoONulo,
  efectivo: entero,
  fiado: entero,
  devuelto: entero,
  devuelto_cuenta: entero,
});

const filaDetalle = z.object({
  id: texto,
  articulo_id: texto,
  cantidad_milesimas: entero,
  importe_centavos: entero,
  descuento_centavos: entero,
  presentacion_factor_milesimas: enteroONulo,
  presentacion_id: textoONulo,
  devuelta: entero,
});

export async function leerVentaParaCambio(adaptador: AdaptadorDevoluciones, negocioId: string, ventaId: string): Promise<VentaParaCambio | null> {
  const [v] = await filas(
    adaptador,
    filaVenta,
    'SELECT v.id, v.folio, v.total_centavos, v.redondeo_efectivo_centavos, v.anulado_en, v.cliente_id, ' +
      "(SELECT coalesce(sum(c.monto_centavos), 0) FROM cobro c WHERE c.negocio_id = v.negocio_id AND c.venta_id = v.id AND c.metodo_pago = 'efectivo') AS efectivo, " +
      "(SELECT coalesce(sum(c.monto_centavos), 0) FROM cobro c WHERE c.negocio_id = v.negocio_id AND c.venta_id = v.id AND c.metodo_pago = 'fiado') AS fiado, " +
      // Lo devuelto a la cuenta sale de sus movimientos; el de una devolución fiada ya va ahí.
      "(SELECT coalesce(sum(d.monto_centavos), 0) FROM devolucion d WHERE d.negocio_id = v.negocio_id AND d.venta_id = v.id AND d.forma <> 'fiado') AS devuelto, " +
      "(SELECT coalesce(-sum(m.monto_centavos), 0) FROM movimiento_fiado m WHERE m.negocio_id = v.negocio_id AND m.venta_id = v.id AND m.tipo = 'ajuste') AS devuelto_cuenta " +
      'FROM venta v WHERE v.negocio_id = ? AND v.id = ?',
    [negocioId, ventaId],
  );
  if (!v) return null;
  const detalles = await filas(
    adaptador,
    filaDetalle,
    'SELECT d.id, d.articulo_id, d.cantidad_milesimas, d.importe_centavos, d.descuento_centavos, ' +
      'd.presentacion_factor_milesimas, d.presentacion_id, ' +
      '(SELECT coalesce(sum(r.cantidad_milesimas), 0) FROM devolucion_detalle r WHERE r.negocio_id = d.negocio_id AND r.detalle_venta_id = d.id) AS devuelta ' +
      'FROM detalle_venta d WHERE d.negocio_id = ? AND d.venta_id = ? ORDER BY d.id',
    [negocioId, ventaId],
  );
  return {
    id: v.id,
    folio: v.folio,
    totalCentavos: v.total_centavos,
    anuladoEn: v.anulado_en,
    clienteId: v.cliente_id,
    efectivoCentavos: v.efectivo,
    fiadoCentavos: v.fiado,
    pagadoCentavos: v.total_centavos + v.redondeo_efectivo_centavos,
    devueltoCentavos: v.devuelto + v.devuelto_cuenta,
    devueltoCuentaCentavos: v.devuelto_cuenta,
    detalles: detalles.map((d) => ({
      id: d.id,
      articuloId: d.articulo_id,
      cantidadMilesimas: d.cantidad_milesimas,
      importeCentavos: d.importe_centavos,
      descuentoCentavos: d.descuento_centavos,
      devueltaMilesimas: d.devuelta,
      // Un renglón suelto deja las columnas del paquete en nulo.
      factorMilesimas: d.presentacion_id === null ? null : d.presentacion_factor_milesimas,
    })),
  };
}

const SQL_ANULAR_VENTA =
  'UPDATE venta SET anulado_en = ?, anulado_por = ?, motivo_anulacion = ?, version = version + 1 WHERE negocio_id = ? AND id = ?';

// Las lecturas corren fuera del lote: si entre tanto otra pantalla canceló la
// venta, le hizo una devolución o devolvió lo mismo, la guarda tumba el lote entero.
const SQL_VENTA_CANCELADA = 'EXISTS (SELECT 1 FROM venta WHERE negocio_id = ? AND id = ? AND anulado_en IS NOT NULL)';
const SQL_VENTA_CON_DEVOLUCION = 'EXISTS (SELECT 1 FROM devolucion WHERE negocio_id = ? AND venta_id = ?)';
const SQL_DEVUELTO_DE_MAS =
  'EXISTS (SELECT 1 FROM detalle_venta d WHERE d.negocio_id = ? AND d.venta_id = ? AND d.cantidad_milesimas < ' +
  '(SELECT coalesce(sum(r.cantidad_milesimas), 0) FROM devolucion_detalle r WHERE r.negocio_id = d.negocio_id AND r.detalle_venta_id = d.id))';

const SQL_INSERTAR_DEVOLUCION =
  'INSERT INTO devolucion (id, negocio_id, creado_en, venta_id, usuario_id, forma, monto_centavos, motivo) VALUES (?, ?, ?, ?, ?, ?, ?, ?)';

const SQL_INSERTAR_RENGLON =
  'INSERT INTO devolucion_detalle (id, negocio_id, creado_en, devolucion_id, detalle_venta_id, cantidad_milesimas, monto_centavos, motivo) ' +
  'VALUES (?, ?, ?, ?, ?, ?, ?, ?)';

function sentenciasMovimientos(
  inventario: readonly MovimientoInventarioCambio[],
  efectivo: MovimientoEfectivoCambio | null,
  fiado: MovimientoFiadoCambio | null,
): Sentencia[] {
  const lote = inventario.map(sentenciaMovimientoInventario);
  if (efectivo) lote.push(...sentenciasMovimientoEfectivo(efectivo));
  if (fiado) lote.push(sentenciaMovimientoFiado(fiado));
  return lote;
}

export interface RepositorioDevoluciones {
  leerSesionAbierta(negocioId: string): Promise<SesionCaja | null>;
  leerEfectivoEsperado(negocioId: string, sesionId: string): Promise<number>;
  leerSaldoCliente(negocioId: string, clienteId: string): Promise<number>;
  leerVentaParaCambio(negocioId: string, ventaId: string): Promise<VentaParaCambio | null>;
  guardarAnulacion(
    anulacion: AnulacionVenta,
    movimientosInventario: readonly MovimientoInventarioCambio[],
    movimientoEfectivo: MovimientoEfectivoCambio | null,
    movimientoFiado: MovimientoFiadoCambio | null,
    rastro: Rastro,
  ): Promise<void>;
  guardarDevolucion(
    devolucion: Devolucion,
    movimientosInventario: readonly MovimientoInventarioCambio[],
    movimientoEfectivo: MovimientoEfectivoCambio | null,
    movimientoFiado: MovimientoFiadoCambio | null,
    rastro: Rastro,
  ): Promise<void>;
}

export function repositorioDevoluciones(adaptador: AdaptadorDevoluciones): RepositorioDevoluciones {
  return {
    leerSesionAbierta: (negocioId) => leerSesionAbierta(adaptador, negocioId),
    leerEfectivoEsperado: (negocioId, sesionId) => leerEfectivoEsperado(adaptador, negocioId, sesionId),
    leerSaldoCliente: (negocioId, clienteId) => leerSaldoCliente(adaptador, negocioId, clienteId),
    leerVentaParaCambio: (negocioId, ventaId) => leerVentaParaCambio(adaptador, negocioId, ventaId),
    async guardarAnulacion(anulacion, inventario, efectivo, fiado, rastro) {
      const a = anulacion;
      const n = a.negocioId;
      await ejecutarConGuardas(adaptador, [
        guardaLote('venta_anulada', SQL_VENTA_CANCELADA, [n, a.ventaId]),
        guardaLote('venta_con_devolucion', SQL_VENTA_CON_DEVOLUCION, [n, a.ventaId]),
        { sql: SQL_ANULAR_VENTA, parametros: [a.anuladoEn, a.anuladoPor, a.motivo, a.negocioId, a.ventaId] },
        ...sentenciasMovimientos(inventario, efectivo, fiado),
        ...sentenciasDeRastro(rastro),
      ]);
    },
    async guardarDevolucion(devolucion, inventario, efectivo, fiado, rastro) {
      const d = devolucion;
      const n = d.negocioId;
      await ejecutarConGuardas(adaptador, [
        guardaLote('venta_anulada', SQL_VENTA_CANCELADA, [n, d.ventaId]),
        {
          sql: SQL_INSERTAR_DEVOLUCION,
          parametros: [d.id, d.negocioId, d.creadoEn, d.ventaId, d.usuarioId, d.forma, d.montoCentavos, d.motivo],
        },
        ...d.renglones.map(
          (r): Sentencia => ({
            sql: SQL_INSERTAR_RENGLON,
            parametros: [r.id, d.negocioId, d.creadoEn, d.id, r.detalleVentaId, r.cantidadMilesimas, r.montoCentavos, r.motivo],
          }),
        ),
        guardaLote('devolucion_excede', SQL_DEVUELTO_DE_MAS, [n, d.ventaId]),
        ...sentenciasMovimientos(inventario, efectivo, fiado),
        ...sentenciasDeRastro(rastro),
      ]);
    },
  };
}
