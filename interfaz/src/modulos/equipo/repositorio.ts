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

/** La consulta de una clave, para correrla en otra base (la de una copia). */
export function consultaAjusteDispositivo(clave: string): Sentencia {
  return { sql: SQL_LEER, parametros: [clave] };
}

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

/** Los valores de varias claves a la vez; las que no están no aparecen. */
export async function leerAjustesDispositivo(adaptador: Pick<AdaptadorBase, 'consultar'>, claves: readonly string[]): Promise<Map<string, string>> {
  if (claves.length === 0) return new Map();
  const filas = await adaptador.consultar(`SELECT clave, valor FROM ajuste_dispositivo WHERE clave IN (${claves.map(() => '?').join(', ')})`, [
    ...claves,
  ]);
  const mapa = new Map<string, string>();
  for (const f of filas) if (typeof f.clave === 'string' && typeof f.valor === 'string') mapa.set(f.clave, f.valor);
  return mapa;
}

/** Borra las claves dadas. */
export function sentenciaBorrarAjustesDispositivo(claves: readonly string[]): Sentencia {
  return { sql: `DELETE FROM ajuste_dispositivo WHERE clave IN (${claves.map(() => '?').join(', ')})`, parametros: [...claves] };
}

// ------------------------------------------------- negocio de este equipo

/** El negocio al que quedó atada esta computadora. */
export const CLAVE_NEGOCIO_ID = 'negocio_id';
/** Al arrancar hay que bajar de la nube lo que este negocio ya había subido. */
export const CLAVE_PONERSE_AL_DIA = 'ponerse_al_dia';

const SQL_NEGOCIO_DEL_EQUIPO =
  "SELECT n.id, n.nombre FROM ajuste_dispositivo a JOIN negocio n ON n.id = a.valor WHERE a.clave = 'negocio_id'";

/** El negocio al que pertenece esta computadora (la clave unida a su fila), o null. */
export async function leerNegocioDelEquipo(adaptador: Pick<AdaptadorBase, 'consultar'>): Promise<{ id: string; nombre: string } | null> {
  const [f] = await adaptador.consultar(SQL_NEGOCIO_DEL_EQUIPO, []);
  return f && typeof f.id === 'string' && typeof f.nombre === 'string' ? { id: f.id, nombre: f.nombre } : null;
}

/** Ata la computadora al negocio; una computadora ya atada no cambia de negocio. */
export function sentenciaNegocioDelEquipo(negocioId: string, ahora: string): Sentencia {
  return sentenciaAjusteDispositivoUnaVez(CLAVE_NEGOCIO_ID, negocioId, ahora);
}

export function leerPonerseAlDia(adaptador: Pick<AdaptadorBase, 'consultar'>): Promise<string | null> {
  return leerAjusteDispositivo(adaptador, CLAVE_PONERSE_AL_DIA);
}

export function sentenciaPonerseAlDia(negocioId: string, ahora: string): Sentencia {
  return sentenciaAjusteDispositivo(CLAVE_PONERSE_AL_DIA, negocioId, ahora);
}

export async function borrarPonerseAlDia(adaptador: Pick<AdaptadorBase, 'ejecutarLote'>): Promise<void> {
  await adaptador.ejecutarLote([sentenciaBorrarAjustesDispositivo([CLAVE_PONERSE_AL_DIA])]);
}
