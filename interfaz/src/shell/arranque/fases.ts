// Qué pantalla se ve en cada momento del arranque. La fase nunca se guarda:
// se deduce de nuevo cada vez que cambia algo de lo que depende.
import type { MotivoFallo } from '../../modulos/restauracion';

export type FaseAplicacion =
  | 'cuenta_eliminada'
  | 'cargando'
  | 'restaurando'
  | 'error_restauracion'
  | 'otro_negocio'
  | 'sistema'
  | 'aviso_restaurado'
  | 'entrar_como_dueno'
  | 'acceso';

/** El negocio de esta computadora, tal como lo deja la preparación. */
export type EstadoEquipo =
  | { tipo: 'cargando' }
  | {
      tipo: 'listo';
      negocio: { id: string; nombre: string } | null;
      usuarios: import('../../modulos/usuarios').UsuarioListado[];
      roles: import('../../modulos/usuarios').RolListado[];
      /** El negocio de la sesión para el que se preparó, o null. */
      preparadoPara: string | null;
    }
  | { tipo: 'restaurando'; porcentaje: number | null }
  | { tipo: 'error_restauracion'; motivo: MotivoFallo }
  | { tipo: 'otro_negocio' }
  // El dueño de la sesión no es el dueño que ya está guardado aquí.
  | { tipo: 'otro_dueno' };

export type TipoSesion = 'cargando' | 'sin_sesion' | 'activa' | 'cuenta_eliminada';

export type EquipoFase =
  | 'preparado'
  | 'sin_preparar'
  | 'cargando'
  | 'restaurando'
  | 'error_restauracion'
  | 'otro_negocio'
  | 'otro_dueno';

export interface EntradaFase {
  sesion: TipoSesion;
  equipo: EquipoFase;
  hayUsuarioActivo: boolean;
  hayPersonal: boolean;
  entroConCorreo: boolean;
  recienRestaurado: boolean;
  cerroSesion: boolean;
  /** El usuario de la cuenta es el dueño (rol `dueno`): solo él entra sin PIN. */
  sesionEsDueno: boolean;
}

/** `preparado` solo cuando la preparación fue para el negocio de la sesión activa. */
export function equipoParaFase(equipo: EstadoEquipo, negocioSesionId: string | null): EquipoFase {
  if (equipo.tipo !== 'listo') return equipo.tipo;
  return negocioSesionId !== null && equipo.preparadoPara === negocioSesionId ? 'preparado' : 'sin_preparar';
}

export type FaseConDueno = FaseAplicacion | 'otro_dueno';

export function faseAplicacion(e: EntradaFase): FaseConDueno {
  if (e.sesion === 'cuenta_eliminada') return 'cuenta_eliminada';
  if (e.sesion === 'cargando' || e.equipo === 'cargando') return 'cargando';
  if (e.equipo === 'restaurando' || e.equipo === 'error_restauracion') return e.equipo;
  if (e.equipo === 'otro_negocio') return 'otro_negocio';
  if (e.equipo === 'otro_dueno') return 'otro_dueno';
  if (e.hayUsuarioActivo) return 'sistema';
  if (e.recienRestaurado && e.equipo === 'preparado') return 'aviso_restaurado';
  if (
    e.sesion === 'activa' &&
    e.equipo === 'preparado' &&
    e.sesionEsDueno &&
    (e.entroConCorreo || (!e.hayPersonal && !e.cerroSesion))
  )
    return 'entrar_como_dueno';
  return 'acceso';
}
