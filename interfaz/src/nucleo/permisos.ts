// Quién puede ver y quién puede cambiar qué. Las pantallas usan las pruebas
// de lectura y escritura para mostrar u ocultar; las operaciones empiezan con
// `exigirPermiso`, que lee los niveles de nuevo cada vez.
import { errorSinPermiso } from './errores';

/** Clave de opción (`caja.corte`) o de acción sensible (`accion.abrir_cajon`). */
export type ClavePermiso = string;

export const nivelesPermiso = ['sin_acceso', 'lectura', 'escritura'] as const;
export type Nivel = (typeof nivelesPermiso)[number];

export const ordenNiveles: Readonly<Record<Nivel, number>> = Object.freeze({
  sin_acceso: 0,
  lectura: 1,
  escritura: 2,
});

/** En este orden las lista el editor de roles. */
export const accionesSensibles = [
  'anular_ventas',
  'dar_descuentos',
  'cambiar_precios',
  'ajustar_inventario',
  'autorizar_credito',
  'abrir_cajon',
] as const;
export type AccionSensible = (typeof accionesSensibles)[number];

export type NivelesPermiso = Readonly<Record<ClavePermiso, Nivel>>;

export interface Permisos {
  esDueno: boolean;
  niveles: NivelesPermiso;
}

export const permisosDueno: Permisos = Object.freeze({ esDueno: true, niveles: Object.freeze({}) });

export const CLAVE_MI_CUENTA = 'cuentas.mi-cuenta';
export const CLAVE_AYUDA = 'configuracion.ayuda';
export const clavesSoloDueno: readonly ClavePermiso[] = Object.freeze(['cuentas.eliminar-cuenta', 'configuracion.mis-datos']);

/** Lo que las revisiones de permiso leen del repositorio de usuarios. */
export interface LectorUsuarios {
  buscarUsuario(negocioId: string, usuarioId: string): Promise<{ anuladoEn?: string | null } | null | undefined>;
  leerPermisos(negocioId: string, usuarioId: string): Promise<Permisos>;
}

/** Quién actúa y en qué negocio (parte del contexto de la acción). */
export interface ActorAccion {
  negocioId: string;
  actorId: string;
}

export function esNivel(valor: unknown): valor is Nivel {
  return typeof valor === 'string' && (nivelesPermiso as readonly string[]).includes(valor);
}

export function claveAccion(accion: AccionSensible): ClavePermiso {
  return `accion.${accion}`;
}

function esSoloDueno(clave: ClavePermiso): boolean {
  return clavesSoloDueno.includes(clave);
}

export function nivelDe(permisos: Permisos, clave: ClavePermiso): Nivel {
  // Solo propiedades propias, y un valor que no es nivel cuenta como sin acceso.
  if (!Object.hasOwn(permisos.niveles, clave)) return 'sin_acceso';
  const nivel: unknown = permisos.niveles[clave];
  return esNivel(nivel) ? nivel : 'sin_acceso';
}

export function puedeVer(permisos: Permisos, clave: ClavePermiso): boolean {
  if (permisos.esDueno || clave === CLAVE_MI_CUENTA || clave === CLAVE_AYUDA) return true;
  if (esSoloDueno(clave)) return false;
  return nivelDe(permisos, clave) !== 'sin_acceso';
}

export function puedeEscribir(permisos: Permisos, clave: ClavePermiso): boolean {
  if (permisos.esDueno || clave === CLAVE_MI_CUENTA) return true;
  if (esSoloDueno(clave)) return false;
  return nivelDe(permisos, clave) === 'escritura';
}

export function puedeHacer(permisos: Permisos, accion: AccionSensible): boolean {
  return puedeEscribir(permisos, claveAccion(accion));
}

/** Nadie que no sea el dueño reparte más de lo que tiene. */
export function puedeOtorgar(permisos: Permisos, niveles: Readonly<Record<ClavePermiso, unknown>>): boolean {
  if (permisos.esDueno) return true;
  return Object.keys(niveles).every((clave) => {
    const pedido = niveles[clave];
    return esNivel(pedido) && ordenNiveles[pedido] <= ordenNiveles[nivelDe(permisos, clave)];
  });
}

/** Un rol solo puede llevar claves que no sean siempre abiertas ni del dueño. */
export function esClaveAsignable(clave: ClavePermiso): boolean {
  return clave !== CLAVE_MI_CUENTA && clave !== CLAVE_AYUDA && !esSoloDueno(clave);
}

async function usuarioVigente(usuarios: LectorUsuarios, negocioId: string, usuarioId: string): Promise<boolean> {
  const usuario = await usuarios.buscarUsuario(negocioId, usuarioId);
  return usuario != null && usuario.anuladoEn == null;
}

/**
 * Primer paso de toda operación de negocio: el actor debe existir, estar
 * vigente y poder escribir en la clave. Devuelve sus permisos para las
 * revisiones que siguen (descuento, crédito).
 */
export async function exigirPermiso(
  contexto: ActorAccion,
  usuarios: LectorUsuarios,
  clave: ClavePermiso,
): Promise<Permisos> {
  if (!(await usuarioVigente(usuarios, contexto.negocioId, contexto.actorId))) throw errorSinPermiso();
  const permisos = await usuarios.leerPermisos(contexto.negocioId, contexto.actorId);
  if (!puedeEscribir(permisos, clave)) throw errorSinPermiso();
  return permisos;
}

/**
 * A nombre de quién queda una acción sensible: el actor si tiene el derecho,
 * si no quien autorizó (existente, vigente y con el derecho), si no nadie.
 * El PIN de quien autoriza ya lo verificó el cuadro de autorización.
 */
export async function resolverAutorizacion(
  actor: ActorAccion,
  permisosActor: Permisos,
  autorizadorId: string | null | undefined,
  prueba: (permisos: Permisos) => boolean,
  usuarios: LectorUsuarios,
): Promise<string | null> {
  if (prueba(permisosActor)) return actor.actorId;
  if (autorizadorId == null || autorizadorId === '') return null;
  if (!(await usuarioVigente(usuarios, actor.negocioId, autorizadorId))) return null;
  const permisos = await usuarios.leerPermisos(actor.negocioId, autorizadorId);
  return prueba(permisos) ? autorizadorId : null;
}
