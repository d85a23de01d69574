// Registros de la caja tal como los leen y escriben sus repositorios.

/** Cuándo hay que cortar: por turno, o libre con un tope opcional de días sin corte. */
export type ReglaCorte = { modo: 'por_turno' } | { modo: 'libre'; diasMaximos: number | null };

export type RazonCorte = 'otro_dia' | 'otro_empleado' | 'limite_dias';

/** Resultado de evaluar la regla; nunca se guarda, se calcula cada vez. */
export type EstadoCorte =
  | { tipo: 'al_dia' }
  | { tipo: 'aviso'; diasAbierta: number }
  | { tipo: 'exigido'; razon: RazonCorte; diasAbierta: number };

export interface AvisoCorte {
  tono: 'aviso' | 'exigido';
  texto: string;
}

/** Una sesión de caja: abierta mientras `cerradaEn` es null. */
export interface SesionCaja {
  id: string;
  negocioId: string;
  dispositivoId: string;
  abiertaPor: string;
  abiertaEn: string;
  cerradaPor: string | null;
  cerradaEn: string | null;
  efectivoContadoCentavos: number | null;
  /** Lo que quedó en el cajón para la siguiente apertura; null si no se decidió. */
  dejadoCentavos: number | null;
}

export const tiposMovimientoEfectivo = ['apertura', 'venta', 'abono', 'entrada', 'salida', 'devolucion', 'anulacion'] as const;
export type TipoMovimientoEfectivo = (typeof tiposMovimientoEfectivo)[number];

/** Un movimiento de efectivo del cajón: positivo entra, negativo sale. */
export interface MovimientoEfectivo {
  id: string;
  negocioId: string;
  sesionCajaId: string;
  usuarioId: string;
  montoCentavos: number;
  tipo: TipoMovimientoEfectivo;
  motivo: string | null;
  creadoEn: string;
}

export const tiposMovimientoGuardado = ['corte', 'apertura', 'sacar', 'agregar'] as const;
export type TipoMovimientoGuardado = (typeof tiposMovimientoGuardado)[number];

/** Un movimiento del dinero guardado fuera del cajón: positivo entra, negativo sale. */
export interface MovimientoGuardado {
  id: string;
  negocioId: string;
  usuarioId: string;
  montoCentavos: number;
  tipo: TipoMovimientoGuardado;
  /** Solo el corte y la apertura pertenecen a una sesión. */
  sesionCajaId: string | null;
  motivo: string | null;
  creadoEn: string;
}

/** Lo que escribe el corte en la sesión. */
export interface CierreSesion {
  sesionId: string;
  negocioId: string;
  cerradaPor: string;
  cerradaEn: string;
  efectivoContadoCentavos: number;
  dejadoCentavos: number | null;
}

export interface UltimoCorte {
  sesionId: string;
  dejadoCentavos: number | null;
}

export interface VentasPorForma {
  metodoPago: string;
  totalCentavos: number;
  tickets: number;
}

export interface ResumenSesion {
  sesionId: string;
  abiertaEn: string;
  /** Nombre de quien abrió. */
  abiertaPor: string;
  cerradaEn: string | null;
  cerradaPor: string | null;
  contadoCentavos: number | null;
  fondoCentavos: number;
  ventasEfectivoCentavos: number;
  abonosCentavos: number;
  entradasCentavos: number;
  /** Negativo. */
  salidasCentavos: number;
  /** Devoluciones y anulaciones, negativo. */
  devolucionesCentavos: number;
  esperadoCentavos: number;
  ventasPorForma: VentasPorForma[];
}

export interface MovimientoSesion {
  id: string;
  tipo: 'entrada' | 'salida';
  montoCentavos: number;
  motivo: string | null;
  usuario: string;
  creadoEn: string;
}

export interface Arqueo {
  sesionId: string;
  esperadoCentavos: number;
  contadoCentavos: number;
  /** Contado menos esperado. */
  diferenciaCentavos: number;
}

export interface ResultadoCorte extends Arqueo {
  dejadoCentavos: number | null;
  guardadoCentavos: number;
}

export type MotivoAperturaCajon = 'sin_venta' | 'prueba';
