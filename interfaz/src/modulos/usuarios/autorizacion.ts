// Autorización por PIN de otro usuario para las tres acciones que la admiten.
// La decisión final la toma de nuevo la operación de negocio con
// `resolverAutorizacion`; el cuadro solo elige y prueba a quien autoriza.
import {
  ErrorDominio,
  puedeEscribir,
  puedeHacer,
  resolverAutorizacion,
  type ActorAccion,
  type LectorUsuarios,
  type Permisos,
} from '../../nucleo';
import type { UsuarioListado } from './tipos';

export type AccionAutorizable = 'descuento' | 'credito' | 'anulacion';

export interface Autorizable {
  /** Prueba sobre los permisos de quien autoriza (o del actor mismo). */
  puede: (permisos: Permisos) => boolean;
  /** Texto de la acción en "{nombre} no tiene permiso de {accion}.". */
  accion: string;
  /** Código con que se rehúsa cuando nadie autoriza. */
  rechazo: 'sin_permiso' | 'credito_excedido';
  /** Cuándo la bitácora lleva `atendio`: si autorizó otro, o siempre. */
  atendio: 'si_es_otro' | 'siempre';
}

export const autorizables: Readonly<Record<AccionAutorizable, Autorizable>> = Object.freeze({
  descuento: {
    puede: (p: Permisos) => puedeHacer(p, 'dar_descuentos'),
    accion: 'dar descuentos',
    rechazo: 'sin_permiso',
    atendio: 'si_es_otro',
  },
  credito: {
    puede: (p: Permisos) => puedeHacer(p, 'autorizar_credito'),
    accion: 'autorizar crédito',
    rechazo: 'credito_excedido',
    atendio: 'siempre',
  },
  anulacion: {
    puede: (p: Permisos) => puedeEscribir(p, 'ventas.ventas-del-dia') && puedeHacer(p, 'anular_ventas'),
    accion: 'cancelar ventas',
    rechazo: 'sin_permiso',
    atendio: 'si_es_otro',
  },
});

/** Lo que el cuadro y `hayQuienAutorice` leen del contexto de la pantalla. */
export interface ContextoCandidatos {
  usuario: { id: string };
  usuarios: readonly UsuarioListado[];
}

/** Usuarios vigentes con PIN que no son quien está en la caja. */
export function candidatosAutorizacion(contexto: ContextoCandidatos): UsuarioListado[] {
  return contexto.usuarios.filter((u) => u.tienePin && u.id !== contexto.usuario.id);
}

export function hayQuienAutorice(contexto: ContextoCandidatos): boolean {
  return candidatosAutorizacion(contexto).length > 0;
}

export interface Autorizacion {
  /** A nombre de quién se escribe la bitácora de la acción. */
  usuarioId: string;
  /** El cajero, cuando la bitácora debe nombrarlo; si no, null. */
  atendio: string | null;
}

/**
 * Resuelve quién responde por la acción y rehúsa con su código cuando nadie
 * puede: el actor si tiene el derecho, si no quien autorizó (vigente y con el
 * derecho leído de nuevo).
 */
export async function autorizarAccion(
  tipo: AccionAutorizable,
  actor: ActorAccion,
  permisosActor: Permisos,
  autorizadorId: string | null | undefined,
  usuarios: LectorUsuarios,
): Promise<Autorizacion> {
  const a = autorizables[tipo];
  const usuarioId = await resolverAutorizacion(actor, permisosActor, autorizadorId, a.puede, usuarios);
  if (usuarioId === null) {
    throw a.rechazo === 'credito_excedido'
      ? new ErrorDominio('credito_excedido', 'Crédito excedido sin autorización')
      : new ErrorDominio('sin_permiso', `Nadie autorizó ${a.accion}`);
  }
  const atendio = a.atendio === 'siempre' || usuarioId !== actor.actorId ? actor.actorId : null;
  return { usuarioId, atendio };
}
