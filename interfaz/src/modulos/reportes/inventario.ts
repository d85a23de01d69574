// Filas de inventario de los reportes: cada artículo vigente con su categoría,
// su existencia (la suma de sus movimientos), su costo y su precio. Lectura
// propia y mínima mientras el catálogo no ofrezca su listado.
import { z } from 'zod';
import { entero, enteroONulo, leerFilas, texto, textoONulo } from '../../plataforma/filas';
import type { AdaptadorReportes } from './lecturas';
import type { FilaInventario, FilaSinVenta, VentaDeArticulo } from './tipos';

export interface FilaInventarioArticulo extends FilaInventario {
  articuloId: string;
}

export async function leerFilasInventario(adaptador: AdaptadorReportes, negocioId: string): Promise<FilaInventarioArticulo[]> {
  const filas = await leerFilas(
    adaptador,
    z.object({
      id: texto,
      nombre: texto,
      categoria: textoONulo,
      existencia_milesimas: entero,
      costo_centavos: enteroONulo,
      precio_centavos: entero,
    }),
    'SELECT a.id, a.nombre, c.nombre AS categoria, ' +
      'COALESCE((SELECT SUM(m.cantidad_milesimas) FROM movimiento_inventario m ' +
      'WHERE m.articulo_id = a.id AND m.negocio_id = a.negocio_id), 0) AS existencia_milesimas, ' +
      'a.costo_centavos, a.precio_centavos FROM articulo a ' +
      'LEFT JOIN categoria c ON c.id = a.categoria_id AND c.negocio_id = a.negocio_id ' +
      'WHERE a.negocio_id = ? AND a.anulado_en IS NULL ORDER BY a.nombre, a.id',
    [negocioId],
  );
  return filas.map((f) => ({
    articuloId: f.id,
    nombre: f.nombre,
    categoria: f.categoria,
    existenciaMilesimas: f.existencia_milesimas,
    costoCentavos: f.costo_centavos,
    precioCentavos: f.precio_centavos,
  }));
}

/** Cada fila con lo vendido en el periodo y el día de su última venta. */
export function conVentas(
  filas: FilaInventarioArticulo[],
  ventas: Map<string, VentaDeArticulo>,
): (FilaInventarioArticulo & FilaSinVenta)[] {
  return filas.map((f) => {
    const v = ventas.get(f.articuloId);
    return { ...f, vendidoMilesimas: v?.vendidoMilesimas ?? 0, ultimaVenta: v?.ultimaVenta ?? null };
  });
}
