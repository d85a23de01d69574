// Dueño único de `ajuste_dispositivo`: los ajustes propios de esta computadora.
// Nunca se suben ni se auditan; se escriben con un solo upsert por clave.
import type { AdaptadorBase, Sentencia } from '../../plataforma/baseDatos';
import { generarId as generarIdNucleo, reloj as relojNucleo, type GeneradorId, type Reloj } from '../../nucleo';

type Adaptador = Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>;

const SQL_LEER = 'SELECT valor FROM ajuste_dispositivo WHERE clave = ?';
const SQL_UNA_VEZ =
  'INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES (?, ?, ?) ON CONFLICT (clave) DO NOTHING';
const SQL_REEMPLAZA =
  'INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES (?, ?, ?) ' +
  'ON CONFLICT (clave) DO UPDATE SET valor = excluded.valor, actualizado_en = excluded.actualizado_en';

/** El valor guardado de una clave; un valor que no es texto cuenta como no puesto. */
export async function leerAjusteDispositivo(adaptador: Pick<AdaptadorBase, 'consultar'>, clave: string): Promise<string | null> {
  const [fila] = await adaptador.consultar(SQL_LEER, [clave]);
  const valor = fila?.valor;
  return typeof valor === 'string' ? valor : null;
}

/** Escribe (o reemplaza) una clave. */
export function sentenciaAjusteDispositivo(clave: string, valor: string, ahora: string): Sentencia {
  return { sql: SQL_REEMPLAZA, parametros: [clave, valor, ahora] };
}

/** Escribe una clave solo si todavía no existe. */
export function sentenciaAjusteDispositivoUnaVez(clave: string, valor: string, ahora: string): Sentencia {
  return { sql: SQL_UNA_VEZ, parametros: [clave, valor, ahora] };
}

export const CLAVE_DISPOSITIVO_ID = 'dispositivo_id';

/**
 * El id de esta computadora: la primera llamada lo fija para siempre (el
 * upsert no pisa uno que ya exista) y todas lo leen de vuelta.
 */
export async function obtenerIdDispositivo(
  adaptador: Adaptador,
  generarId: GeneradorId = generarIdNucleo,
  reloj: Reloj = relojNucleo,
): Promise<string> {
  await adaptador.ejecutarLote([sentenciaAjusteDispositivoUnaVez(CLAVE_DISPOSITIVO_ID, generarId(), reloj())]);
  const valor = await leerAjusteDispositivo(adaptador, CLAVE_DISPOSITIVO_ID);
  if (valor === null || valor === '') throw new Error('No se pudo guardar el id del equipo');
  return valor;
}
