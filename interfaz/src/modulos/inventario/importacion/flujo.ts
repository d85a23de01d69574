// Lo que la pantalla junta para revisar: el catálogo, las categorías y las
// unidades vigentes, y la revisión de un archivo ya leído sobre ellos.
import { listarCatalogo, type ArticuloCatalogo } from '../catalogo';
import { listarCategoriasParaElegir, listarUnidadesParaElegir, type AdaptadorCatalogo } from '../repositorio';
import type { CategoriaParaElegir, UnidadParaElegir } from '../tipos';
import type { ErrorFila } from './campos';
import type { Renglones } from './lectura';
import { juntarErrores, leerFilasImportacion, revisarImportacion, type Columnas, type LecturaFilas, type RevisionImportacion } from './reglas';

export interface DatosRevision {
  catalogo: ArticuloCatalogo[];
  categorias: CategoriaParaElegir[];
  unidades: UnidadParaElegir[];
}

export async function leerDatosRevision(adaptador: AdaptadorCatalogo, negocioId: string): Promise<DatosRevision> {
  const [catalogo, categorias, unidades] = await Promise.all([
    listarCatalogo(adaptador, negocioId),
    listarCategoriasParaElegir(adaptador, negocioId),
    listarUnidadesParaElegir(adaptador, negocioId),
  ]);
  return { catalogo, categorias, unidades };
}

export interface ArchivoRevisado {
  lectura: LecturaFilas;
  revision: RevisionImportacion;
  /** Los de la lectura y los de la revisión, por renglón. */
  errores: ErrorFila[];
}

export function revisarArchivo(
  filas: Renglones,
  encabezado: { encabezado: number; columnas: Columnas },
  datos: DatosRevision,
  ivaPorDefecto: boolean,
): ArchivoRevisado {
  const lectura = leerFilasImportacion(filas, encabezado, datos.unidades, ivaPorDefecto);
  const revision = revisarImportacion(lectura.filas, datos.catalogo);
  return { lectura, revision, errores: juntarErrores(lectura.errores, revision.errores) };
}
