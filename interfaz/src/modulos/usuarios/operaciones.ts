// Entrada con PIN y operaciones que crean y cambian usuarios.
import { armarRastro, ErrorDominio, type ContextoAccion } from '../../nucleo';
import type { DependenciasUsuarios } from './dependencias';
import {
  exigirGestionUsuarios,
  exigirPuedeGestionar,
  exigirPuedeOtorgar,
  exigirRol,
  exigirUsuarioVigente,
  validarMotivo,
  validarNombreUsuario,
} from './guardias';
import { BLOQUEO_PIN_MS, esPinValido, INTENTOS_ANTES_DE_BLOQUEO } from './reglasPin';
import type { Usuario, UsuarioEntrado } from './tipos';

// ------------------------------------------------------- una revisión a la vez

/**
 * Revisiones de PIN en curso por usuario. Leer la cuenta de fallos, verificar
 * y guardar la cuenta nueva es una sola vuelta: si dos intentos rápidos se
 * cruzaran, los dos leerían la misma cuenta y el bloqueo llegaría tarde.
 */
const enCurso = new Map<string, Promise<unknown>>();

async function unoPorUsuario<T>(negocioId: string, usuarioId: string, trabajo: () => Promise<T>): Promise<T> {
  const clave = `${negocioId}\u0000${usuarioId}`;
  const anterior = enCurso.get(clave) ?? Promise.resolve();
  const actual = anterior.then(trabajo, trabajo);
  const fin = actual.then(
    () => undefined,
    () => undefined,
  );
  enCurso.set(clave, fin);
  try {
    return await actual;
  } finally {
    if (enCurso.get(clave) === fin) enCurso.delete(clave);
  }
}

// ---------------------------------------------------------------- entrada

const pinIncorrecto = () => new ErrorDominio('pin_incorrecto', 'PIN incorrecto o usuario no válido');
const pinBloqueado = () => new ErrorDominio('pin_bloqueado', 'Usuario bloqueado por intentos');

function instante(texto: string | null): number {
  return texto === null ? Number.NaN : Date.parse(texto);
}

export interface EntradaConPin {
  negocioId: string;
  usuarioId: string;
  pin: string;
}

/**
 * Entrada con PIN. La cuenta de fallos y el bloqueo viven en esta
 * computadora; se guardan antes de lanzar el error.
 */
export function entrarConPin(
  entrada: EntradaConPin,
  dependencias: Pick<DependenciasUsuarios, 'repositorio' | 'cifrador' | 'reloj'>,
): Promise<UsuarioEntrado> {
  return unoPorUsuario(entrada.negocioId, entrada.usuarioId, async () => {
    const { repositorio, cifrador, reloj } = dependencias;
    const usuario = await repositorio.buscarUsuario(entrada.negocioId, entrada.usuarioId);
    if (!usuario || usuario.anuladoEn !== null || usuario.hashPin === null) throw pinIncorrecto();

    const ahora = instante(reloj());
    const bloqueo = instante(usuario.bloqueadoHasta);
    if (bloqueo > ahora) throw pinBloqueado();
    // Un bloqueo ya vencido empieza una cuenta nueva.
    const hayBloqueo = usuario.bloqueadoHasta !== null;
    const previos = hayBloqueo ? 0 : usuario.intentosPin;

    if (await cifrador.verificar(entrada.pin, usuario.hashPin)) {
      if (previos > 0 || hayBloqueo)
        await repositorio.guardarIntentosPin(usuario.negocioId, usuario.id, 0, null);
      return { id: usuario.id, negocioId: usuario.negocioId, nombre: usuario.nombre, rol: usuario.rol };
    }

    const intentos = previos + 1;
    if (intentos >= INTENTOS_ANTES_DE_BLOQUEO) {
      const hasta = new Date(ahora + BLOQUEO_PIN_MS).toISOString();
      await repositorio.guardarIntentosPin(usuario.negocioId, usuario.id, 0, hasta);
      throw pinBloqueado();
    }
    await repositorio.guardarIntentosPin(usuario.negocioId, usuario.id, intentos, null);
    throw pinIncorrecto();
  });
}

// ------------------------------------------------------- administración

function exigirPin(pin: string): void {
  if (!esPinValido(pin)) throw new ErrorDominio('pin_invalido', 'PIN no válido');
}

export async function crearUsuario(
  entrada: ContextoAccion & { nombre: string; rolId: string; pin: string },
  dependencias: DependenciasUsuarios,
): Promise<{ id: string }> {
  const administracion = await exigirGestionUsuarios(entrada, dependencias);
  if (administracion.usuario.hashPin === null)
    throw new ErrorDominio('dueno_sin_pin', 'El dueño debe definir su PIN antes de crear usuarios');
  const nombre = validarNombreUsuario(entrada.nombre);
  exigirPin(entrada.pin);
  const rol = await exigirRol(entrada.negocioId, entrada.rolId, dependencias);
  exigirPuedeOtorgar(administracion, rol.niveles);

  const usuario: Usuario = {
    id: dependencias.generarId(),
    negocioId: entrada.negocioId,
    nombre,
    rol: 'cajero',
    rolId: rol.id,
    hashPin: await dependencias.cifrador.calcularHash(entrada.pin),
    intentosPin: 0,
    bloqueadoHasta: null,
    anuladoEn: null,
  };
  const rastro = armarRastro(entrada, dependencias, {
    accion: 'crear_usuario',
    entidad: 'usuario',
    entidadId: usuario.id,
    operacion: 'crear',
    valorNuevo: { nombre, rol: rol.nombre },
  });
  await dependencias.repositorio.guardarUsuarioNuevo(usuario, rastro);
  return { id: usuario.id };
}

/** El usuario, el dueño incluido, define su propio PIN; no pide clave de permiso. */
export async function definirPin(entrada: ContextoAccion & { pin: string }, dependencias: DependenciasUsuarios): Promise<void> {
  exigirPin(entrada.pin);
  const actor = await exigirUsuarioVigente(entrada.negocioId, entrada.actorId, dependencias);
  const hash = await dependencias.cifrador.calcularHash(entrada.pin);
  const rastro = armarRastro(entrada, dependencias, {
    accion: 'definir_pin',
    entidad: 'usuario',
    entidadId: actor.id,
    operacion: 'actualizar',
  });
  await unoPorUsuario(actor.negocioId, actor.id, () => dependencias.repositorio.guardarPin(actor.negocioId, actor.id, hash, rastro));
}

export async function restablecerPin(
  entrada: ContextoAccion & { usuarioId: string; pin: string },
  dependencias: DependenciasUsuarios,
): Promise<void> {
  const administracion = await exigirGestionUsuarios(entrada, dependencias);
  exigirPin(entrada.pin);
  const objetivo = await exigirUsuarioVigente(entrada.negocioId, entrada.usuarioId, dependencias);
  await exigirPuedeGestionar(administracion, objetivo, dependencias);
  const hash = await dependencias.cifrador.calcularHash(entrada.pin);
  const rastro = armarRastro(entrada, dependencias, {
    accion: 'restablecer_pin',
    entidad: 'usuario',
    entidadId: objetivo.id,
    operacion: 'actualizar',
  });
  await unoPorUsuario(objetivo.negocioId, objetivo.id, () =>
    dependencias.repositorio.guardarPin(objetivo.negocioId, objetivo.id, hash, rastro),
  );
}

export async function cambiarNombreUsuario(
  entrada: ContextoAccion & { usuarioId: string; nombre: string },
  dependencias: DependenciasUsuarios,
): Promise<void> {
  const administracion = await exigirGestionUsuarios(entrada, dependencias);
  const nombre = validarNombreUsuario(entrada.nombre);
  const objetivo = await exigirUsuarioVigente(entrada.negocioId, entrada.usuarioId, dependencias);
  if (objetivo.rol === 'dueno') {
    if (!administracion.permisos.esDueno) throw new ErrorDominio('sin_permiso', 'Solo el dueño cambia su nombre');
  } else {
    await exigirPuedeGestionar(administracion, objetivo, dependencias);
  }
  if (nombre === objetivo.nombre) return;
  const rastro = armarRastro(entrada, dependencias, {
    accion: 'cambiar_nombre_usuario',
    entidad: 'usuario',
    entidadId: objetivo.id,
    operacion: 'actualizar',
    valorAnterior: { nombre: objetivo.nombre },
    valorNuevo: { nombre },
  });
  await dependencias.repositorio.guardarNombreUsuario(objetivo.negocioId, objetivo.id, nombre, rastro);
}

export async function cambiarRolUsuario(
  entrada: ContextoAccion & { usuarioId: string; rolId: string },
  dependencias: DependenciasUsuarios,
): Promise<void> {
  const administracion = await exigirGestionUsuarios(entrada, dependencias);
  const objetivo = await exigirUsuarioVigente(entrada.negocioId, entrada.usuarioId, dependencias);
  if (objetivo.rol === 'dueno') {
    if (administracion.permisos.esDueno) throw new ErrorDominio('no_se_cambia_dueno', 'El dueño no cambia de rol');
    throw new ErrorDominio('sin_permiso', 'El dueño no cambia de rol');
  }
  await exigirPuedeGestionar(administracion, objetivo, dependencias);
  const rol = await exigirRol(entrada.negocioId, entrada.rolId, dependencias);
  exigirPuedeOtorgar(administracion, rol.niveles);
  if (rol.id === objetivo.rolId) return;
  const rastro = armarRastro(entrada, dependencias, {
    accion: 'cambiar_rol_usuario',
    entidad: 'usuario',
    entidadId: objetivo.id,
    operacion: 'actualizar',
    valorAnterior: { rolId: objetivo.rolId ?? '' },
    valorNuevo: { rolId: rol.id },
  });
  await dependencias.repositorio.guardarRolDeUsuario(objetivo.negocioId, objetivo.id, rol.id, rastro);
}

export async function anularUsuario(
  entrada: ContextoAccion & { usuarioId: string; motivo: string },
  dependencias: DependenciasUsuarios,
): Promise<void> {
  const administracion = await exigirGestionUsuarios(entrada, dependencias);
  const motivo = validarMotivo(entrada.motivo);
  const objetivo = await exigirUsuarioVigente(entrada.negocioId, entrada.usuarioId, dependencias);
  await exigirPuedeGestionar(administracion, objetivo, dependencias);
  if (objetivo.rol === 'dueno') throw new ErrorDominio('no_se_anula_dueno', 'El dueño no se da de baja');
  const rastro = armarRastro(entrada, dependencias, {
    accion: 'anular_usuario',
    entidad: 'usuario',
    entidadId: objetivo.id,
    operacion: 'actualizar',
    valorAnterior: { nombre: objetivo.nombre, rol: objetivo.rol },
    motivo,
  });
  await dependencias.repositorio.guardarAnulacion(
    { negocioId: objetivo.negocioId, usuarioId: objetivo.id, anuladoEn: rastro.bitacora.creadoEn, anuladoPor: entrada.actorId, motivo },
    rastro,
  );
}
