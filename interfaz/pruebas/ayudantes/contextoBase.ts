// El contexto completo que recibe una pantalla, armado sobre el host real de
// la prueba: la base abierta, las copias de verdad y el dueño en este equipo.
// Cada prueba cambia solo lo que le importa. No depende del corredor de
// pruebas: también lo usan las pruebas que corren dentro de la página.
import type { Contexto } from '../../src/contexto';
import { permisosDueno, type Permisos } from '../../src/nucleo';
import type { AdaptadorBase } from '../../src/plataforma/baseDatos';
import { accionCajonAMano } from '../../src/modulos/caja';
import { crearClienteApi } from '../../src/modulos/nube';
import { comandosCopias, crearServicioRespaldos } from '../../src/modulos/respaldos';
import { almacenSeguro, crearGestorSesion } from '../../src/modulos/sincronizacion';
import { imprimirTicketPrueba } from '../../src/modulos/ventas';
import { leerPermisos, listarUsuarios, type UsuarioSesion } from '../../src/modulos/usuarios';
import { crearServicioActualizaciones } from '../../src/shell/actualizaciones';
import { DISPOSITIVO, DUENO, NEGOCIO } from './escenarios/ids';

/** Lo que una prueba cambia; del usuario basta lo que le importe (su id, su nombre). */
export type CambiosContexto = Partial<Omit<Contexto, 'usuario'>> & { usuario?: Partial<UsuarioSesion> };

// Nadie escucha en este puerto: si algo intentara ir a la nube, fallaría sin salir de la máquina.
const NUBE_INALCANZABLE = 'http://127.0.0.1:9';

/**
 * El contexto del dueño de "Abarrotes La Esquina" en este equipo, sobre la base
 * del escenario. `accion` sale del negocio, el usuario y el equipo ya cambiados,
 * salvo que la prueba dé la suya; los permisos del usuario son los del contexto.
 */
export function contextoPrueba(base: { adaptador: AdaptadorBase }, cambios: CambiosContexto = {}): Contexto {
  const { usuario: cambiosUsuario, ...resto } = cambios;
  const negocio = resto.negocio ?? { id: NEGOCIO, nombre: 'Abarrotes La Esquina' };
  const permisos: Permisos = resto.permisos ?? cambiosUsuario?.permisos ?? permisosDueno;
  const usuario: UsuarioSesion = {
    id: DUENO,
    negocioId: negocio.id,
    nombre: 'Rosa',
    rol: permisos.esDueno ? 'dueno' : 'cajero',
    ...cambiosUsuario,
    permisos,
  };
  const dispositivoId = resto.dispositivoId ?? DISPOSITIVO;
  const accion = resto.accion ?? { negocioId: negocio.id, actorId: usuario.id, dispositivoId };
  const comandos = comandosCopias();
  const cliente = crearClienteApi({ urlBase: NUBE_INALCANZABLE });
  return {
    adaptador: base.adaptador,
    versionEsquema: base.adaptador.apertura.version,
    seRespaldo: false,
    gestor: crearGestorSesion({
      cliente,
      almacen: almacenSeguro,
      obtenerDispositivo: async () => ({ id: dispositivoId, nombre: 'Caja 1', plataforma: 'ubuntu', versionApp: '1.0.0' }),
      borrarDatosEquipo: async () => undefined,
    }),
    cliente,
    usuarios: [],
    roles: [],
    haySesionEquipo: false,
    correoCuenta: null,
    sincronizacion: {
      aviso: { tono: 'aviso', titulo: 'Sin respaldo en la nube', detalle: 'Entra con tu correo.' },
      resumen: null,
      estado: null,
      enviarAhora: null,
    },
    respaldos: { comandos, servicio: crearServicioRespaldos({ comandos }) },
    actualizaciones: crearServicioActualizaciones({ actualizador: { buscar: async () => null }, reiniciar: async () => undefined }),
    alCambiarUsuario: () => undefined,
    alDesconectarCuenta: async () => undefined,
    alCambiarUsuarios: async () => undefined,
    alTraerDeLaNube: async () => undefined,
    // Lo que el shell presta a las pantallas de otro módulo.
    abrirCajonAMano: accionCajonAMano(base.adaptador, async () => accion),
    imprimirTicketPrueba,
    ...resto,
    negocio,
    usuario,
    permisos,
    dispositivoId,
    accion,
  };
}

/** El contexto de un usuario guardado en la base, con sus permisos leídos de ella y la lista de usuarios. */
export async function contextoDeUsuario(base: { adaptador: AdaptadorBase }, usuarioId: string, cambios: CambiosContexto = {}): Promise<Contexto> {
  const negocioId = cambios.negocio?.id ?? NEGOCIO;
  const usuarios = await listarUsuarios(base.adaptador, negocioId);
  const yo = usuarios.find((u) => u.id === usuarioId);
  if (!yo) throw new Error(`No existe el usuario ${usuarioId}`);
  const permisos = await leerPermisos(base.adaptador, negocioId, usuarioId);
  return contextoPrueba(base, { usuarios, permisos, ...cambios, usuario: { id: yo.id, nombre: yo.nombre, rol: yo.rol, ...cambios.usuario } });
}
