// Operaciones de la caja: abrir, meter y sacar efectivo, arquear, cortar, abrir
// el cajón sin venta y las dos reglas del perfil de caja. Cada una revisa el
// permiso, valida, arma sus registros y escribe un solo lote con su rastro.
import {
  armarRastro,
  ErrorDominio,
  esEnteroSeguro,
  exigirPermiso,
  mensajeDeError,
  type ContextoAccion,
  type DocumentoCambiado,
} from '../../nucleo';
import { abrirCajon, textosFalloCajon } from '../impresion';
import { dependenciasAperturaCajon } from './dependencias';
import type {
  DependenciasAperturaCajon,
  DependenciasCaja,
  DependenciasPerfilCaja,
  DependenciasVentaSinExistencias,
} from './dependencias';
import { describirReglaCorte } from './reglaCorte';
import type { AdaptadorCaja } from './repositorio';
import type {
  Arqueo,
  MotivoAperturaCajon,
  MovimientoEfectivo,
  MovimientoGuardado,
  ReglaCorte,
  ResultadoCorte,
  SesionCaja,
} from './tipos';

export const CLAVE_APERTURA = 'caja.apertura';
export const CLAVE_ENTRADAS_SALIDAS = 'caja.entradas-salidas';
export const CLAVE_ARQUEO = 'caja.arqueo';
export const CLAVE_CORTE = 'caja.corte';
export const CLAVE_ABRIR_CAJON = 'accion.abrir_cajon';
export const CLAVE_PERFIL_CAJA = 'configuracion.perfil-caja';

/** Un importe de caja: entero seguro de 0 o más. */
function exigirMonto(valor: unknown): number {
  if (!esEnteroSeguro(valor) || valor < 0) throw new ErrorDominio('monto_invalido', `Monto inválido: ${String(valor)}`);
  return valor;
}

function creado(entidad: string, entidadId: string): DocumentoCambiado {
  return { entidad, entidadId, operacion: 'crear' };
}

export async function exigirSesionAbierta(negocioId: string, dependencias: Pick<DependenciasCaja, 'repositorio'>): Promise<SesionCaja> {
  const sesion = await dependencias.repositorio.leerSesionAbierta(negocioId);
  if (!sesion) throw new ErrorDominio('caja_cerrada', 'La caja está cerrada');
  return sesion;
}

export async function calcularArqueo(
  negocioId: string,
  contadoCentavos: number,
  dependencias: Pick<DependenciasCaja, 'repositorio'>,
): Promise<Arqueo> {
  const contado = exigirMonto(contadoCentavos);
  const sesion = await exigirSesionAbierta(negocioId, dependencias);
  const esperado = await dependencias.repositorio.leerEfectivoEsperado(negocioId, sesion.id);
  return { sesionId: sesion.id, esperadoCentavos: esperado, contadoCentavos: contado, diferenciaCentavos: contado - esperado };
}

/**
 * Lo que pasa entre lo que dejó el último corte y el dinero guardado al abrir:
 * positivo regresa al guardado lo que sobró del fondo; negativo toma del
 * guardado lo que le falta al fondo, nunca más que su saldo.
 */
export async function calcularTraspasoApertura(
  negocioId: string,
  fondoCentavos: number,
  dependencias: Pick<DependenciasCaja, 'repositorio'>,
): Promise<number> {
  const ultimo = await dependencias.repositorio.leerUltimoCorte(negocioId);
  // Sin corte, o un corte que no decidió qué dejar: el guardado no se toca.
  if (!ultimo || ultimo.dejadoCentavos === null) return 0;
  const resto = ultimo.dejadoCentavos - fondoCentavos;
  if (resto >= 0) return resto;
  const saldo = await dependencias.repositorio.leerSaldoGuardado(negocioId);
  const tomado = Math.min(-resto, Math.max(saldo, 0));
  return tomado === 0 ? 0 : -tomado;
}

// ---------------------------------------------------------------- apertura

export interface EntradaAbrirCaja extends ContextoAccion {
  fondoInicialCentavos: number;
}

export async function abrirCaja(
  entrada: EntradaAbrirCaja,
  dependencias: DependenciasCaja,
): Promise<{ sesionId: string; guardadoCentavos: number }> {
  await exigirPermiso(entrada, dependencias.usuarios, CLAVE_APERTURA);
  const fondo = exigirMonto(entrada.fondoInicialCentavos);
  if (await dependencias.repositorio.leerSesionAbierta(entrada.negocioId))
    throw new ErrorDominio('caja_ya_abierta', 'La caja ya está abierta');

  const ahora = dependencias.reloj();
  const sesion: SesionCaja = {
    id: dependencias.generarId(),
    negocioId: entrada.negocioId,
    dispositivoId: entrada.dispositivoId,
    abiertaPor: entrada.actorId,
    abiertaEn: ahora,
    cerradaPor: null,
    cerradaEn: null,
    efectivoContadoCentavos: null,
    dejadoCentavos: null,
  };
  const efectivo: MovimientoEfectivo | null =
    fondo > 0
      ? {
          id: dependencias.generarId(),
          negocioId: entrada.negocioId,
          sesionCajaId: sesion.id,
          usuarioId: entrada.actorId,
          montoCentavos: fondo,
          tipo: 'apertura',
          motivo: null,
          creadoEn: ahora,
        }
      : null;
  const traspaso = await calcularTraspasoApertura(entrada.negocioId, fondo, dependencias);
  const guardado: MovimientoGuardado | null =
    traspaso !== 0
      ? {
          id: dependencias.generarId(),
          negocioId: entrada.negocioId,
          usuarioId: entrada.actorId,
          montoCentavos: traspaso,
          tipo: 'apertura',
          sesionCajaId: sesion.id,
          motivo: null,
          creadoEn: ahora,
        }
      : null;

  const rastro = armarRastro(entrada, dependencias, {
    accion: 'abrir_caja',
    entidad: 'sesion_caja',
    entidadId: sesion.id,
    operacion: 'crear',
    valorNuevo: guardado ? { fondoInicialCentavos: fondo, guardadoCentavos: traspaso } : { fondoInicialCentavos: fondo },
    otrosCambios: [
      ...(efectivo ? [creado('movimiento_efectivo', efectivo.id)] : []),
      ...(guardado ? [creado('movimiento_guardado', guardado.id)] : []),
    ],
  });
  await dependencias.repositorio.guardarApertura(sesion, efectivo, guardado, rastro);
  return { sesionId: sesion.id, guardadoCentavos: traspaso };
}

// ------------------------------------------------- entradas y salidas

export interface EntradaMovimientoEfectivo extends ContextoAccion {
  tipo: 'entrada' | 'salida';
  montoCentavos: number;
  motivo: string;
}

export async function registrarMovimientoEfectivo(entrada: EntradaMovimientoEfectivo, dependencias: DependenciasCaja): Promise<void> {
  await exigirPermiso(entrada, dependencias.usuarios, CLAVE_ENTRADAS_SALIDAS);
  if (entrada.tipo !== 'entrada' && entrada.tipo !== 'salida') throw new Error(`Tipo de movimiento no válido: ${String(entrada.tipo)}`);
  const monto = exigirMonto(entrada.montoCentavos);
  if (monto === 0) throw new ErrorDominio('monto_invalido', 'Monto en cero');
  const motivo = typeof entrada.motivo === 'string' ? entrada.motivo.trim() : '';
  if (motivo === '') throw new ErrorDominio('motivo_requerido', 'Falta el motivo del movimiento');
  const sesion = await exigirSesionAbierta(entrada.negocioId, dependencias);
  if (entrada.tipo === 'salida' && monto > (await dependencias.repositorio.leerEfectivoEsperado(entrada.negocioId, sesion.id)))
    throw new ErrorDominio('efectivo_insuficiente', 'No hay tanto efectivo en la caja');

  const movimiento: MovimientoEfectivo = {
    id: dependencias.generarId(),
    negocioId: entrada.negocioId,
    sesionCajaId: sesion.id,
    usuarioId: entrada.actorId,
    montoCentavos: entrada.tipo === 'entrada' ? monto : -monto,
    tipo: entrada.tipo,
    motivo,
    creadoEn: dependencias.reloj(),
  };
  const rastro = armarRastro(entrada, dependencias, {
    accion: entrada.tipo === 'entrada' ? 'entrada_efectivo' : 'salida_efectivo',
    entidad: 'sesion_caja',
    entidadId: sesion.id,
    valorNuevo: { montoCentavos: movimiento.montoCentavos },
    motivo,
    otrosCambios: [creado('movimiento_efectivo', movimiento.id)],
  });
  await dependencias.repositorio.guardarMovimiento(movimiento, rastro);
}

// ---------------------------------------------------------- arqueo y corte

export async function registrarArqueo(entrada: ContextoAccion & { contadoCentavos: number }, dependencias: DependenciasCaja): Promise<Arqueo> {
  await exigirPermiso(entrada, dependencias.usuarios, CLAVE_ARQUEO);
  const arqueo = await calcularArqueo(entrada.negocioId, entrada.contadoCentavos, dependencias);
  const rastro = armarRastro(entrada, dependencias, {
    accion: 'arqueo_caja',
    entidad: 'sesion_caja',
    entidadId: arqueo.sesionId,
    valorNuevo: {
      esperadoCentavos: arqueo.esperadoCentavos,
      contadoCentavos: arqueo.contadoCentavos,
      diferenciaCentavos: arqueo.diferenciaCentavos,
    },
  });
  await dependencias.repositorio.guardarArqueo(rastro);
  return arqueo;
}

export interface EntradaCorte extends ContextoAccion {
  contadoCentavos: number;
  /** Lo que se deja en el cajón; sin él no se decide y el guardado no se toca. */
  dejaCentavos?: number | null;
  nota?: string;
}

/** Se permite siempre, diga lo que diga la regla de corte. */
export async function hacerCorte(entrada: EntradaCorte, dependencias: DependenciasCaja): Promise<ResultadoCorte> {
  await exigirPermiso(entrada, dependencias.usuarios, CLAVE_CORTE);
  const arqueo = await calcularArqueo(entrada.negocioId, entrada.contadoCentavos, dependencias);
  const deja = entrada.dejaCentavos ?? null;
  if (deja !== null && (!esEnteroSeguro(deja) || deja < 0 || deja > arqueo.contadoCentavos))
    throw new ErrorDominio('deja_invalido', `No se puede dejar ${String(deja)}`);
  const guardadoCentavos = deja === null ? 0 : arqueo.contadoCentavos - deja;

  const ahora = dependencias.reloj();
  const guardado: MovimientoGuardado | null =
    guardadoCentavos > 0
      ? {
          id: dependencias.generarId(),
          negocioId: entrada.negocioId,
          usuarioId: entrada.actorId,
          montoCentavos: guardadoCentavos,
          tipo: 'corte',
          sesionCajaId: arqueo.sesionId,
          motivo: null,
          creadoEn: ahora,
        }
      : null;
  const nota = typeof entrada.nota === 'string' ? entrada.nota.trim() : '';
  const cifras = {
    esperadoCentavos: arqueo.esperadoCentavos,
    contadoCentavos: arqueo.contadoCentavos,
    diferenciaCentavos: arqueo.diferenciaCentavos,
  };
  const rastro = armarRastro(entrada, dependencias, {
    accion: 'corte_caja',
    entidad: 'sesion_caja',
    entidadId: arqueo.sesionId,
    operacion: 'actualizar',
    valorNuevo: deja === null ? cifras : { ...cifras, dejadoCentavos: deja, guardadoCentavos },
    motivo: nota === '' ? null : nota,
    otrosCambios: guardado ? [creado('movimiento_guardado', guardado.id)] : [],
  });
  await dependencias.repositorio.guardarCorte(
    {
      sesionId: arqueo.sesionId,
      negocioId: entrada.negocioId,
      cerradaPor: entrada.actorId,
      cerradaEn: ahora,
      efectivoContadoCentavos: arqueo.contadoCentavos,
      dejadoCentavos: deja,
    },
    guardado,
    rastro,
  );
  return { ...arqueo, dejadoCentavos: deja, guardadoCentavos };
}

// ------------------------------------------------------ cajón sin venta

const textosMotivoCajon: Readonly<Record<MotivoAperturaCajon, string>> = Object.freeze({
  sin_venta: 'Sin venta',
  prueba: 'Prueba desde Configuración',
});

export interface EntradaAperturaCajon extends ContextoAccion {
  motivo: MotivoAperturaCajon;
  sesionCajaId: string | null;
}

export async function registrarAperturaCajon(entrada: EntradaAperturaCajon, dependencias: DependenciasAperturaCajon): Promise<void> {
  await exigirPermiso(entrada, dependencias.usuarios, CLAVE_ABRIR_CAJON);
  if (!Object.hasOwn(textosMotivoCajon, entrada.motivo)) throw new Error(`Motivo de apertura no válido: ${String(entrada.motivo)}`);
  const rastro = armarRastro(entrada, dependencias, {
    accion: 'abrir_cajon',
    entidad: 'sesion_caja',
    entidadId: entrada.sesionCajaId,
    motivo: textosMotivoCajon[entrada.motivo],
  });
  await dependencias.repositorio.guardarAperturaCajon(rastro);
}

export interface ResultadoCajonAMano {
  error: boolean;
  texto: string;
}

/** Queda anotado quién abrió el cajón antes de mandar el pulso; si no se anota, no se abre. */
export async function abrirCajonAMano(
  entrada: EntradaAperturaCajon,
  dependencias: DependenciasAperturaCajon,
  adaptador: AdaptadorCaja,
): Promise<ResultadoCajonAMano> {
  try {
    await registrarAperturaCajon(entrada, dependencias);
  } catch (error) {
    return { error: true, texto: mensajeDeError(error) };
  }
  const resultado = await abrirCajon(adaptador);
  if (resultado === 'abierto') return { error: false, texto: 'Listo. Se abrió el cajón.' };
  return { error: true, texto: textosFalloCajon[resultado] };
}

/**
 * La apertura a mano que la caja presta a otras pantallas (la de impresoras):
 * con su permiso y su bitácora, sin que esas pantallas dependan de la caja.
 */
export function accionCajonAMano(
  adaptador: AdaptadorCaja,
  accion: () => Promise<ContextoAccion>,
): (motivo: MotivoAperturaCajon, sesionCajaId: string | null) => Promise<ResultadoCajonAMano> {
  return async (motivo, sesionCajaId) => {
    try {
      const entrada = { ...(await accion()), motivo, sesionCajaId };
      return await abrirCajonAMano(entrada, dependenciasAperturaCajon(adaptador), adaptador);
    } catch (error) {
      return { error: true, texto: mensajeDeError(error) };
    }
  };
}

// --------------------------------------------------------- perfil de caja

export async function cambiarVentaSinExistencias(
  entrada: ContextoAccion & { permitir: boolean },
  dependencias: DependenciasVentaSinExistencias,
): Promise<void> {
  await exigirPermiso(entrada, dependencias.usuarios, CLAVE_PERFIL_CAJA);
  if (typeof entrada.permitir !== 'boolean') throw new Error(`Valor no válido: ${String(entrada.permitir)}`);
  const antes = await dependencias.repositorio.leerVentaSinExistencias(entrada.negocioId);
  if (antes === entrada.permitir) return;
  const rastro = armarRastro(entrada, dependencias, {
    accion: 'cambiar_venta_sin_existencias',
    entidad: 'negocio',
    entidadId: entrada.negocioId,
    operacion: 'actualizar',
    valorAnterior: { venderSinExistencias: antes },
    valorNuevo: { venderSinExistencias: entrada.permitir },
  });
  await dependencias.repositorio.guardarVentaSinExistencias(entrada.negocioId, entrada.permitir, rastro);
}

function reglaValida(regla: ReglaCorte): ReglaCorte {
  if (regla.modo === 'por_turno') return { modo: 'por_turno' };
  if (regla.modo !== 'libre') throw new Error(`Modo de corte no válido: ${String((regla as { modo: unknown }).modo)}`);
  const dias: unknown = regla.diasMaximos ?? null;
  if (dias !== null && (!esEnteroSeguro(dias) || dias < 1 || dias > 30))
    throw new ErrorDominio('dias_corte_invalidos', `Días de corte inválidos: ${String(dias)}`);
  return { modo: 'libre', diasMaximos: dias };
}

export async function cambiarReglaCorte(entrada: ContextoAccion & { regla: ReglaCorte }, dependencias: DependenciasPerfilCaja): Promise<void> {
  await exigirPermiso(entrada, dependencias.usuarios, CLAVE_PERFIL_CAJA);
  const nueva = reglaValida(entrada.regla);
  const anterior = await dependencias.repositorio.leerReglaCorte(entrada.negocioId);
  const descripcionAnterior = describirReglaCorte(anterior);
  const descripcionNueva = describirReglaCorte(nueva);
  if (JSON.stringify(descripcionAnterior) === JSON.stringify(descripcionNueva)) return;
  const rastro = armarRastro(entrada, dependencias, {
    accion: 'cambiar_regla_corte',
    entidad: 'negocio',
    entidadId: entrada.negocioId,
    operacion: 'actualizar',
    valorAnterior: descripcionAnterior,
    valorNuevo: descripcionNueva,
  });
  await dependencias.repositorio.guardarReglaCorte(entrada.negocioId, nueva, rastro);
}
