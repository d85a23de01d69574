// La venta guardada tal como se vuelve a imprimir, y la constancia de la
// reimpresión. La venta es de este módulo: sus tablas se leen aquí.
import { z } from 'zod';
import {
  armarRastro,
  errorSinPermiso,
  puedeEscribir,
  puedeVer,
  sentenciasDeRastro,
  type ContextoAccion,
  type GeneradorId,
  type LectorUsuarios,
  type Reloj,
} from '../../../nucleo';
import type { AdaptadorBase } from '../../../plataforma/baseDatos';
import { leerFilas, entero, enteroONulo, texto, textoONulo } from '../../../plataforma/filas';
import { columnasPresentacionDetalle, presentacionDeDetalle } from '../registrar/detalle';
import { CLAVE_VENTA } from '../registrar/operacion';
import { metodosPago } from '../reglas';

type Adaptador = Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>;

/** Quien ve las ventas del día o vende puede reimprimir. */
const CLAVE_VENTAS_DEL_DIA = 'ventas.ventas-del-dia';

export interface VentaParaTicket {
  id: string;
  folio: number;
  cajero: string;
  clienteNombre: string | null;
  anuladoEn: string | null;
  registros: {
    venta: { id: string; creadoEn: string; totalCentavos: number; cambioCentavos: number; descuentoCentavos: number; redondeoEfectivoCentavos: number };
    detalles: {
      articuloId: string;
      nombreArticulo: string | null;
      cantidadMilesimas: number;
      precioUnitarioCentavos: number;
      importeCentavos: number;
      ivaCentavos: number;
      presentacion: ReturnType<typeof presentacionDeDetalle>;
      promocionId: string | null;
      ahorroCentavos: number;
    }[];
    cobros: { metodoPago: (typeof metodosPago)[number]; montoCentavos: number; recibidoCentavos: number }[];
  };
}

const filaVenta = z.object({
  id: texto,
  folio: entero,
  creado_en: texto,
  total_centavos: entero,
  cambio_centavos: entero,
  descuento_centavos: entero,
  redondeo_efectivo_centavos: entero,
  anulado_en: textoONulo,
  cajero: textoONulo,
  cliente: textoONulo,
});
const filaDetalle = z
  .object({
    articulo_id: texto,
    nombre: textoONulo,
    cantidad_milesimas: entero,
    precio_unitario_centavos: entero,
    importe_centavos: entero,
    iva_centavos: entero,
    promocion_id: textoONulo,
    ahorro_centavos: entero,
    presentacion_precio_centavos: enteroONulo.optional(),
  })
  .passthrough();
const filaCobro = z.object({ metodo_pago: z.enum(metodosPago), monto_centavos: entero, recibido_centavos: entero });

export async function leerVentaParaTicket(adaptador: Adaptador, negocioId: string, id: string): Promise<VentaParaTicket | null> {
  const [v] = await leerFilas(
    adaptador,
    filaVenta,
    'SELECT v.id, v.folio, v.creado_en, v.total_centavos, v.cambio_centavos, v.descuento_centavos, v.redondeo_efectivo_centavos, v.anulado_en, ' +
      'u.nombre AS cajero, c.nombre AS cliente FROM venta v LEFT JOIN usuario u ON u.id = v.usuario_id AND u.negocio_id = v.negocio_id ' +
      'LEFT JOIN cliente c ON c.id = v.cliente_id AND c.negocio_id = v.negocio_id WHERE v.negocio_id = ? AND v.id = ?',
    [negocioId, id],
  );
  if (!v) return null;
  const [detalles, cobros] = await Promise.all([
    leerFilas(
      adaptador,
      filaDetalle,
      'SELECT d.articulo_id, coalesce(d.nombre_articulo, a.nombre) AS nombre, d.cantidad_milesimas, d.precio_unitario_centavos, d.importe_centavos, ' +
        `d.iva_centavos, d.promocion_id, d.ahorro_centavos, ${columnasPresentacionDetalle('d')} ` +
        'FROM detalle_venta d LEFT JOIN articulo a ON a.id = d.articulo_id AND a.negocio_id = d.negocio_id ' +
        'WHERE d.negocio_id = ? AND d.venta_id = ? ORDER BY d.creado_en, d.id',
      [negocioId, id],
    ),
    leerFilas(adaptador, filaCobro, 'SELECT metodo_pago, monto_centavos, recibido_centavos FROM cobro WHERE negocio_id = ? AND venta_id = ? ORDER BY creado_en, id', [
      negocioId,
      id,
    ]),
  ]);
  return {
    id: v.id,
    folio: v.folio,
    cajero: v.cajero ?? 'Desconocido',
    clienteNombre: v.cliente,
    anuladoEn: v.anulado_en,
    registros: {
      venta: {
        id: v.id,
        creadoEn: v.creado_en,
        totalCentavos: v.total_centavos,
        cambioCentavos: v.cambio_centavos,
        descuentoCentavos: v.descuento_centavos,
        redondeoEfectivoCentavos: v.redondeo_efectivo_centavos,
      },
      detalles: detalles.map((d) => ({
        articuloId: d.articulo_id,
        nombreArticulo: d.nombre,
        cantidadMilesimas: d.cantidad_milesimas,
        precioUnitarioCentavos: d.precio_unitario_centavos,
        importeCentavos: d.importe_centavos,
        ivaCentavos: d.iva_centavos,
        presentacion: presentacionDeDetalle(d),
        promocionId: d.promocion_id,
        ahorroCentavos: d.ahorro_centavos,
      })),
      cobros: cobros.map((c) => ({ metodoPago: c.metodo_pago, montoCentavos: c.monto_centavos, recibidoCentavos: c.recibido_centavos })),
    },
  };
}

/** La venta con el folio más alto, después la más nueva y después el id mayor. */
export async function leerUltimaVentaId(adaptador: Adaptador, negocioId: string): Promise<string | null> {
  const [f] = await leerFilas(adaptador, z.object({ id: texto }), 'SELECT id FROM venta WHERE negocio_id = ? ORDER BY folio DESC, creado_en DESC, id DESC LIMIT 1', [
    negocioId,
  ]);
  return f?.id ?? null;
}

export interface DependenciasReimpresion {
  usuarios: LectorUsuarios;
  generarId: GeneradorId;
  reloj: Reloj;
}

/**
 * La constancia de que un ticket se volvió a imprimir: la única operación de
 * reimpresión, la usan la terminal y las ventas del día. Va antes de imprimir,
 * salga como salga la impresión.
 */
export async function reimprimirTicket(
  adaptador: Adaptador,
  entrada: ContextoAccion & { ventaId: string; folio: number },
  d: DependenciasReimpresion,
): Promise<void> {
  const actor: ContextoAccion = { negocioId: entrada.negocioId, actorId: entrada.actorId, dispositivoId: entrada.dispositivoId };
  const usuario = await d.usuarios.buscarUsuario(actor.negocioId, actor.actorId);
  if (!usuario || usuario.anuladoEn != null) throw errorSinPermiso();
  const permisos = await d.usuarios.leerPermisos(actor.negocioId, actor.actorId);
  if (!puedeVer(permisos, CLAVE_VENTAS_DEL_DIA) && !puedeEscribir(permisos, CLAVE_VENTA)) throw errorSinPermiso();
  const rastro = armarRastro(actor, d, { accion: 'reimprimir_ticket', entidad: 'venta', entidadId: entrada.ventaId, valorNuevo: { folio: entrada.folio } });
  await adaptador.ejecutarLote(sentenciasDeRastro(rastro));
}
