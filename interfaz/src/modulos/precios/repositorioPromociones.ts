// Promociones sobre el adaptador de la base: el repositorio de sus casos de uso
// y los lectores de la venta y de la pantalla. Cada sentencia filtra por
// `negocio_id`; cada escritura es un lote con su rastro al final.
import { z } from 'zod';
import { rangoDelDia, sentenciasDeRastro, type Rastro, type Sentencia } from '../../nucleo';
import type { AdaptadorPrecios } from './repositorioListas';
import {
  alcancesPromocion,
  clasesPromocion,
  type ArticuloPromocion,
  type MiembroComboConDetalle,
  type ProductoPromocion,
  type Promocion,
  type PromocionConDetalle,
} from './tipos';
import { leerFilas as filas, entero, enteroONulo, texto, textoONulo } from '../../plataforma/filas';

// ------------------------------------------------------------ promociones

const filaPromocion = z.object({
  id: texto,
  negocio_id: texto,
  creado_en: texto,
  nombre: texto,
  clase: z.enum(clasesPromocion),
  alcance: z.enum(alcancesPromocion).nullable(),
  articulo_id: textoONulo,
  categoria_id: textoONulo,
  porcentaje_puntos_base: enteroONulo,
  precio_centavos: enteroONulo,
  lleva_piezas: enteroONulo,
  paga_piezas: enteroONulo,
  inicio: texto,
  fin: textoONulo,
  pausada: entero,
  anulado_en: textoONulo,
});

const COLUMNAS_PROMOCION =
  'p.id, p.negocio_id, p.creado_en, p.nombre, p.clase, p.alcance, p.articulo_id, p.categoria_id, p.porcentaje_puntos_base, ' +
  'p.precio_centavos, p.lleva_piezas, p.paga_piezas, p.inicio, p.fin, p.pausada, p.anulado_en';

function promocionDeFila(f: z.infer<typeof filaPromocion>, productos: ProductoPromocion[]): Promocion {
  return {
    id: f.id,
    negocioId: f.negocio_id,
    nombre: f.nombre,
    clase: f.clase,
    alcance: f.alcance,
    articuloId: f.articulo_id,
    categoriaId: f.categoria_id,
    porcentajePuntosBase: f.porcentaje_puntos_base,
    precioCentavos: f.precio_centavos,
    llevaPiezas: f.lleva_piezas,
    pagaPiezas: f.paga_piezas,
    inicio: f.inicio,
    fin: f.fin,
    pausada: f.pausada === 1,
    anuladoEn: f.anulado_en,
    productos,
  };
}

const filaMiembro = z.object({
  id: texto,
  promocion_id: texto,
  articulo_id: texto,
  cantidad_milesimas: entero,
  nombre: textoONulo,
});

/** Miembros de los combos, agrupados por promoción, en orden de creación. */
function agruparMiembros(lista: readonly z.infer<typeof filaMiembro>[]): Map<string, MiembroComboConDetalle[]> {
  const mapa = new Map<string, MiembroComboConDetalle[]>();
  for (const m of lista) {
    const miembros = mapa.get(m.promocion_id) ?? [];
    miembros.push({ id: m.id, articuloId: m.articulo_id, cantidadMilesimas: m.cantidad_milesimas, nombre: m.nombre });
    mapa.set(m.promocion_id, miembros);
  }
  return mapa;
}

const SQL_MIEMBROS =
  'SELECT pp.id, pp.promocion_id, pp.articulo_id, pp.cantidad_milesimas, a.nombre FROM promocion_producto pp ' +
  'LEFT JOIN articulo a ON a.id = pp.articulo_id AND a.negocio_id = pp.negocio_id WHERE pp.negocio_id = ?';
const ORDEN_MIEMBROS = ' ORDER BY pp.creado_en, pp.id';

const sinNombre = (m: MiembroComboConDetalle): ProductoPromocion => ({ id: m.id, articuloId: m.articuloId, cantidadMilesimas: m.cantidadMilesimas });

/**
 * Las promociones no anuladas del negocio en orden de creación, cada una con
 * los productos de su combo. La venta y la terminal deciden cuáles están vigentes.
 */
export async function leerPromociones(adaptador: AdaptadorPrecios, negocioId: string): Promise<Promocion[]> {
  const [lista, miembros] = await Promise.all([
    filas(
      adaptador,
      filaPromocion,
      `SELECT ${COLUMNAS_PROMOCION} FROM promocion p WHERE p.negocio_id = ? AND p.anulado_en IS NULL ORDER BY p.creado_en, p.id`,
      [negocioId],
    ),
    filas(
      adaptador,
      filaMiembro,
      SQL_MIEMBROS + ' AND EXISTS (SELECT 1 FROM promocion p WHERE p.id = pp.promocion_id AND p.negocio_id = pp.negocio_id AND p.anulado_en IS NULL)' + ORDEN_MIEMBROS,
      [negocioId],
    ),
  ]);
  const porPromocion = agruparMiembros(miembros);
  return lista.map((f) => promocionDeFila(f, (porPromocion.get(f.id) ?? []).map(sinNombre)));
}

/** Todas, anuladas también, la más nueva primero, con los nombres y precios que las describen. */
export async function leerPromocionesConDetalle(adaptador: AdaptadorPrecios, negocioId: string): Promise<PromocionConDetalle[]> {
  const [lista, miembros] = await Promise.all([
    filas(
      adaptador,
      filaPromocion.extend({ articulo_nombre: textoONulo, articulo_precio: enteroONulo, categoria_nombre: textoONulo }),
      `SELECT ${COLUMNAS_PROMOCION}, a.nombre AS articulo_nombre, a.precio_centavos AS articulo_precio, c.nombre AS categoria_nombre ` +
        'FROM promocion p LEFT JOIN articulo a ON a.id = p.articulo_id AND a.negocio_id = p.negocio_id ' +
        'LEFT JOIN categoria c ON c.id = p.categoria_id AND c.negocio_id = p.negocio_id ' +
        'WHERE p.negocio_id = ? ORDER BY p.creado_en DESC, p.id DESC',
      [negocioId],
    ),
    filas(adaptador, filaMiembro, SQL_MIEMBROS + ORDEN_MIEMBROS, [negocioId]),
  ]);
  const porPromocion = agruparMiembros(miembros);
  return lista.map((f) => ({
    ...promocionDeFila(f, []),
    creadoEn: f.creado_en,
    articuloNombre: f.articulo_nombre,
    articuloPrecioCentavos: f.articulo_precio,
    categoriaNombre: f.categoria_nombre,
    productos: porPromocion.get(f.id) ?? [],
  }));
}

/** {id: nombre} de las promociones pedidas, en una sola consulta. */
export async function leerNombresPromociones(
  adaptador: AdaptadorPrecios,
  negocioId: string,
  ids: readonly string[],
): Promise<Record<string, string>> {
  const distintos = [...new Set(ids)];
  if (distintos.length === 0) return {};
  const lista = await filas(
    adaptador,
    z.object({ id: texto, nombre: texto }),
    `SELECT id, nombre FROM promocion WHERE negocio_id = ? AND id IN (${distintos.map(() => '?').join(', ')})`,
    [negocioId, ...distintos],
  );
  return Object.fromEntries(lista.map((f) => [f.id, f.nombre]));
}

// ------------------------------------------- catálogo para la pantalla

/** Un producto vigente como lo eligen el formulario y las tarjetas de promociones. */
export interface ProductoParaPromocion extends ArticuloPromocion {
  codigo: string | null;
}

const SQL_ARTICULO_PROMOCION =
  'SELECT a.id, a.nombre, a.codigo, a.precio_centavos, a.categoria_id, coalesce(u.permite_fraccion, 1) AS permite_fraccion ' +
  'FROM articulo a LEFT JOIN unidad u ON u.id = a.unidad_id AND u.negocio_id = a.negocio_id ' +
  'WHERE a.negocio_id = ? AND a.anulado_en IS NULL';

const filaArticuloPromocion = z.object({
  id: texto,
  nombre: texto,
  codigo: textoONulo,
  precio_centavos: entero,
  categoria_id: textoONulo,
  permite_fraccion: entero,
});

function articuloDeFila(f: z.infer<typeof filaArticuloPromocion>): ProductoParaPromocion {
  return {
    id: f.id,
    nombre: f.nombre,
    codigo: f.codigo,
    precioCentavos: f.precio_centavos,
    categoriaId: f.categoria_id,
    permiteFraccion: f.permite_fraccion === 1,
  };
}

/** Los productos vigentes por nombre, con lo que una promoción necesita de ellos. */
export async function leerProductosParaPromociones(adaptador: AdaptadorPrecios, negocioId: string): Promise<ProductoParaPromocion[]> {
  const lista = await filas(adaptador, filaArticuloPromocion, `${SQL_ARTICULO_PROMOCION} ORDER BY a.nombre COLLATE NOCASE, a.id`, [negocioId]);
  return lista.map(articuloDeFila);
}

// ------------------------------------------------ ventas con promoción

export interface PeriodoDias {
  desdeDia: string;
  hastaDia: string;
}

/** Un renglón vendido con promoción. */
export interface VentaConPromocion {
  promocion: string;
  ventaId: string;
  importeCentavos: number;
  ahorroCentavos: number;
  anulada: boolean;
}

/**
 * Los renglones con promoción de las ventas hechas en el periodo (de la
 * medianoche local del primer día a la que sigue al último), canceladas
 * también y marcadas; sin la promoción guardada se llaman "Promoción".
 */
export async function leerVentasConPromocion(adaptador: AdaptadorPrecios, negocioId: string, periodo: PeriodoDias): Promise<VentaConPromocion[]> {
  const desde = rangoDelDia(periodo.desdeDia).desde;
  const hasta = rangoDelDia(periodo.hastaDia).hasta;
  const lista = await filas(
    adaptador,
    z.object({ promocion: texto, venta_id: texto, importe_centavos: entero, ahorro_centavos: entero, anulada: entero }),
    "SELECT coalesce(p.nombre, 'Promoción') AS promocion, d.venta_id, d.importe_centavos, d.ahorro_centavos, " +
      '(v.anulado_en IS NOT NULL) AS anulada FROM detalle_venta d ' +
      'JOIN venta v ON v.id = d.venta_id AND v.negocio_id = d.negocio_id ' +
      'LEFT JOIN promocion p ON p.id = d.promocion_id AND p.negocio_id = d.negocio_id ' +
      'WHERE d.negocio_id = ? AND d.promocion_id IS NOT NULL AND v.creado_en >= ? AND v.creado_en < ? ' +
      'ORDER BY v.creado_en, d.id',
    [negocioId, desde, hasta],
  );
  return lista.map((f) => ({
    promocion: f.promocion,
    ventaId: f.venta_id,
    importeCentavos: f.importe_centavos,
    ahorroCentavos: f.ahorro_centavos,
    anulada: f.anulada === 1,
  }));
}

export interface CifrasPromocion {
  tickets: number;
  vendidoCentavos: number;
  ahorroCentavos: number;
}

export interface VentasPorPromocion {
  filas: (CifrasPromocion & { promocion: string })[];
  total: CifrasPromocion;
}

const compararSinAcentos = new Intl.Collator('es-MX', { sensitivity: 'base' }).compare;

/** Por nombre de promoción, sin las ventas canceladas; los tickets son ventas distintas. */
export function ventasPorPromocion(renglones: readonly VentaConPromocion[]): VentasPorPromocion {
  const grupos = new Map<string, { ventas: Set<string>; vendidoCentavos: number; ahorroCentavos: number }>();
  const todas = new Set<string>();
  let vendido = 0;
  let ahorro = 0;
  for (const r of renglones) {
    if (r.anulada) continue;
    const g = grupos.get(r.promocion) ?? { ventas: new Set<string>(), vendidoCentavos: 0, ahorroCentavos: 0 };
    g.ventas.add(r.ventaId);
    g.vendidoCentavos += r.importeCentavos;
    g.ahorroCentavos += r.ahorroCentavos;
    grupos.set(r.promocion, g);
    todas.add(r.ventaId);
    vendido += r.importeCentavos;
    ahorro += r.ahorroCentavos;
  }
  const lista = [...grupos].map(([promocion, g]) => ({
    promocion,
    tickets: g.ventas.size,
    vendidoCentavos: g.vendidoCentavos,
    ahorroCentavos: g.ahorroCentavos,
  }));
  lista.sort((a, b) => b.vendidoCentavos - a.vendidoCentavos || compararSinAcentos(a.promocion, b.promocion));
  return { filas: lista, total: { tickets: todas.size, vendidoCentavos: vendido, ahorroCentavos: ahorro } };
}

// -------------------------------------------------------------- repositorio

export interface AnulacionPromocion {
  negocioId: string;
  id: string;
  anuladoEn: string;
  anuladoPor: string;
  motivo: string;
}

export interface RepositorioPromociones {
  buscarPromocion(negocioId: string, id: string): Promise<Promocion | null>;
  buscarArticuloPromocion(negocioId: string, id: string): Promise<ArticuloPromocion | null>;
  existeCategoria(negocioId: string, id: string): Promise<boolean>;
  guardarPromocionNueva(promocion: Promocion, rastro: Rastro): Promise<void>;
  guardarCambiosPromocion(promocion: Promocion, rastro: Rastro): Promise<void>;
  guardarAnulacionPromocion(anulacion: AnulacionPromocion, rastro: Rastro): Promise<void>;
}

/** El alta de una promoción: la promoción, los productos de su combo y el rastro. */
export function sentenciasPromocionNueva(p: Promocion, rastro: Rastro): Sentencia[] {
  const instante = rastro.bitacora.creadoEn;
  return [
    {
      sql:
        'INSERT INTO promocion (id, negocio_id, creado_en, nombre, clase, alcance, articulo_id, categoria_id, porcentaje_puntos_base, ' +
        'precio_centavos, lleva_piezas, paga_piezas, inicio, fin, pausada) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)',
      parametros: [
        p.id,
        p.negocioId,
        instante,
        p.nombre,
        p.clase,
        p.alcance,
        p.articuloId,
        p.categoriaId,
        p.porcentajePuntosBase,
        p.precioCentavos,
        p.llevaPiezas,
        p.pagaPiezas,
        p.inicio,
        p.fin,
      ],
    },
    ...p.productos.map(
      (m): Sentencia => ({
        sql: 'INSERT INTO promocion_producto (id, negocio_id, creado_en, promocion_id, articulo_id, cantidad_milesimas) VALUES (?, ?, ?, ?, ?, ?)',
        parametros: [m.id, p.negocioId, instante, p.id, m.articuloId, m.cantidadMilesimas],
      }),
    ),
    ...sentenciasDeRastro(rastro),
  ];
}

export function repositorioPromociones(adaptador: AdaptadorPrecios): RepositorioPromociones {
  const lote = (sentencias: Sentencia[], rastro: Rastro) => adaptador.ejecutarLote([...sentencias, ...sentenciasDeRastro(rastro)]);
  return {
    async buscarPromocion(negocioId, id) {
      const [[f], miembros] = await Promise.all([
        filas(adaptador, filaPromocion, `SELECT ${COLUMNAS_PROMOCION} FROM promocion p WHERE p.negocio_id = ? AND p.id = ?`, [negocioId, id]),
        filas(adaptador, filaMiembro, SQL_MIEMBROS + ' AND pp.promocion_id = ?' + ORDEN_MIEMBROS, [negocioId, id]),
      ]);
      if (!f) return null;
      return promocionDeFila(
        f,
        miembros.map((m) => ({ id: m.id, articuloId: m.articulo_id, cantidadMilesimas: m.cantidad_milesimas })),
      );
    },

    async buscarArticuloPromocion(negocioId, id) {
      const [f] = await filas(adaptador, filaArticuloPromocion, `${SQL_ARTICULO_PROMOCION} AND a.id = ?`, [negocioId, id]);
      if (!f) return null;
      const { codigo: _codigo, ...articulo } = articuloDeFila(f);
      return articulo;
    },

    async existeCategoria(negocioId, id) {
      const [f] = await filas(
        adaptador,
        z.object({ hay: entero }),
        'SELECT EXISTS (SELECT 1 FROM categoria WHERE negocio_id = ? AND id = ? AND anulado_en IS NULL) AS hay',
        [negocioId, id],
      );
      return f?.hay === 1;
    },

    guardarPromocionNueva: (p, rastro) => adaptador.ejecutarLote(sentenciasPromocionNueva(p, rastro)),

    guardarCambiosPromocion: (p, rastro) =>
      lote(
        [
          {
            sql:
              'UPDATE promocion SET nombre = ?, porcentaje_puntos_base = ?, precio_centavos = ?, lleva_piezas = ?, paga_piezas = ?, ' +
              'inicio = ?, fin = ?, pausada = ?, version = version + 1 WHERE negocio_id = ? AND id = ? AND anulado_en IS NULL',
            parametros: [
              p.nombre,
              p.porcentajePuntosBase,
              p.precioCentavos,
              p.llevaPiezas,
              p.pagaPiezas,
              p.inicio,
              p.fin,
              p.pausada ? 1 : 0,
              p.negocioId,
              p.id,
            ],
          },
        ],
        rastro,
      ),

    guardarAnulacionPromocion: (a, rastro) =>
      lote(
        [
          {
            sql:
              'UPDATE promocion SET anulado_en = ?, anulado_por = ?, motivo_anulacion = ?, version = version + 1 ' +
              'WHERE negocio_id = ? AND id = ? AND anulado_en IS NULL',
            parametros: [a.anuladoEn, a.anuladoPor, a.motivo, a.negocioId, a.id],
          },
        ],
        rastro,
      ),
  };
}
