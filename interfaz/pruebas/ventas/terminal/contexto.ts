// El contexto completo de una pantalla sobre el host de prueba: la base real,
// el usuario con sus permisos leídos de ella y los demás servicios inertes
// (la terminal no toca la nube, los respaldos ni las actualizaciones).
import type { Contexto } from '../../../src/contexto';
import { leerPermisos, listarUsuarios } from '../../../src/modulos/usuarios';
import { DISPOSITIVO, NEGOCIO, type Escenario } from '../../ayudantes/escenarios/usuarios';

function inerte<T>(nombre: string): T {
  return new Proxy(
    {},
    {
      get(_, propiedad) {
        if (propiedad === 'then') return undefined;
        throw new Error(`La prueba no esperaba usar ${nombre}.${String(propiedad)}`);
      },
    },
  ) as T;
}

export async function contextoDe(e: Escenario, usuarioId: string, cambios: Partial<Contexto> = {}): Promise<Contexto> {
  const usuarios = await listarUsuarios(e.adaptador, NEGOCIO);
  const yo = usuarios.find((u) => u.id === usuarioId);
  if (!yo) throw new Error(`No existe el usuario ${usuarioId}`);
  const permisos = await leerPermisos(e.adaptador, NEGOCIO, usuarioId);
  return {
    adaptador: e.adaptador,
    versionEsquema: e.adaptador.apertura.version,
    seRespaldo: false,
    gestor: inerte('gestor'),
    cliente: inerte('cliente'),
    negocio: { id: NEGOCIO, nombre: 'Abarrotes La Esquina' },
    usuario: { id: yo.id, negocioId: NEGOCIO, nombre: yo.nombre, rol: yo.rol, permisos },
    permisos,
    usuarios,
    roles: [],
    haySesionEquipo: false,
    correoCuenta: null,
    sincronizacion: inerte('sincronizacion'),
    respaldos: inerte('respaldos'),
    actualizaciones: inerte('actualizaciones'),
    dispositivoId: DISPOSITIVO,
    accion: { negocioId: NEGOCIO, actorId: usuarioId, dispositivoId: DISPOSITIVO },
    alCambiarUsuario: () => undefined,
    alDesconectarCuenta: async () => undefined,
    alCambiarUsuarios: async () => undefined,
    alTraerDeLaNube: async () => undefined,
    ...cambios,
  };
}
