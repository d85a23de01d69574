// Los productos que busca la barra superior: solo lo que muestra cada renglón.
import { z } from 'zod';
import { leerFilas, entero, enteroONulo, texto, textoONulo } from '../../plataforma/filas';
import type { AdaptadorBase } from '../../plataforma/baseDatos';
import type { FuenteProducto } from './buscar';

const SQL_PRODUCTOS =
  'WITH ex AS (SELECT articulo_id, sum(cantidad_milesimas) AS e FROM movimiento_inventario WHERE negocio_id = ?1 GROUP BY articulo_id) ' +
  'SELECT a.id, a.nombre, a.codigo, a.precio_centavos, coalesce(ex.e, 0) AS existencia, u.abreviatura FROM articulo a ' +
  'LEFT JOIN ex ON ex.articulo_id = a.id LEFT JOIN unidad u ON u.id = a.unidad_id AND u.negocio_id = a.negocio_id ' +
  'WHERE a.negocio_id = ?1 AND a.anulado_en IS NULL ORDER BY a.nombre COLLATE NOCASE, a.id';

export async function leerProductosBusqueda(adaptador: Pick<AdaptadorBase, 'consultar'>, negocioId: string): Promise<FuenteProducto[]> {
  const filas = await leerFilas(
    adaptador,
    z.object({ id: texto, nombre: texto, codigo: textoONulo, precio_centavos: enteroONulo, existencia: entero, abreviatura: textoONulo }),
    SQL_PRODUCTOS,
    [negocioId],
  );
  return filas.map((f) => ({
    id: f.id,
    nombre: f.nombre,
    codigo: f.codigo,
    precioCentavos: f.precio_centavos,
    existenciaMilesimas: f.existencia,
    unidadAbreviatura: f.abreviatura,
  }));
}
