// Filas de inventario de los reportes: cada artículo vigente con su categoría,
// su existencia (la suma de sus movimientos), su costo y su precio. Lectura
// propia y mínima mientras el catálogo no ofrezca su listado.
import { z } from 'zod';
import { entero, enteroONulo, leerFilas, texto, textoONulo } from '../../plataforma/filas';
import { diaDeInstante, rangoInstantes } from './periodo';
import type { AdaptadorReportes } from './lecturas';
import type { PeriodoReporte } from './tipos';
import type { FilaInventario, FilaSinVenta, VentaDeArticulo } from './tipos';

export interface FilaInventarioArticulo extends FilaInventario {
  articuloId: string;
}

const filaInventario = z.object({
  id: texto,
  nombre: texto,
  categoria: textoONulo,
  existencia_milesimas: entero,
  costo_centavos: enteroONulo,
  precio_centavos: entero,
});

const INVENTARIO =
  'SELECT a.id, a.nombre, c.nombre AS categoria, ' +
  'COALESCE((SELECT SUM(m.cantidad_milesimas) FROM movimiento_inventario m ' +
  'WHERE m.articulo_id = a.id AND m.negocio_id = a.negocio_id), 0) AS existencia_milesimas, ' +
  'a.costo_centavos, a.precio_centavos FROM articulo a ' +
  'LEFT JOIN categoria c ON c.id = a.categoria_id AND c.negocio_id = a.negocio_id ' +
  'WHERE a.negocio_id = ? AND a.anulado_en IS NULL';

function deFila(f: z.infer<typeof filaInventario>): FilaInventarioArticulo {
  return {
    articuloId: f.id,
    nombre: f.nombre,
    categoria: f.categoria,
    existenciaMilesimas: f.existencia_milesimas,
    costoCentavos: f.costo_centavos,
    precioCentavos: f.precio_centavos,
  };
}

export async function leerFilasInventario(adaptador: AdaptadorReportes, negocioId: string): Promise<FilaInventarioArticulo[]> {
  const filas = await leerFilas(adaptador, filaInventario, `${INVENTARIO} ORDER BY a.nombre, a.id`, [negocioId]);
  return filas.map(deFila);
}

/**
 * Como conVentas(leerFilasInventario(...), leerVentasPorArticulo(...)) con solo los artículos que
 * pueden salir en "Sin venta": con existencia y sin ningún renglón vigente en el periodo. Cada
 * artículo busca sus renglones por el índice del producto (desde el más reciente), así que ni el
 * año de ventas ni la historia se recorren enteros; la última venta, de cualquier fecha, solo se
 * busca para los que quedan.
 */
export async function leerSinVenta(
  adaptador: AdaptadorReportes,
  negocioId: string,
  periodo: PeriodoReporte,
): Promise<(FilaInventarioArticulo & FilaSinVenta)[]> {
  const r = rangoInstantes(periodo);
  const renglones =
    'FROM detalle_venta d CROSS JOIN venta v ON v.id = d.venta_id AND v.negocio_id = d.negocio_id ' +
    'WHERE d.negocio_id = x.negocio_id AND d.articulo_id = x.id AND v.anulado_en IS NULL';
  const filas = await leerFilas(
    adaptador,
    filaInventario.extend({ ultima_venta: textoONulo }),
    `WITH x AS MATERIALIZED (${INVENTARIO.replace('SELECT a.id,', 'SELECT a.id, a.negocio_id,')}) ` +
      `SELECT x.*, (SELECT MAX(v.creado_en) ${renglones}) AS ultima_venta FROM x ` +
      `WHERE x.existencia_milesimas > 0 AND (SELECT 1 ${renglones} AND v.creado_en >= ? AND v.creado_en < ? ` +
      'ORDER BY d.venta_id DESC LIMIT 1) IS NULL ORDER BY x.nombre, x.id',
    [negocioId, r.desde, r.hasta],
  );
  return filas.map((f) => ({
    ...deFila(f),
    vendidoMilesimas: 0,
    ultimaVenta: f.ultima_venta === null ? null : diaDeInstante(f.ultima_venta),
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
