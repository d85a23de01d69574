// Guardas de lote: una sentencia que tumba el lote entero cuando su condición
// se cumple (la sesión ya se cortó, la venta ya se canceló). Las lecturas de
// una operación corren fuera de su lote; la guarda vuelve a mirar dentro del
// lote, y si otra pantalla cambió algo entre tanto no queda nada a medias.
//
// SQLite no deja lanzar un error propio fuera de un disparador, así que la
// guarda inserta una fila imposible: una sesión de caja con `cerrada_en` y sin
// `cerrada_por`, que la regla `sesion_caja_corte` rechaza antes que cualquier
// índice. Cada guarda lleva su motivo: si el lote cae por esa regla, la
// operación lanza el ErrorDominio del motivo y el usuario ve su texto.
import { ErrorDominio, type CodigoError } from './errores';
import type { ParametroSentencia, Sentencia } from './rastro';

/** La regla que rompe toda guarda; si la migración la cambia, la prueba con el host lo dice. */
export const REGLA_GUARDA = 'sesion_caja_corte';

const SQL_FILA_IMPOSIBLE =
  'INSERT INTO sesion_caja (id, negocio_id, creado_en, dispositivo_id, abierta_por, abierta_en, cerrada_en) ' +
  "SELECT '', '', '', '', '', '', '' WHERE ";

/** Una sentencia que tumba el lote, con el motivo que verá el usuario. */
export interface GuardaLote extends Sentencia {
  readonly motivo: CodigoError;
}

/** Tumba el lote cuando `condicion` (una expresión SQL con sus `?`) es verdadera. */
export function guardaLote(motivo: CodigoError, condicion: string, parametros: readonly ParametroSentencia[] = []): GuardaLote {
  return { sql: SQL_FILA_IMPOSIBLE + `(${condicion})`, parametros: [...parametros], motivo };
}

/** Tumba el lote cuando la sentencia anterior no cambió ninguna fila (ya estaba anulado, ya se cortó). */
export function guardaSinCambio(motivo: CodigoError): GuardaLote {
  return guardaLote(motivo, 'changes() = 0');
}

function esGuarda(s: Sentencia): s is GuardaLote {
  return typeof (s as Partial<GuardaLote>).motivo === 'string';
}

function textoDe(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

// Al final de un lote de diagnóstico: una consulta que da filas no se deja
// correr en un lote, así que el host lo deshace sin guardar nada.
const CIERRE_SIN_GUARDAR: Sentencia = { sql: 'SELECT 1', parametros: [] };

type Ejecutor = (sentencias: Sentencia[]) => Promise<void>;

/**
 * Corre el lote. Si lo tumba una guarda, lanza el ErrorDominio de su motivo
 * (con el texto del host como mensaje técnico); cualquier otra falla sale tal
 * cual. Con guardas de motivos distintos, vuelve a correr el lote hasta cada
 * guarda, siempre sin guardar, para saber cuál fue.
 */
export async function ejecutarConGuardas(adaptador: { ejecutarLote: Ejecutor }, sentencias: readonly Sentencia[]): Promise<void> {
  const limpias = sentencias.map(({ sql, parametros }): Sentencia => ({ sql, parametros }));
  try {
    await adaptador.ejecutarLote(limpias);
    return;
  } catch (error) {
    const texto = textoDe(error);
    const guardas = sentencias.flatMap((s, i) => (esGuarda(s) ? [{ motivo: s.motivo, hasta: i }] : []));
    if (guardas.length === 0 || !texto.includes(REGLA_GUARDA)) throw error;
    const motivos = new Set(guardas.map((g) => g.motivo));
    if (motivos.size === 1) throw new ErrorDominio(guardas[0]!.motivo, texto);
    for (const g of guardas) {
      try {
        await adaptador.ejecutarLote([...limpias.slice(0, g.hasta + 1), CIERRE_SIN_GUARDAR]);
      } catch (diagnostico) {
        if (textoDe(diagnostico).includes(REGLA_GUARDA)) throw new ErrorDominio(g.motivo, texto);
      }
    }
    throw error;
  }
}
