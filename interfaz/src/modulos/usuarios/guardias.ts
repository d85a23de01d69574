// Guardias de la administración de usuarios y roles: nadie reparte más de lo
// que tiene, y solo el dueño gestiona al dueño o a sí mismo.
import {
  ErrorDominio,
  errorSinPermiso,
  esClaveAsignable,
  esNivel,
  puedeEscribir,
  puedeOtorgar,
  type ContextoAccion,
  type Permisos,
} from '../../nucleo';
import { CLAVE_USUARIOS_ROLES } from './catalogo';
import type { DependenciasUsuarios } from './dependencias';
import type { MapaNivelesRol, Rol, Usuario } from './tipos';

/** Quien administra: su registro y sus permisos leídos en esta operación. */
export interface Administracion {
  usuario: Usuario;
  permisos: Permisos;
}

type ConRepositorio = Pick<DependenciasUsuarios, 'repositorio'>;

export async function exigirGestionUsuarios(
  contexto: Pick<ContextoAccion, 'negocioId' | 'actorId'>,
  dependencias: ConRepositorio,
): Promise<Administracion> {
  const usuario = await dependencias.repositorio.buscarUsuario(contexto.negocioId, contexto.actorId);
  if (!usuario || usuario.anuladoEn !== null) throw errorSinPermiso();
  const permisos = await dependencias.repositorio.leerPermisos(contexto.negocioId, contexto.actorId);
  if (!puedeEscribir(permisos, CLAVE_USUARIOS_ROLES)) throw errorSinPermiso();
  return { usuario, permisos };
}

export function exigirPuedeOtorgar(administracion: Administracion, niveles: Readonly<Record<string, unknown>>): void {
  if (!puedeOtorgar(administracion.permisos, niveles)) throw errorSinPermiso();
}

/** Un no dueño no toca al dueño ni a sí mismo, y solo a quien no tiene más que él. */
export async function exigirPuedeGestionar(
  administracion: Administracion,
  objetivo: Usuario,
  dependencias: ConRepositorio,
): Promise<void> {
  if (administracion.permisos.esDueno) return;
  if (objetivo.rol === 'dueno' || objetivo.id === administracion.usuario.id) throw errorSinPermiso();
  const permisos = await dependencias.repositorio.leerPermisos(objetivo.negocioId, objetivo.id);
  if (permisos.esDueno) throw errorSinPermiso();
  exigirPuedeOtorgar(administracion, permisos.niveles);
}

export async function exigirRol(negocioId: string, rolId: string, dependencias: ConRepositorio): Promise<Rol> {
  const rol = await dependencias.repositorio.buscarRol(negocioId, rolId);
  if (!rol || rol.anuladoEn !== null) throw new ErrorDominio('rol_no_encontrado', 'Rol no encontrado');
  return rol;
}

export async function exigirUsuarioVigente(negocioId: string, usuarioId: string, dependencias: ConRepositorio): Promise<Usuario> {
  const usuario = await dependencias.repositorio.buscarUsuario(negocioId, usuarioId);
  if (!usuario || usuario.anuladoEn !== null) throw new ErrorDominio('usuario_no_encontrado', 'Usuario no encontrado');
  return usuario;
}

// ----------------------------------------------------- entrada de un rol

export const LARGO_NOMBRE_ROL = 60;

/** Caracteres como los cuenta la base, no unidades UTF-16. */
function largo(texto: string): number {
  return [...texto].length;
}

export function validarNombreRol(nombre: string): string {
  const limpio = nombre.trim();
  if (limpio.length === 0 || largo(limpio) > LARGO_NOMBRE_ROL) throw new ErrorDominio('nombre_invalido', 'Nombre de rol inválido');
  return limpio;
}

/** Revisa cada entrada en orden y devuelve el mapa ya tipado. */
export function validarNiveles(niveles: Readonly<Record<string, unknown>>): MapaNivelesRol {
  const validos: MapaNivelesRol = {};
  for (const [clave, nivel] of Object.entries(niveles)) {
    if (!esClaveAsignable(clave)) throw new ErrorDominio('clave_no_asignable', `Esa opción no se puede asignar a un rol: ${clave}`);
    if (!esNivel(nivel)) throw new ErrorDominio('nivel_invalido', `Nivel inválido: ${String(nivel)}`);
    if (clave.startsWith('accion.') && nivel === 'lectura') throw new ErrorDominio('nivel_invalido', `Nivel inválido en ${clave}`);
    Object.defineProperty(validos, clave, { value: nivel, enumerable: true, writable: true, configurable: true });
  }
  return validos;
}

export const LARGO_NOMBRE_USUARIO = 80;

export function validarNombreUsuario(nombre: string): string {
  const limpio = nombre.trim();
  if (limpio.length === 0 || largo(limpio) > LARGO_NOMBRE_USUARIO)
    throw new ErrorDominio('nombre_invalido', 'Nombre de usuario inválido');
  return limpio;
}

export function validarMotivo(motivo: string): string {
  const limpio = motivo.trim();
  if (limpio.length === 0) throw new ErrorDominio('motivo_requerido', 'Falta el motivo de la baja');
  return limpio;
}
