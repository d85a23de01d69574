// Operaciones de roles: crear, editar y dar de baja.
import { anularEntidad, armarRastro, ErrorDominio, type ContextoAccion, type Nivel } from '../../nucleo';
import type { DependenciasUsuarios } from './dependencias';
import { exigirGestionUsuarios, exigirPuedeOtorgar, exigirRol, validarNiveles, validarNombreRol } from './guardias';
import type { FilaNivel } from './tipos';

const nombreRepetido = () => new ErrorDominio('nombre_repetido', 'Ya hay un rol con ese nombre');

export async function crearRol(
  entrada: ContextoAccion & { nombre: string; niveles: Readonly<Record<string, unknown>> },
  dependencias: DependenciasUsuarios,
): Promise<{ id: string }> {
  const administracion = await exigirGestionUsuarios(entrada, dependencias);
  const nombre = validarNombreRol(entrada.nombre);
  const niveles = validarNiveles(entrada.niveles);
  exigirPuedeOtorgar(administracion, niveles);
  if (await dependencias.repositorio.existeRolConNombre(entrada.negocioId, nombre)) throw nombreRepetido();

  const id = dependencias.generarId();
  const filas = Object.entries(niveles).map(([clave, nivel]): FilaNivel => ({ id: dependencias.generarId(), clave, nivel }));
  const rastro = armarRastro(entrada, dependencias, {
    accion: 'crear_rol',
    entidad: 'rol',
    entidadId: id,
    operacion: 'crear',
    valorNuevo: { nombre, ...niveles },
  });
  await dependencias.repositorio.guardarRolNuevo({ id, negocioId: entrada.negocioId, nombre }, filas, rastro);
  return { id };
}

export async function editarRol(
  entrada: ContextoAccion & { rolId: string; nombre: string; niveles: Readonly<Record<string, unknown>> },
  dependencias: DependenciasUsuarios,
): Promise<void> {
  const administracion = await exigirGestionUsuarios(entrada, dependencias);
  const nombre = validarNombreRol(entrada.nombre);
  const niveles = validarNiveles(entrada.niveles);
  const rol = await exigirRol(entrada.negocioId, entrada.rolId, dependencias);
  if (!administracion.permisos.esDueno && administracion.usuario.rolId === rol.id)
    throw new ErrorDominio('sin_permiso', 'No edita su propio rol');
  // Solo roles que no tienen más que él, y sin darles más de lo que tiene.
  exigirPuedeOtorgar(administracion, rol.niveles);
  exigirPuedeOtorgar(administracion, niveles);
  const cambiaNombre = nombre !== rol.nombre;
  if (cambiaNombre && (await dependencias.repositorio.existeRolConNombre(entrada.negocioId, nombre, rol.id)))
    throw nombreRepetido();

  const actual = (clave: string): Nivel => (Object.hasOwn(rol.niveles, clave) ? rol.niveles[clave]! : 'sin_acceso');
  const cambios = Object.entries(niveles).filter(([clave, nivel]) => nivel !== actual(clave));
  if (cambios.length === 0 && !cambiaNombre) return;

  const anterior: Record<string, string> = cambiaNombre ? { nombre: rol.nombre } : {};
  const nuevo: Record<string, string> = cambiaNombre ? { nombre } : {};
  for (const [clave, nivel] of cambios) {
    Object.defineProperty(anterior, clave, { value: actual(clave), enumerable: true, writable: true, configurable: true });
    Object.defineProperty(nuevo, clave, { value: nivel, enumerable: true, writable: true, configurable: true });
  }
  const filas = cambios.map(([clave, nivel]): FilaNivel => ({ id: dependencias.generarId(), clave, nivel }));
  const rastro = armarRastro(entrada, dependencias, {
    accion: 'editar_rol',
    entidad: 'rol',
    entidadId: rol.id,
    operacion: 'actualizar',
    valorAnterior: anterior,
    valorNuevo: nuevo,
  });
  await dependencias.repositorio.guardarCambiosRol({ id: rol.id, negocioId: rol.negocioId, nombre }, filas, rastro);
}

export async function anularRol(
  entrada: ContextoAccion & { rolId: string; motivo: string },
  dependencias: DependenciasUsuarios,
): Promise<void> {
  let administracion: Awaited<ReturnType<typeof exigirGestionUsuarios>> | null = null;
  await anularEntidad(entrada, dependencias, {
    accion: 'anular_rol',
    entidad: 'rol',
    exigirPermiso: async () => {
      administracion = await exigirGestionUsuarios(entrada, dependencias);
    },
    buscarVigente: () => exigirRol(entrada.negocioId, entrada.rolId, dependencias),
    revisar: async (rol) => {
      if (administracion) exigirPuedeOtorgar(administracion, rol.niveles);
      if ((await dependencias.repositorio.contarUsuariosDeRol(rol.negocioId, rol.id)) > 0)
        throw new ErrorDominio('rol_con_usuarios', 'El rol todavía tiene usuarios');
    },
    valorAnterior: (rol) => ({ nombre: rol.nombre }),
    guardar: (a, rastro) => dependencias.repositorio.guardarAnulacionRol({ ...a, rolId: a.id }, rastro),
  });
}
