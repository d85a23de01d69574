// La baja de un registro del catálogo o de la administración (categoría,
// unidad, producto, cliente, proveedor, lista de precios, rol…): siempre el
// mismo orden de revisión y la misma fila de bitácora; cada módulo da solo lo
// suyo (quién puede, qué registro, qué impide la baja y su lote).
import { ErrorDominio } from './errores';
import type { GeneradorId } from './ids';
import { armarRastro, type ContextoAccion, type Rastro, type ValorAuditable } from './rastro';
import type { Reloj } from './reloj';

/** Los datos de la baja que escribe el repositorio del módulo. */
export interface Anulacion {
  negocioId: string;
  id: string;
  anuladoEn: string;
  anuladoPor: string;
  motivo: string;
}

export interface BajaEntidad<T extends { id: string }> {
  /** La acción de la bitácora ("anular_cliente") y la clase del documento que se encola. */
  accion: string;
  entidad: string;
  /** La revisión de permiso de la opción; va antes que todo. */
  exigirPermiso(): Promise<unknown>;
  /** El registro vigente; si no lo hay, lanza el código de su módulo. */
  buscarVigente(): Promise<T>;
  /** Lo que impide la baja (en uso, con saldo); lanza su ErrorDominio. */
  revisar?(registro: T): Promise<void> | void;
  valorAnterior(registro: T): Readonly<Record<string, ValorAuditable>>;
  /** El lote del módulo: la anulación y su rastro, todo o nada. */
  guardar(anulacion: Anulacion, rastro: Rastro): Promise<void>;
}

/** El motivo recortado; sin motivo no hay baja. */
export function exigirMotivoBaja(motivo: unknown): string {
  const recortado = typeof motivo === 'string' ? motivo.trim() : '';
  if (recortado === '') throw new ErrorDominio('motivo_requerido', 'Falta el motivo de la baja');
  return recortado;
}

/** Permiso, motivo, registro vigente, lo que lo impide, bitácora y un solo lote, en ese orden. */
export async function anularEntidad<T extends { id: string }>(
  entrada: ContextoAccion & { motivo: string },
  dependencias: { generarId: GeneradorId; reloj: Reloj },
  baja: BajaEntidad<T>,
): Promise<void> {
  await baja.exigirPermiso();
  const motivo = exigirMotivoBaja(entrada.motivo);
  const registro = await baja.buscarVigente();
  await baja.revisar?.(registro);
  const rastro = armarRastro(entrada, dependencias, {
    accion: baja.accion,
    entidad: baja.entidad,
    entidadId: registro.id,
    operacion: 'actualizar',
    valorAnterior: baja.valorAnterior(registro),
    motivo,
  });
  await baja.guardar(
    { negocioId: entrada.negocioId, id: registro.id, anuladoEn: rastro.bitacora.creadoEn, anuladoPor: entrada.actorId, motivo },
    rastro,
  );
}
