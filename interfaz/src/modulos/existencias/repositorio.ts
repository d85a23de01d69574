// Lecturas y escrituras de existencias sobre el adaptador de la base. La
// existencia de un producto nunca se guarda: es la suma de sus movimientos.
import { z } from 'zod';
import type { AdaptadorBase } from '../../plataforma/baseDatos';
import { sentenciasDeRastro, type Rastro, type Sentencia } from '../../nucleo';
import { repartirExistenciaEnLotes } from './lotes';
import type { ArticuloConExistencia, ArticuloExistencia, Lote, LoteConExistencia, MovimientoAjuste, MovimientoInventario } from './tipos';
import { leerFilas as filas, entero, enteroONulo, texto, textoONulo } from '../../plataforma/filas';

export type AdaptadorExistencias = Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>;

const SQL_EXISTENCIA = 'SELECT coalesce(sum(cantidad_milesimas), 0) AS n FROM movimiento_inventario WHERE negocio_id = ? AND articulo_id = ?';

export async function leerExistencia(adaptador: AdaptadorExistencias, negocioId: string, articuloId: string): Promise<number> {
  const [f] = await filas(adaptador, z.object({ n: entero }), SQL_EXISTENCIA, [negocioId, articuloId]);
  return f?.n ?? 0;
}

// La única inserción de movimientos de inventario: existencias es dueña de la
// tabla y el alta de un producto, la venta y la devolución usan esta misma.
const SQL_MOVIMIENTO =
  'INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo, usuario_id, motivo, ' +
  'venta_id, compra_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)';

/** Un movimiento de inventario de cualquier documento; el documento que lo causa va en su columna. */
export interface FilaMovimientoInventario {
  id: string;
  negocioId: string;
  creadoEn: string;
  articuloId: string;
  cantidadMilesimas: number;
  tipo: string;
  usuarioId: string | null;
  motivo: string | null;
  ventaId?: string | null;
  compraId?: string | null;
}

export function sentenciaMovimientoInventario(m: FilaMovimientoInventario): Sentencia {
  return {
    sql: SQL_MOVIMIENTO,
    parametros: [
      m.id,
      m.negocioId,
      m.creadoEn,
      m.articuloId,
      m.cantidadMilesimas,
      m.tipo,
      m.usuarioId,
      m.motivo,
      m.ventaId ?? null,
      m.compraId ?? null,
    ],
  };
}

const filaArticulo = z.object({ id: texto, nombre: texto, anulado_en: textoONulo, permite_fraccion: enteroONulo });

export interface RepositorioExistencias {
  buscarArticulo(negocioId: string, id: string): Promise<ArticuloExistencia | null>;
  leerExistencia(negocioId: string, articuloId: string): Promise<number>;
  /** Un lote: cada movimiento y al final el rastro. */
  guardarMovimientos(movimientos: readonly MovimientoInventario[], rastro: Rastro): Promise<void>;
  leerIva(negocioId: string): Promise<number>;
  guardarIva(negocioId: string, tasa: number, rastro: Rastro): Promise<void>;
}

export function repositorioExistencias(adaptador: AdaptadorExistencias): RepositorioExistencias {
  return {
    async buscarArticulo(negocioId, id) {
      const [f] = await filas(
        adaptador,
        filaArticulo,
        'SELECT a.id, a.nombre, a.anulado_en, u.permite_fraccion FROM articulo a LEFT JOIN unidad u ON u.id = a.unidad_id AND u.negocio_id = a.negocio_id ' +
          'WHERE a.negocio_id = ? AND a.id = ?',
        [negocioId, id],
      );
      if (!f) return null;
      return {
        id: f.id,
        nombre: f.nombre,
        anuladoEn: f.anulado_en,
        unidad: f.permite_fraccion === null ? null : { permiteFraccion: f.permite_fraccion === 1 },
      };
    },
    leerExistencia: (negocioId, articuloId) => leerExistencia(adaptador, negocioId, articuloId),
    guardarMovimientos: (movimientos, rastro) =>
      adaptador.ejecutarLote([...movimientos.map(sentenciaMovimientoInventario), ...sentenciasDeRastro(rastro)]),
    async leerIva(negocioId) {
      const [f] = await filas(adaptador, z.object({ iva_puntos_base: entero }), 'SELECT iva_puntos_base FROM negocio WHERE id = ?', [negocioId]);
      if (!f) throw new Error('No se encontró el negocio');
      return f.iva_puntos_base;
    },
    guardarIva: (negocioId, tasa, rastro) =>
      adaptador.ejecutarLote([
        { sql: 'UPDATE negocio SET iva_puntos_base = ?, version = version + 1 WHERE id = ?', parametros: [tasa, negocioId] },
        ...sentenciasDeRastro(rastro),
      ]),
  };
}

const filaMovimiento = z.object({
  id: texto,
  producto: texto,
  cantidad_milesimas: entero,
  tipo: texto,
  motivo: textoONulo,
  usuario: textoONulo,
  creado_en: texto,
});

/** Los movimientos más nuevos hechos a mano o al dar de alta. */
export async function leerMovimientosAjuste(adaptador: AdaptadorExistencias, negocioId: string, limite = 50): Promise<MovimientoAjuste[]> {
  const lista = await filas(
    adaptador,
    filaMovimiento,
    // El producto se une por negocio e id y sin tirar el movimiento: uno cuyo
    // producto no está (o no es de este negocio) se muestra igual.
    "SELECT m.id, COALESCE(a.nombre, 'Producto sin nombre') AS producto, m.cantidad_milesimas, m.tipo, m.motivo, u.nombre AS usuario, m.creado_en " +
      'FROM movimiento_inventario m LEFT JOIN articulo a ON a.id = m.articulo_id AND a.negocio_id = m.negocio_id ' +
      'LEFT JOIN usuario u ON u.id = m.usuario_id AND u.negocio_id = m.negocio_id ' +
      "WHERE m.negocio_id = ? AND m.tipo IN ('entrada_inicial', 'ajuste', 'merma', 'conteo') " +
      'ORDER BY m.creado_en DESC, m.id DESC LIMIT ?',
    [negocioId, limite],
  );
  return lista.map((f) => ({
    id: f.id,
    producto: f.producto,
    cantidadMilesimas: f.cantidad_milesimas,
    tipo: f.tipo,
    motivo: f.motivo,
    usuario: f.usuario,
    creadoEn: f.creado_en,
  }));
}

const filaConExistencia = z.object({
  id: texto,
  nombre: texto,
  codigo: textoONulo,
  abreviatura: textoONulo,
  permite_fraccion: enteroONulo,
  costo_centavos: enteroONulo,
  tiene_caducidad: entero,
  dias_aviso_caducidad: enteroONulo,
  existencia: entero,
});

/** Productos vigentes por nombre, con su existencia y su unidad. */
export async function listarExistencias(adaptador: AdaptadorExistencias, negocioId: string): Promise<ArticuloConExistencia[]> {
  const lista = await filas(
    adaptador,
    filaConExistencia,
    'SELECT a.id, a.nombre, a.codigo, u.abreviatura, u.permite_fraccion, a.costo_centavos, a.tiene_caducidad, a.dias_aviso_caducidad, ' +
      '(SELECT coalesce(sum(m.cantidad_milesimas), 0) FROM movimiento_inventario m WHERE m.negocio_id = a.negocio_id AND m.articulo_id = a.id) AS existencia ' +
      'FROM articulo a LEFT JOIN unidad u ON u.id = a.unidad_id AND u.negocio_id = a.negocio_id ' +
      'WHERE a.negocio_id = ? AND a.anulado_en IS NULL ORDER BY a.nombre COLLATE NOCASE, a.id',
    [negocioId],
  );
  return lista.map((f) => ({
    id: f.id,
    nombre: f.nombre,
    codigo: f.codigo,
    abreviatura: f.abreviatura,
    permiteFraccion: f.permite_fraccion === null ? true : f.permite_fraccion === 1,
    costoCentavos: f.costo_centavos,
    tieneCaducidad: f.tiene_caducidad === 1,
    diasAvisoCaducidad: f.dias_aviso_caducidad,
    existenciaMilesimas: f.existencia,
  }));
}

const filaLote = z.object({
  renglon_id: texto,
  compra_id: texto,
  articulo_id: texto,
  fecha: texto,
  creado_en: texto,
  cantidad_milesimas: entero,
  costo_unidad_centavos: entero,
  caducidad: textoONulo,
  proveedor: textoONulo,
});

/** Lotes con existencia de cada producto dado; los que no tienen ninguno no aparecen. */
export async function leerLotesPorArticulo(
  adaptador: AdaptadorExistencias,
  negocioId: string,
  articulos: readonly { id: string; existenciaMilesimas: number }[],
): Promise<Map<string, LoteConExistencia[]>> {
  const lista = await filas(
    adaptador,
    filaLote,
    'SELECT r.id AS renglon_id, r.compra_id, r.articulo_id, c.fecha, c.creado_en, r.cantidad_milesimas, r.costo_unidad_centavos, ' +
      'r.caducidad, p.nombre AS proveedor ' +
      'FROM renglon_compra r JOIN compra c ON c.id = r.compra_id AND c.negocio_id = r.negocio_id ' +
      'LEFT JOIN proveedor p ON p.id = c.proveedor_id AND p.negocio_id = c.negocio_id ' +
      'WHERE r.negocio_id = ? AND r.anulado_en IS NULL AND c.anulado_en IS NULL',
    [negocioId],
  );
  const porArticulo = new Map<string, Lote[]>();
  for (const f of lista) {
    const lote: Lote = {
      renglonId: f.renglon_id,
      compraId: f.compra_id,
      articuloId: f.articulo_id,
      fecha: f.fecha,
      creadoEn: f.creado_en,
      cantidadMilesimas: f.cantidad_milesimas,
      costoUnidadCentavos: f.costo_unidad_centavos,
      caducidad: f.caducidad,
      proveedor: f.proveedor,
    };
    const grupo = porArticulo.get(f.articulo_id);
    if (grupo) grupo.push(lote);
    else porArticulo.set(f.articulo_id, [lote]);
  }
  const resultado = new Map<string, LoteConExistencia[]>();
  for (const articulo of articulos) {
    const { lotes } = repartirExistenciaEnLotes(articulo.existenciaMilesimas, porArticulo.get(articulo.id) ?? []);
    if (lotes.length > 0) resultado.set(articulo.id, lotes);
  }
  return resultado;
}

const filaCorreccion = z.object({ tipo: texto, cantidad_milesimas: entero, costo_centavos: enteroONulo });

/** Lo que se corrigió a mano en un rango de instantes: mermas a costo actual y cuántas correcciones hubo. */
export interface CorreccionesPeriodo {
  mermas: number;
  /** Lo que costaron las mermas al costo actual del producto. */
  perdidaCentavos: number;
  mermasSinCosto: number;
  correcciones: number;
}

export async function leerCorreccionesPeriodo(
  adaptador: AdaptadorExistencias,
  negocioId: string,
  rango: { desde: string; hasta: string },
): Promise<CorreccionesPeriodo> {
  const lista = await filas(
    adaptador,
    filaCorreccion,
    // Una merma cuyo producto no está en este negocio cuenta, sin costo.
    'SELECT m.tipo, m.cantidad_milesimas, a.costo_centavos FROM movimiento_inventario m ' +
      'LEFT JOIN articulo a ON a.id = m.articulo_id AND a.negocio_id = m.negocio_id ' +
      "WHERE m.negocio_id = ? AND m.tipo IN ('ajuste', 'merma', 'conteo') AND m.creado_en >= ? AND m.creado_en < ?",
    [negocioId, rango.desde, rango.hasta],
  );
  const r: CorreccionesPeriodo = { mermas: 0, perdidaCentavos: 0, mermasSinCosto: 0, correcciones: 0 };
  for (const f of lista) {
    if (f.tipo !== 'merma') {
      r.correcciones++;
      continue;
    }
    r.mermas++;
    if (f.costo_centavos === null) r.mermasSinCosto++;
    else r.perdidaCentavos += Math.ceil((Math.abs(f.cantidad_milesimas) * f.costo_centavos) / 1000);
  }
  return r;
}
