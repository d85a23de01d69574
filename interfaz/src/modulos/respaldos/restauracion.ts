// Revisar una copia preparada y restaurarla con la bitácora de su propia restauración.
import {
  armarRastro,
  errorSinPermiso,
  sentenciasDeRastro,
  type ContextoAccion,
  type GeneradorId,
  type Rastro,
  type Reloj,
  type Sentencia,
} from '../../nucleo';
import type { Usuario } from '../usuarios';
import { sentenciaAjusteDispositivo, sentenciaPonerseAlDia } from '../equipo';
import { CLAVE_ULTIMA_COPIA_USB, leerNegocioCopia, leerVentasCopia } from './repositorio';
import type { ComandosCopias } from './comandos';
import { clasificarCopia } from './politica';
import type { InspeccionCopia, OrigenCopia, Preparacion, RevisionCopia } from './tipos';

function danada(preparacion: Preparacion): InspeccionCopia {
  return { valida: false, version: preparacion.version, negocioId: null, ultimaVenta: null, ventas: 0 };
}

/** Lo que trae dentro la copia preparada; si no se puede leer, cuenta como dañada. */
export async function inspeccionarCopia(comandos: ComandosCopias, preparacion: Preparacion): Promise<InspeccionCopia> {
  if (!preparacion.valida) return danada(preparacion);
  try {
    const negocioId = await leerNegocioCopia(comandos);
    if (negocioId === null) return { valida: true, version: preparacion.version, negocioId: null, ultimaVenta: null, ventas: 0 };
    const { ventas, ultimaVenta } = await leerVentasCopia(comandos, negocioId);
    return { valida: true, version: preparacion.version, negocioId, ultimaVenta, ventas };
  } catch (error) {
    console.warn('No se pudo leer la copia', error);
    return danada(preparacion);
  }
}

export interface CopiaRevisada {
  revision: RevisionCopia;
  datos: InspeccionCopia;
}

export async function revisarCopia(entrada: {
  comandos: ComandosCopias;
  origen: OrigenCopia;
  negocioId: string;
  versionApp: number;
}): Promise<CopiaRevisada> {
  const preparacion = await entrada.comandos.prepararCopia(entrada.origen);
  const datos = await inspeccionarCopia(entrada.comandos, preparacion);
  return { revision: clasificarCopia(datos, entrada), datos };
}

export interface DependenciasRestauracion {
  usuarios: { buscarUsuario(negocioId: string, usuarioId: string): Promise<Pick<Usuario, 'rol' | 'anuladoEn'> | null> };
  generarId: GeneradorId;
  reloj: Reloj;
}

/** Solo el dueño vigente restaura; la bitácora va a nombre del negocio y no encola otro documento. */
export async function auditarRestauracion(
  entrada: ContextoAccion & { copia: { hechaEn: string; ultimoFolio: number | null } },
  dependencias: DependenciasRestauracion,
): Promise<Rastro> {
  const actor = await dependencias.usuarios.buscarUsuario(entrada.negocioId, entrada.actorId);
  if (!actor || actor.anuladoEn != null || actor.rol !== 'dueno') throw errorSinPermiso();
  return armarRastro(entrada, dependencias, {
    accion: 'restaurar_copia',
    entidad: 'negocio',
    entidadId: entrada.negocioId,
    operacion: null,
    valorNuevo: {
      copiaDel: entrada.copia.hechaEn,
      ultimoFolio: entrada.copia.ultimoFolio === null ? 'sin ventas' : entrada.copia.ultimoFolio,
    },
  });
}

/** Lo que corre sobre la base ya restaurada: su bitácora, el aviso de ponerse al día y la última USB. */
export function sentenciasRestauracion(rastro: Rastro, ultimaCopiaUsb: number | null): Sentencia[] {
  const instante = rastro.bitacora.creadoEn;
  const sentencias = [...sentenciasDeRastro(rastro), sentenciaPonerseAlDia(rastro.bitacora.negocioId, instante)];
  if (ultimaCopiaUsb !== null) sentencias.push(sentenciaAjusteDispositivo(CLAVE_ULTIMA_COPIA_USB, String(ultimaCopiaUsb), instante));
  return sentencias;
}

export async function restaurarCopiaPreparada(
  entrada: ContextoAccion & {
    comandos: ComandosCopias;
    preparada: CopiaRevisada;
    /** Hora de la copia cuando se sabe (las de este equipo). */
    hechaEn?: string | null;
    ultimaCopiaUsb: number | null;
  },
  dependencias: DependenciasRestauracion,
): Promise<void> {
  const { revision, datos } = entrada.preparada;
  if (revision.tipo !== 'lista') throw new Error(`La copia no se puede restaurar: ${revision.tipo}`);
  const hechaEn = entrada.hechaEn ?? datos.ultimaVenta?.creadaEn ?? 'desconocida';
  const contexto: ContextoAccion = {
    negocioId: entrada.negocioId,
    actorId: entrada.actorId,
    dispositivoId: entrada.dispositivoId,
  };
  const rastro = await auditarRestauracion(
    { ...contexto, copia: { hechaEn, ultimoFolio: datos.ultimaVenta?.folio ?? null } },
    dependencias,
  );
  await entrada.comandos.restaurarCopia(sentenciasRestauracion(rastro, entrada.ultimaCopiaUsb));
}
