// Filas de bitácora escritas como las escribe cualquier operación: con
// `armarRastro` y `sentenciasDeRastro`, en un lote del host real.
import { armarRastro, sentenciasDeRastro, type CambioAuditado, type Sentencia } from '../../../src/nucleo';
import { DISPOSITIVO, NEGOCIO, type Escenario } from './usuarios';

export interface FilaEscrita extends CambioAuditado {
  actorId: string;
  /** Instante ISO en que se escribe. */
  en: string;
  negocioId?: string;
}

export function sentenciasDeFila(e: Escenario, f: FilaEscrita): Sentencia[] {
  const { actorId, en, negocioId = NEGOCIO, ...cambio } = f;
  const rastro = armarRastro({ negocioId, actorId, dispositivoId: DISPOSITIVO }, { generarId: e.deps.generarId, reloj: () => en }, cambio);
  return sentenciasDeRastro(rastro);
}

/** Escribe todas las filas en un solo lote, en el orden dado. */
export async function escribirFilas(e: Escenario, filas: readonly FilaEscrita[]): Promise<void> {
  await e.adaptador.ejecutarLote(filas.flatMap((f) => sentenciasDeFila(e, f)));
}

/** Pone la zona de la computadora mientras dura la prueba y da cómo regresarla. */
export function fijarZona(zona: string): () => void {
  const antes = process.env.TZ;
  process.env.TZ = zona;
  return () => {
    if (antes === undefined) delete process.env.TZ;
    else process.env.TZ = antes;
  };
}
