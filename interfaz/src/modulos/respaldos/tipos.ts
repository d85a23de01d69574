// Copias de la base tal como las ve la interfaz.
import { z } from 'zod';

/** Copia local: `creadaEn` en milisegundos desde 1970. */
export const esquemaCopia = z.object({
  nombre: z.string(),
  bytes: z.number().int().nonnegative(),
  creadaEn: z.number().int(),
});
export type Copia = z.infer<typeof esquemaCopia>;

export const esquemaPreparacion = z.object({
  valida: z.boolean(),
  version: z.number().int(),
});
export type Preparacion = z.infer<typeof esquemaPreparacion>;

/** Para la limpieza, cada copia lleva su día local. */
export interface CopiaConDia extends Copia {
  dia: string;
}

export interface InspeccionCopia {
  valida: boolean;
  version: number;
  negocioId: string | null;
  ultimaVenta: { folio: number; creadaEn: string } | null;
  ventas: number;
}

export type TipoRevision = 'lista' | 'danada' | 'mas_nueva' | 'sin_negocio' | 'otro_negocio';

export interface RevisionCopia {
  tipo: TipoRevision;
}

/** De dónde sale la copia: una de la carpeta de copias o un archivo elegido. */
export type OrigenCopia = { nombre: string } | { ruta: string };

export interface EstadoRespaldos {
  copiando: boolean;
  fallo: boolean;
}

export type ResultadoCopia = { tipo: 'no_tocaba' } | { tipo: 'copiada'; copia: Copia } | { tipo: 'fallo' };
