// Guardar lo revisado: un lote por producto por las operaciones del catálogo,
// con su permiso, su validación y su bitácora. Se puede detener entre uno y
// otro; lo guardado se queda, y al repetir el archivo ya sale como existente.
import { ErrorDominio, exigirPermiso, puedeEscribir, puedeHacer, type ContextoAccion } from '../../../nucleo';
import { buscarArticuloVigente, CLAVE_PRODUCTOS, crearArticulo, editarArticulo } from '../articulos';
import { CLAVE_CATEGORIAS, crearCategoria } from '../categorias';
import type { DependenciasCatalogo } from '../dependencias';
import { normalizarNombreProducto, type ErrorFila } from './campos';
import type { FilaImportada, RevisionImportacion } from './reglas';

export interface ResultadoImportacion {
  creados: number;
  actualizados: number;
  errores: ErrorFila[];
  detenida: boolean;
}

export interface AvanceImportacion {
  alAvanzar: (hechos: number) => void;
  /** Se pregunta antes de cada producto; false detiene la importación. */
  seguir: () => boolean;
}

export interface EntradaImportacion extends ContextoAccion {
  revision: RevisionImportacion;
  actualizarExistentes: boolean;
  /** Las categorías vigentes. */
  categorias: readonly { id: string; nombre: string }[];
}

export async function importarProductos(entrada: EntradaImportacion, d: DependenciasCatalogo, avance: AvanceImportacion): Promise<ResultadoImportacion> {
  const permisos = await exigirPermiso(entrada, d.usuarios, CLAVE_PRODUCTOS);
  const creaCategorias = puedeEscribir(permisos, CLAVE_CATEGORIAS);
  const cambiaPrecios = puedeHacer(permisos, 'cambiar_precios');
  const accion: ContextoAccion = { negocioId: entrada.negocioId, actorId: entrada.actorId, dispositivoId: entrada.dispositivoId };
  const categorias = new Map<string, string>();
  for (const c of entrada.categorias) {
    const clave = normalizarNombreProducto(c.nombre);
    if (!categorias.has(clave)) categorias.set(clave, c.id);
  }

  async function categoriaDe(nombre: string | null): Promise<string | null> {
    if (nombre === null || nombre.trim() === '') return null;
    const clave = normalizarNombreProducto(nombre);
    const hecha = categorias.get(clave);
    if (hecha !== undefined) return hecha;
    if (!creaCategorias) return null;
    const { id } = await crearCategoria({ ...accion, nombre }, d);
    categorias.set(clave, id);
    return id;
  }

  const crear = async (fila: FilaImportada) => {
    await crearArticulo(
      {
        ...accion,
        datos: {
          nombre: fila.nombre,
          codigo: fila.codigo,
          categoriaId: await categoriaDe(fila.categoria),
          unidadId: fila.unidadId,
          precioCentavos: fila.precioCentavos,
          costoCentavos: fila.costoCentavos,
          minimoMilesimas: fila.minimoMilesimas,
          llevaIva: fila.llevaIva,
          tieneCaducidad: false,
          diasAvisoCaducidad: null,
        },
        existenciaInicialMilesimas: fila.existenciaMilesimas,
      },
      d,
    );
  };

  const actualizar = async (fila: FilaImportada, articuloId: string) => {
    const guardado = await buscarArticuloVigente(entrada.negocioId, articuloId, d.repositorio);
    await editarArticulo(
      {
        ...accion,
        articuloId,
        datos: {
          nombre: guardado.nombre,
          codigo: guardado.codigo,
          categoriaId: guardado.categoriaId,
          unidadId: guardado.unidadId,
          precioCentavos: cambiaPrecios ? fila.precioCentavos : guardado.precioCentavos,
          costoCentavos: fila.costoCentavos ?? guardado.costoCentavos,
          minimoMilesimas: guardado.minimoMilesimas,
          llevaIva: guardado.llevaIva,
          tieneCaducidad: guardado.tieneCaducidad,
          diasAvisoCaducidad: guardado.diasAvisoCaducidad,
        },
      },
      d,
    );
  };

  type Tarea = { fila: FilaImportada; hacer: () => Promise<void>; esNuevo: boolean };
  const tareas: Tarea[] = entrada.revision.nuevos.map((fila) => ({ fila, hacer: () => crear(fila), esNuevo: true }));
  if (entrada.actualizarExistentes)
    for (const e of entrada.revision.existentes)
      if (e.cambiaCosto || (cambiaPrecios && e.cambiaPrecio)) tareas.push({ fila: e.fila, hacer: () => actualizar(e.fila, e.articuloId), esNuevo: false });

  const resultado: ResultadoImportacion = { creados: 0, actualizados: 0, errores: [], detenida: false };
  let hechos = 0;
  for (const t of tareas) {
    if (!avance.seguir()) {
      resultado.detenida = true;
      return resultado;
    }
    try {
      await t.hacer();
      if (t.esNuevo) resultado.creados++;
      else resultado.actualizados++;
    } catch (e) {
      if (!(e instanceof ErrorDominio)) throw e;
      resultado.errores.push({ renglon: t.fila.renglon, nombre: t.fila.nombre, codigo: e.codigo });
    }
    hechos++;
    avance.alAvanzar(hechos);
  }
  return resultado;
}

/** Cuántos cambiaría el archivo entre los que ya están, según los permisos del usuario. */
export function existentesQueCambian(revision: RevisionImportacion, cambiaPrecios: boolean): number {
  return revision.existentes.filter((e) => e.cambiaCosto || (cambiaPrecios && e.cambiaPrecio)).length;
}
