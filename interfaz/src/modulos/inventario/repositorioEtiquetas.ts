// Lo que las etiquetas leen de la base además del catálogo: qué productos
// cambiaron de precio hace poco, según la bitácora.
import { z } from 'zod';
import { leerFilas, texto } from '../../plataforma/filas';
import type { AdaptadorCatalogo } from './repositorio';

// La bitácora tiene su índice por negocio y fecha: el rango de días lo recorre solo a él.
const SQL_CAMBIOS_RECIENTES =
  "SELECT DISTINCT entidad_id FROM bitacora_auditoria WHERE negocio_id = ? AND creado_en >= ? AND accion = 'cambiar_precio' " +
  "AND entidad = 'articulo' AND entidad_id IS NOT NULL ORDER BY entidad_id";

/** Los ids de los productos del negocio a los que se les cambió el precio desde ese instante. */
export async function leerCambiosDePrecioRecientes(adaptador: Pick<AdaptadorCatalogo, 'consultar'>, negocioId: string, desdeIso: string): Promise<string[]> {
  const filas = await leerFilas(adaptador, z.object({ entidad_id: texto }), SQL_CAMBIOS_RECIENTES, [negocioId, desdeIso]);
  return filas.map((f) => f.entidad_id);
}
