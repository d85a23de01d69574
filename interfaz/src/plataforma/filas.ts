// Lectura de filas del host revisadas con zod: cada repositorio declara la forma de sus filas
// y un cambio de esquema se nota al leer, no más adelante.
import { z } from 'zod';
import type { AdaptadorBase } from './baseDatos';

import type { ValorSql } from './baseDatos';


export const texto = z.string();
export const textoONulo = z.string().nullable();
export const entero = z.number().int();
export const enteroONulo = z.number().int().nullable();

export async function leerFilas<T>(
  adaptador: Pick<AdaptadorBase, 'consultar'>,
  esquema: z.ZodType<T>,
  sql: string,
  parametros: ValorSql[],
): Promise<T[]> {
  const crudas = await adaptador.consultar(sql, parametros);
  return crudas.map((f) => esquema.parse(f));
}

/** Para consultas que devuelven una sola fila `{hay: 0 | 1}`. */
export async function hayFila(adaptador: Pick<AdaptadorBase, 'consultar'>, sql: string, parametros: ValorSql[]): Promise<boolean> {
  const [f] = await leerFilas(adaptador, z.object({ hay: entero }), sql, parametros);
  return f?.hay === 1;
}
