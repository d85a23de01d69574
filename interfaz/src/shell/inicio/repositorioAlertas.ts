// Lo que las alertas leen de la base: solo cuentas y los pocos renglones que
// se muestran, nunca el catálogo entero (con decenas de miles de productos
// cada navegación lo recalcula).
import { z } from 'zod';
import { leerFilas, entero, enteroONulo, texto, textoONulo } from '../../plataforma/filas';
import type { AdaptadorBase } from '../../plataforma/baseDatos';

export type AdaptadorAlertas = Pick<AdaptadorBase, 'consultar'>;

export const RENGLONES_ALERTA = 5;

// Solo se materializan los productos que entran en alguna alerta (sin existencia o
// en su mínimo o debajo); la existencia de cada uno se suma leyendo solo el índice
// de sus movimientos. El mínimo nunca es negativo: sin mínimo, el tope es 0.
const EXISTENCIAS =
  'WITH p AS MATERIALIZED (SELECT id, nombre, minimo, unidad_id, existencia FROM (SELECT a.id, a.nombre, ' +
  'a.minimo_milesimas AS minimo, a.unidad_id, (SELECT coalesce(sum(m.cantidad_milesimas), 0) FROM movimiento_inventario m ' +
  'WHERE m.negocio_id = a.negocio_id AND m.articulo_id = a.id) AS existencia FROM articulo a ' +
  'WHERE a.negocio_id = ?1 AND a.anulado_en IS NULL) WHERE existencia <= coalesce(minimo, 0)) ';

const BAJO = 'existencia > 0 AND minimo IS NOT NULL AND existencia <= minimo';
const CON_UNIDAD = 'LEFT JOIN unidad u ON u.id = p.unidad_id AND u.negocio_id = ?1';

export interface ProductoAlerta {
  id: string;
  nombre: string;
  existenciaMilesimas: number;
  minimoMilesimas: number | null;
  unidadAbreviatura: string | null;
}

export interface CuentaAlerta {
  /** Cuántos productos entran en la alerta. */
  total: number;
  /** Cuántos nombres distintos (las claves de la alerta). */
  distintos: number;
}

export interface ExistenciasAlertas {
  agotados: { cuenta: CuentaAlerta; primeros: ProductoAlerta[] };
  bajos: { cuenta: CuentaAlerta; primeros: ProductoAlerta[] };
  /** Cuántos productos vigentes hay. */
  productos: number;
}

const filaProducto = z.object({
  id: texto,
  nombre: texto,
  existencia: entero,
  minimo: enteroONulo,
  abreviatura: textoONulo,
});

const aProducto = (f: z.output<typeof filaProducto>): ProductoAlerta => ({
  id: f.id,
  nombre: f.nombre,
  existenciaMilesimas: f.existencia,
  minimoMilesimas: f.minimo,
  unidadAbreviatura: f.abreviatura,
});

/** Una sola consulta: la cuenta de cada alerta y sus primeros renglones, marcados por `tipo`. */
const SQL_EXISTENCIAS =
  EXISTENCIAS +
  "SELECT 'cuenta' AS tipo, NULL AS id, NULL AS nombre, (SELECT count(*) FROM articulo WHERE negocio_id = ?1 AND anulado_en IS NULL) " +
  'AS existencia, NULL AS minimo, NULL AS abreviatura, ' +
  'coalesce(sum(existencia <= 0), 0) AS agotados, count(DISTINCT CASE WHEN existencia <= 0 THEN nombre END) AS agotados_d, ' +
  `coalesce(sum(${BAJO}), 0) AS bajos, count(DISTINCT CASE WHEN ${BAJO} THEN nombre END) AS bajos_d FROM p ` +
  "UNION ALL SELECT * FROM (SELECT 'agotado', p.id, p.nombre, p.existencia, p.minimo, u.abreviatura, 0, 0, 0, 0 FROM p " +
  `${CON_UNIDAD} WHERE existencia <= 0 ORDER BY p.nombre COLLATE NOCASE, p.id LIMIT ${RENGLONES_ALERTA}) ` +
  `UNION ALL SELECT * FROM (SELECT 'bajo', p.id, p.nombre, p.existencia, p.minimo, u.abreviatura, 0, 0, 0, 0 FROM p ${CON_UNIDAD} ` +
  `WHERE ${BAJO} ORDER BY p.existencia, p.nombre COLLATE NOCASE, p.id LIMIT ${RENGLONES_ALERTA})`;

export async function leerExistenciasAlertas(adaptador: AdaptadorAlertas, negocioId: string): Promise<ExistenciasAlertas> {
  const filas = await leerFilas(
    adaptador,
    z.object({
      tipo: z.enum(['cuenta', 'agotado', 'bajo']),
      id: textoONulo,
      nombre: textoONulo,
      existencia: entero,
      minimo: enteroONulo,
      abreviatura: textoONulo,
      agotados: entero,
      agotados_d: entero,
      bajos: entero,
      bajos_d: entero,
    }),
    SQL_EXISTENCIAS,
    [negocioId],
  );
  const c = filas.find((f) => f.tipo === 'cuenta');
  const de = (tipo: 'agotado' | 'bajo') =>
    filas
      .filter((f) => f.tipo === tipo)
      .map((f) => aProducto({ id: f.id ?? '', nombre: f.nombre ?? '', existencia: f.existencia, minimo: f.minimo, abreviatura: f.abreviatura }));
  return {
    agotados: { cuenta: { total: c?.agotados ?? 0, distintos: c?.agotados_d ?? 0 }, primeros: de('agotado') },
    bajos: { cuenta: { total: c?.bajos ?? 0, distintos: c?.bajos_d ?? 0 }, primeros: de('bajo') },
    productos: c?.existencia ?? 0,
  };
}

export interface ProductoConCaducidad extends ProductoAlerta {
  diasAviso: number | null;
}

export interface LoteAlerta {
  renglonId: string;
  compraId: string;
  articuloId: string;
  fecha: string;
  creadoEn: string;
  cantidadMilesimas: number;
  costoUnidadCentavos: number;
  caducidad: string | null;
  proveedor: string | null;
}

/** Los productos con caducidad y existencia, con todos sus lotes (para repartir la existencia). */
export async function leerCaducidadesAlertas(
  adaptador: AdaptadorAlertas,
  negocioId: string,
): Promise<{ productos: ProductoConCaducidad[]; lotes: LoteAlerta[] }> {
  const [productos, lotes] = await Promise.all([
    leerFilas(
      adaptador,
      filaProducto.extend({ dias_aviso_caducidad: enteroONulo }),
      // Pocos productos llevan caducidad: su existencia se suma por el índice de cada uno.
      'SELECT id, nombre, existencia, minimo, abreviatura, dias_aviso_caducidad FROM (SELECT a.id, a.nombre, a.minimo_milesimas AS minimo, ' +
        'u.abreviatura, a.dias_aviso_caducidad, (SELECT coalesce(sum(m.cantidad_milesimas), 0) FROM movimiento_inventario m ' +
        'WHERE m.negocio_id = a.negocio_id AND m.articulo_id = a.id) AS existencia FROM articulo a ' +
        'LEFT JOIN unidad u ON u.id = a.unidad_id AND u.negocio_id = a.negocio_id ' +
        'WHERE a.negocio_id = ? AND a.anulado_en IS NULL AND a.tiene_caducidad = 1) WHERE existencia > 0 ORDER BY nombre COLLATE NOCASE, id',
      [negocioId],
    ),
    leerFilas(
      adaptador,
      z.object({
        renglon_id: texto,
        compra_id: texto,
        articulo_id: texto,
        fecha: texto,
        creado_en: texto,
        cantidad_milesimas: entero,
        costo_unidad_centavos: entero,
        caducidad: textoONulo,
        proveedor: textoONulo,
      }),
      'SELECT r.id AS renglon_id, r.compra_id, r.articulo_id, c.fecha, c.creado_en, r.cantidad_milesimas, r.costo_unidad_centavos, ' +
        'r.caducidad, p.nombre AS proveedor FROM renglon_compra r ' +
        'JOIN articulo a ON a.id = r.articulo_id AND a.negocio_id = r.negocio_id AND a.tiene_caducidad = 1 AND a.anulado_en IS NULL ' +
        'JOIN compra c ON c.id = r.compra_id AND c.negocio_id = r.negocio_id ' +
        'LEFT JOIN proveedor p ON p.id = c.proveedor_id AND p.negocio_id = c.negocio_id ' +
        'WHERE r.negocio_id = ? AND r.anulado_en IS NULL AND c.anulado_en IS NULL',
      [negocioId],
    ),
  ]);
  return {
    productos: productos.map((f) => ({ ...aProducto(f), diasAviso: f.dias_aviso_caducidad })),
    lotes: lotes.map((f) => ({
      renglonId: f.renglon_id,
      compraId: f.compra_id,
      articuloId: f.articulo_id,
      fecha: f.fecha,
      creadoEn: f.creado_en,
      cantidadMilesimas: f.cantidad_milesimas,
      costoUnidadCentavos: f.costo_unidad_centavos,
      caducidad: f.caducidad,
      proveedor: f.proveedor,
    })),
  };
}
