// Registros de usuarios y roles tal como los leen sus repositorios.
import type { ClavePermiso, Nivel, Permisos } from '../../nucleo';

export const rolesUsuario = ['dueno', 'supervisor', 'cajero'] as const;
/** `dueno` es el dueño; los demás actúan por su rol (`rolId`). */
export type TipoUsuario = (typeof rolesUsuario)[number];

export interface Usuario {
  id: string;
  negocioId: string;
  nombre: string;
  rol: TipoUsuario;
  rolId: string | null;
  hashPin: string | null;
  intentosPin: number;
  bloqueadoHasta: string | null;
  anuladoEn: string | null;
}

export interface UsuarioListado {
  id: string;
  nombre: string;
  rol: TipoUsuario;
  rolId: string | null;
  /** "Dueño", el nombre del rol o "Sin rol". */
  rolNombre: string;
  tienePin: boolean;
}

/** Lo que devuelve `entrarConPin`. */
export interface UsuarioEntrado {
  id: string;
  negocioId: string;
  nombre: string;
  rol: TipoUsuario;
}

/** El usuario que entró, con sus permisos leídos al entrar. */
export interface UsuarioSesion extends UsuarioEntrado {
  permisos: Permisos;
}

export type MapaNivelesRol = Record<ClavePermiso, Nivel>;

export interface Rol {
  id: string;
  negocioId: string;
  nombre: string;
  anuladoEn: string | null;
  niveles: MapaNivelesRol;
}

export interface RolListado {
  id: string;
  nombre: string;
  /** Usuarios vigentes del rol. */
  usuarios: number;
  niveles: MapaNivelesRol;
}

/** Un renglón de `permiso_rol` por escribir. */
export interface FilaNivel {
  id: string;
  clave: ClavePermiso;
  nivel: Nivel;
}
