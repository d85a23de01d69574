// Los registros que escribe una venta. Todos comparten un instante (el reloj se
// lee una vez) y sus ids se piden en un orden fijo: la venta, sus renglones,
// sus cobros, sus movimientos de inventario, el de efectivo, el de fiado y la
// fila de la cola; así los ids de una venta se ordenan como sus documentos.
import { esEnteroSeguro, type CambioPendiente, type GeneradorId, type Rastro, type Reloj } from '../../../nucleo';
import { calcularCuenta, type Descuento, type PresentacionVendida } from '../../../nucleo';
import { calcularCobros, type MetodoPago, type Pago } from './cobros';
import { falla, textoValor } from '../../../nucleo';

export interface PromocionRenglon {
  id: string;
  /** Lo que ahorra el cliente contra el precio normal. */
  ahorroCentavos: number;
  /** Cuando la promoción baja el importe del renglón. */
  rebajaCentavos?: number;
}

export interface RenglonEntradaVenta {
  articuloId: string;
  nombreArticulo?: string | null;
  cantidadMilesimas: number;
  precioUnitarioCentavos: number;
  costoUnitarioCentavos?: number | null;
  ivaPuntosBase?: number;
  presentacion?: PresentacionVendida | null;
  promocion?: PromocionRenglon | null;
}

export interface EntradaVenta {
  negocioId: string;
  dispositivoId: string;
  /** El cajero. */
  usuarioId: string;
  sesionCajaId?: string | null;
  clienteId?: string | null;
  cotizacionId?: string | null;
  descuento?: Descuento | null;
  pagos: readonly Pago[];
  renglones: readonly RenglonEntradaVenta[];
}

export interface Venta {
  id: string;
  negocioId: string;
  creadoEn: string;
  dispositivoId: string;
  usuarioId: string;
  /** Después del descuento y antes del redondeo del efectivo. */
  totalCentavos: number;
  cambioCentavos: number;
  descuentoCentavos: number;
  redondeoEfectivoCentavos: number;
  sesionCajaId: string | null;
  clienteId: string | null;
  cotizacionId: string | null;
}

export interface DetalleVenta {
  id: string;
  negocioId: string;
  creadoEn: string;
  ventaId: string;
  articuloId: string;
  nombreArticulo: string | null;
  cantidadMilesimas: number;
  precioUnitarioCentavos: number;
  /** Después de la rebaja de la promoción y antes del descuento del ticket. */
  importeCentavos: number;
  /** Su parte del descuento del ticket. */
  descuentoCentavos: number;
  ivaPuntosBase: number;
  ivaCentavos: number;
  presentacion: PresentacionVendida | null;
  costoUnitarioCentavos: number | null;
  promocionId: string | null;
  ahorroCentavos: number;
}

export interface Cobro {
  id: string;
  negocioId: string;
  creadoEn: string;
  ventaId: string;
  metodoPago: MetodoPago;
  montoCentavos: number;
  recibidoCentavos: number;
}

export interface MovimientoInventario {
  id: string;
  negocioId: string;
  creadoEn: string;
  articuloId: string;
  /** Negativo: lo que sale. */
  cantidadMilesimas: number;
  tipo: 'venta';
  ventaId: string;
  usuarioId: string;
  motivo: null;
}

export interface MovimientoEfectivo {
  id: string;
  negocioId: string;
  creadoEn: string;
  sesionCajaId: string;
  usuarioId: string;
  /** Lo que se debía en efectivo ya redondeado, no lo que se entregó. */
  montoCentavos: number;
  tipo: 'venta';
  ventaId: string;
  motivo: null;
}

export interface MovimientoFiado {
  id: string;
  negocioId: string;
  creadoEn: string;
  clienteId: string;
  usuarioId: string;
  /** Positivo: un cargo a la cuenta del cliente. */
  montoCentavos: number;
  tipo: 'cargo';
  ventaId: string;
  sesionCajaId: string | null;
  motivo: null;
  formaPago: null;
  redondeoEfectivoCentavos: 0;
  anulaId: null;
}

export interface RegistrosVenta {
  venta: Venta;
  detalles: DetalleVenta[];
  cobros: Cobro[];
  movimientos: MovimientoInventario[];
  movimientoEfectivo: MovimientoEfectivo | null;
  movimientoFiado: MovimientoFiado | null;
  cambioPendiente: CambioPendiente;
}

export interface RegistrosVentaGuardados extends RegistrosVenta {
  folio: number;
}

/** Lo que necesita `guardarRegistrosVenta` del repositorio de la venta. */
export interface GuardadorVenta {
  /** Un solo lote con la venta y los rastros; responde el folio que le dio el almacenamiento. */
  guardarVenta(registros: RegistrosVenta, rastros: readonly Rastro[]): Promise<{ folio: unknown }>;
}

function revisarPaquete(renglon: RenglonEntradaVenta): void {
  const paquete = renglon.presentacion;
  if (paquete == null) return;
  const { cantidad, factorMilesimas } = paquete;
  const cuadra =
    esEnteroSeguro(renglon.cantidadMilesimas) &&
    esEnteroSeguro(cantidad) &&
    cantidad > 0 &&
    esEnteroSeguro(factorMilesimas) &&
    factorMilesimas > 0 &&
    cantidad * factorMilesimas === renglon.cantidadMilesimas;
  if (!cuadra) throw falla('presentacion_invalida', 'La cantidad no cuadra con los paquetes');
}

/** Solo los campos de la foto: el documento que se sube no admite campos de más. */
function fotoPaquete(p: PresentacionVendida | null | undefined): PresentacionVendida | null {
  if (p == null) return null;
  return { id: p.id, nombre: p.nombre, factorMilesimas: p.factorMilesimas, cantidad: p.cantidad, precioCentavos: p.precioCentavos ?? null };
}

/** Revisa el ticket y arma todo lo que se guarda de la venta; no lee ni escribe nada. */
export function armarRegistrosVenta(
  entrada: EntradaVenta,
  dependencias: { generarId: GeneradorId; reloj: Reloj },
): RegistrosVenta {
  const { renglones } = entrada;
  if (renglones.length === 0) throw falla('venta_sin_renglones', 'La venta no tiene renglones');
  for (const renglon of renglones) revisarPaquete(renglon);

  const cuenta = calcularCuenta(
    renglones.map((r) => ({
      cantidadMilesimas: r.cantidadMilesimas,
      precioUnitarioCentavos: r.precioUnitarioCentavos,
      ivaPuntosBase: r.ivaPuntosBase ?? 0,
      presentacion: r.presentacion ?? null,
      rebajaCentavos: r.promocion?.rebajaCentavos ?? 0,
    })),
    entrada.descuento,
  );
  if (cuenta.totalCentavos === 0) throw falla('venta_sin_importe', 'La venta tiene total cero');
  const calculo = calcularCobros(cuenta.totalCentavos, entrada.pagos);

  const { generarId } = dependencias;
  const creadoEn = dependencias.reloj();
  const ventaId = generarId();
  const idsDetalles = renglones.map(() => generarId());
  const idsCobros = calculo.cobros.map(() => generarId());
  const idsMovimientos = renglones.map(() => generarId());
  const sesionCajaId = entrada.sesionCajaId ?? null;
  const clienteId = entrada.clienteId ?? null;
  const efectivo = calculo.cobros.find((c) => c.metodoPago === 'efectivo');
  const fiado = calculo.cobros.find((c) => c.metodoPago === 'fiado');
  const idEfectivo = sesionCajaId !== null && efectivo !== undefined ? generarId() : null;
  const idFiado = fiado !== undefined && clienteId !== null ? generarId() : null;
  const idCola = generarId();

  if (fiado !== undefined && clienteId === null) throw falla('fiado_sin_cliente', 'Falta elegir al cliente');

  const { negocioId, usuarioId } = entrada;
  const venta: Venta = {
    id: ventaId,
    negocioId,
    creadoEn,
    dispositivoId: entrada.dispositivoId,
    usuarioId,
    totalCentavos: cuenta.totalCentavos,
    cambioCentavos: calculo.cambioCentavos,
    descuentoCentavos: cuenta.descuentoCentavos,
    redondeoEfectivoCentavos: calculo.redondeoEfectivoCentavos,
    sesionCajaId,
    clienteId,
    cotizacionId: entrada.cotizacionId ?? null,
  };

  const detalles = renglones.map((r, i): DetalleVenta => {
    const importes = cuenta.renglones[i];
    if (importes === undefined) throw new Error('La cuenta no trae todos los renglones');
    return {
      id: idsDetalles[i] as string,
      negocioId,
      creadoEn,
      ventaId,
      articuloId: r.articuloId,
      nombreArticulo: r.nombreArticulo ?? null,
      cantidadMilesimas: r.cantidadMilesimas,
      precioUnitarioCentavos: r.precioUnitarioCentavos,
      importeCentavos: importes.importeCentavos,
      descuentoCentavos: importes.descuentoCentavos,
      ivaPuntosBase: r.ivaPuntosBase ?? 0,
      ivaCentavos: importes.ivaCentavos,
      presentacion: fotoPaquete(r.presentacion),
      costoUnitarioCentavos: r.costoUnitarioCentavos ?? null,
      promocionId: r.promocion?.id ?? null,
      ahorroCentavos: r.promocion?.ahorroCentavos ?? 0,
    };
  });

  const cobros = calculo.cobros.map(
    (c, i): Cobro => ({
      id: idsCobros[i] as string,
      negocioId,
      creadoEn,
      ventaId,
      metodoPago: c.metodoPago,
      montoCentavos: c.montoCentavos,
      recibidoCentavos: c.recibidoCentavos,
    }),
  );

  // Dos renglones del mismo producto dan dos movimientos.
  const movimientos = renglones.map(
    (r, i): MovimientoInventario => ({
      id: idsMovimientos[i] as string,
      negocioId,
      creadoEn,
      articuloId: r.articuloId,
      cantidadMilesimas: -r.cantidadMilesimas,
      tipo: 'venta',
      ventaId,
      usuarioId,
      motivo: null,
    }),
  );

  const movimientoEfectivo: MovimientoEfectivo | null =
    idEfectivo !== null && sesionCajaId !== null && efectivo !== undefined
      ? {
          id: idEfectivo,
          negocioId,
          creadoEn,
          sesionCajaId,
          usuarioId,
          montoCentavos: efectivo.montoCentavos,
          tipo: 'venta',
          ventaId,
          motivo: null,
        }
      : null;

  const movimientoFiado: MovimientoFiado | null =
    idFiado !== null && clienteId !== null && fiado !== undefined
      ? {
          id: idFiado,
          negocioId,
          creadoEn,
          clienteId,
          usuarioId,
          montoCentavos: fiado.montoCentavos,
          tipo: 'cargo',
          ventaId,
          sesionCajaId,
          motivo: null,
          formaPago: null,
          redondeoEfectivoCentavos: 0,
          anulaId: null,
        }
      : null;

  const cambioPendiente: CambioPendiente = {
    id: idCola,
    negocioId,
    creadoEn,
    entidad: 'venta',
    entidadId: ventaId,
    operacion: 'crear',
  };

  return { venta, detalles, cobros, movimientos, movimientoEfectivo, movimientoFiado, cambioPendiente };
}

/** Guarda la venta con sus rastros y le pone el folio que numeró el almacenamiento. */
export async function guardarRegistrosVenta(
  registros: RegistrosVenta,
  dependencias: { repositorio: GuardadorVenta },
  rastros: readonly Rastro[],
): Promise<RegistrosVentaGuardados> {
  const { folio } = await dependencias.repositorio.guardarVenta(registros, rastros);
  if (!esEnteroSeguro(folio) || folio <= 0) {
    throw falla('folio_invalido', `El almacenamiento devolvió un folio inválido: ${textoValor(folio)}`);
  }
  return { ...registros, folio };
}

/** Arma y guarda sin rastros: solo para el ticket de prueba de la impresora. */
export async function armarYGuardarVenta(
  entrada: EntradaVenta,
  dependencias: { repositorio: GuardadorVenta; generarId: GeneradorId; reloj: Reloj },
): Promise<RegistrosVentaGuardados> {
  return guardarRegistrosVenta(armarRegistrosVenta(entrada, dependencias), dependencias, []);
}
