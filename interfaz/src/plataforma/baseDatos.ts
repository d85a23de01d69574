// El único camino de la interfaz a la base de datos: cada operación es una llamada al host y
// devuelve su respuesta o su texto de error sin cambios. El SQL lo escribe cada repositorio.
import { z } from 'zod';
import { invocar } from './invocar';

/** Valor que el host enlaza a un `?`: texto, entero de 64 bits o null. Los sí/no viajan como 0 o 1. */
export type ValorSql = string | number | null;

/** Una sentencia de un lote: exactamente una sentencia SQL y sus valores por posición. */
export interface Sentencia {
  sql: string;
  parametros: ValorSql[];
}

/** Valor de una columna leída: los REAL infinitos llegan como null. */
export type ValorColumna = string | number | null;

/** Una fila: un miembro por columna, con el nombre que da la consulta. */
export type Fila = Record<string, ValorColumna>;

/**
 * Las filas de una consulta en columnas: cada columna en el orden del SELECT (también las de
 * nombre repetido), su nombre una sola vez en `columnas` y sus valores, fila por fila, en la
 * lista del mismo lugar de `valores`.
 */
export interface ValoresEnColumnas {
  columnas: string[];
  valores: ValorColumna[][];
  /**
   * Cuántas filas llevaba escritas la conexión del host al leer (la trae siempre el host; no la
   * tienen las columnas armadas a mano): dos lecturas con la misma cuenta vieron la misma base.
   */
  cambios?: number;
}

/** Lo que respondió `abrir_base`. */
export interface Apertura {
  versionAnterior: number;
  version: number;
  /** Ruta del respaldo hecho antes de migrar, o null si no hizo falta. */
  respaldo: string | null;
}

export interface AdaptadorBase {
  readonly nombre: string;
  readonly apertura: Apertura;
  /** Corre la lista como un solo lote: todo o nada. */
  ejecutarLote(sentencias: Sentencia[]): Promise<void>;
  consultar(sql: string, parametros?: ValorSql[]): Promise<Fila[]>;
  /** La misma consulta con los valores por columna: para lecturas de miles de filas. */
  consultarColumnas(sql: string, parametros?: ValorSql[]): Promise<ValoresEnColumnas>;
  cerrar(): Promise<void>;
}

/** Lo que una envoltura del adaptador pasa de largo: consultar, en filas y en columnas si la trae, y los lotes. */
export type ConsultasYLotes = Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'> & Partial<Pick<AdaptadorBase, 'consultarColumnas'>>;

/** Quién ve pasar cada llamada: recibe la promesa recién pedida, la misma que recibe quien llamó. */
export interface Observadores {
  /** Cada consulta, en filas o en columnas. */
  consultas?: (respuesta: Promise<unknown>) => void;
  lotes?: (hecho: Promise<void>) => void;
}

/**
 * El mismo adaptador con sus llamadas a la vista de `observadores`. Hereda del original: lo que no
 * se observa (nombre, apertura, cerrar) sigue igual, y `consultarColumnas` existe solo si el
 * original la trae. Toda forma de consultar se observa aquí: una envoltura que olvidara una haría
 * parecer quieta a una pantalla que lee.
 */
export function observarAdaptador<A extends ConsultasYLotes>(adaptador: A, { consultas, lotes }: Observadores): A {
  const envuelto = Object.create(adaptador) as A;
  const visto = <T>(respuesta: Promise<T>, observar: (r: Promise<T>) => void) => {
    observar(respuesta);
    return respuesta;
  };
  if (consultas) {
    envuelto.consultar = (sql, parametros) => visto(adaptador.consultar(sql, parametros), consultas);
    const { consultarColumnas } = adaptador;
    if (consultarColumnas) envuelto.consultarColumnas = (sql, parametros) => visto(consultarColumnas.call(adaptador, sql, parametros), consultas);
  }
  if (lotes) envuelto.ejecutarLote = (sentencias) => visto(adaptador.ejecutarLote(sentencias), lotes);
  return envuelto;
}

const esquemaApertura = z.object({
  versionAnterior: z.number().int(),
  version: z.number().int(),
  respaldo: z.string().nullable(),
});

const adaptador = (apertura: Apertura): AdaptadorBase => ({
  nombre: 'Base de datos local en la conexión compartida del host',
  apertura,
  async ejecutarLote(sentencias) {
    await invocar('ejecutar_lote', { sentencias });
  },
  consultar(sql, parametros = []) {
    return invocar<Fila[]>('consultar', { sql, parametros });
  },
  consultarColumnas(sql, parametros = []) {
    return invocar<ValoresEnColumnas>('consultar_columnas', { sql, parametros });
  },
  async cerrar() {
    await invocar('cerrar_base');
  },
});

/** Abre (y migra si hace falta) la base `archivo`; si el host falla, rechaza con su texto. */
export async function abrirBaseDatos(archivo: string): Promise<AdaptadorBase> {
  const respuesta = await invocar('abrir_base', { archivo });
  const apertura = esquemaApertura.safeParse(respuesta);
  if (!apertura.success) throw `Respuesta no válida de abrir_base: ${JSON.stringify(respuesta)}`;
  return adaptador(apertura.data);
}

/** Borra la base `archivo` con sus respaldos y copias. */
export async function borrarBaseDatos(archivo: string): Promise<void> {
  await invocar('borrar_base', { archivo });
}
