// Preparar el negocio de esta computadora para la sesión de la nube: traerlo
// de la nube si hace falta, atar el equipo y dejar listos roles y unidades.
import { generarId as generarIdNucleo, reloj as relojNucleo, type GeneradorId, type Reloj } from '../../nucleo';
import type { AdaptadorBase } from '../../plataforma/baseDatos';
import type { ResultadoRestauracion } from '../../modulos/restauracion';
import { borrarPonerseAlDia, leerNegocioDelEquipo, leerPonerseAlDia } from '../../modulos/equipo';
import {
  crearRolesBase,
  listarRoles,
  listarUsuarios,
  nivelesCajero,
  nivelesSupervisor,
  vincularEquipoANegocio,
} from '../../modulos/usuarios';
import { crearUnidadesBase } from '../../modulos/inventario';
import type { EstadoEquipo } from './fases';

type Adaptador = Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>;

/** Lo que la preparación necesita de la sesión activa. */
export interface SesionParaEquipo {
  negocio: { id: string; nombre: string };
  usuario: { id: string; nombre: string; rol: string };
}

export interface DependenciasPreparacion {
  adaptador: Adaptador;
  /** La restauración desde la nube para la sesión, informando su avance. */
  restaurar: (sesion: SesionParaEquipo, alAvanzar: (porcentaje: number) => void) => Promise<ResultadoRestauracion>;
  generarId?: GeneradorId;
  reloj?: Reloj;
  registrar?: (mensaje: string, detalle?: unknown) => void;
}

export interface ResultadoPreparacion {
  estado: EstadoEquipo;
  /** Se trajeron de la nube los datos de un negocio que aquí no había. */
  recienRestaurado: boolean;
}

const vacio = (): EstadoEquipo => ({ tipo: 'listo', negocio: null, usuarios: [], roles: [], preparadoPara: null });

/** Paso final: roles y unidades base una vez, y la lista de usuarios y roles. */
export async function prepararLocal(
  d: DependenciasPreparacion,
  negocioSesionId: string | null,
): Promise<EstadoEquipo> {
  const generarId = d.generarId ?? generarIdNucleo;
  const reloj = d.reloj ?? relojNucleo;
  const negocio = await leerNegocioDelEquipo(d.adaptador);
  if (!negocio) return vacio();
  await crearRolesBase(d.adaptador, {
    negocioId: negocio.id,
    roles: [
      { nombre: 'Supervisor', rolAnterior: 'supervisor', niveles: nivelesSupervisor() },
      { nombre: 'Cajero', rolAnterior: 'cajero', niveles: nivelesCajero() },
    ],
    generarId,
    ahora: reloj(),
  });
  await crearUnidadesBase(d.adaptador, { negocioId: negocio.id, generarId, ahora: reloj() });
  const [usuarios, roles] = await Promise.all([listarUsuarios(d.adaptador, negocio.id), listarRoles(d.adaptador, negocio.id)]);
  return { tipo: 'listo', negocio, usuarios, roles, preparadoPara: negocioSesionId };
}

/**
 * Toda la preparación para una sesión (o ninguna). `informar` recibe los
 * estados intermedios (la restauración y su avance); el estado final vuelve.
 */
export async function prepararEquipo(
  d: DependenciasPreparacion,
  sesion: SesionParaEquipo | null,
  informar: (estado: EstadoEquipo) => void,
): Promise<ResultadoPreparacion> {
  const registrar = d.registrar ?? ((mensaje: string, detalle?: unknown) => console.error(mensaje, detalle));
  const reloj = d.reloj ?? relojNucleo;
  let recienRestaurado = false;
  try {
    if (!sesion) return { estado: await prepararLocal(d, null), recienRestaurado };
    const s = sesion;
    const [atado, ponerseAlDia] = await Promise.all([leerNegocioDelEquipo(d.adaptador), leerPonerseAlDia(d.adaptador)]);
    const alDia = ponerseAlDia === s.negocio.id;
    if (atado === null || alDia) {
      informar({ tipo: 'restaurando', porcentaje: null });
      const r = await d.restaurar(s, (porcentaje) => informar({ tipo: 'restaurando', porcentaje }));
      if (r.tipo === 'otro_negocio') return { estado: { tipo: 'otro_negocio' }, recienRestaurado };
      if (r.tipo === 'fallo') {
        registrar('Restauración:', r.motivo);
        return { estado: { tipo: 'error_restauracion', motivo: r.motivo }, recienRestaurado };
      }
      // La marca se borra siempre que coincidió, aunque además faltara el negocio.
      if (alDia) await borrarPonerseAlDia(d.adaptador);
      if (atado === null && r.tipo === 'restaurado') recienRestaurado = true;
    }
    // Solo una cuenta de rol dueño deja (o confirma) la fila del dueño.
    const esDueno = s.usuario.rol === 'dueno';
    if (esDueno) {
      const duenoLocal = (await listarUsuarios(d.adaptador, s.negocio.id)).find((u) => u.rol === 'dueno');
      if (duenoLocal && duenoLocal.id !== s.usuario.id) return { estado: { tipo: 'otro_dueno' }, recienRestaurado };
    }
    const vinculo = await vincularEquipoANegocio(d.adaptador, {
      negocio: s.negocio,
      dueno: esDueno ? { id: s.usuario.id, nombre: s.usuario.nombre } : null,
      ahora: reloj(),
      ...(d.generarId ? { generarId: d.generarId } : {}),
    });
    if (vinculo === 'otro_negocio') return { estado: { tipo: 'otro_negocio' }, recienRestaurado };
    return { estado: await prepararLocal(d, s.negocio.id), recienRestaurado };
  } catch (error) {
    registrar('No se pudieron leer los usuarios del equipo', error);
    return { estado: vacio(), recienRestaurado };
  }
}
