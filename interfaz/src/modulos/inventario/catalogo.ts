// El catálogo tal como lo ven las pantallas: cada producto vigente con su
// categoría, su unidad, su existencia, sus empaques y sus reglas de precio.
import { z } from 'zod';
import { formatearCantidad, normalizarBusqueda } from '../../nucleo';
import { leerFilas as filas, entero, enteroONulo, texto, textoONulo } from '../../plataforma/filas';
import { leerPreciosPorArticulo, preciosDeArticulo } from './repositorio';
import type { PreciosArticulo } from './tipos';
import { articuloDeFila, filaArticulo, type AdaptadorCatalogo } from './repositorio';
import type { Articulo } from './tipos';

export interface PresentacionCatalogo {
  id: string;
  nombre: string;
  factorMilesimas: number;
  codigo: string | null;
  precioCentavos: number | null;
  costoCentavos: number | null;
  seVende: boolean;
}

export interface ArticuloCatalogo extends Articulo {
  categoriaNombre: string | null;
  unidadAbreviatura: string | null;
  /** La de su unidad; sin unidad, sí. */
  permiteFraccion: boolean;
  existenciaMilesimas: number;
  /** Vigentes, del factor más grande al más chico y luego por nombre. */
  presentaciones: PresentacionCatalogo[];
  preciosCantidad: PreciosArticulo['preciosCantidad'];
  preciosLista: PreciosArticulo['preciosLista'];
}

const SQL_PRESENTACIONES =
  'SELECT id, articulo_id, nombre, factor_milesimas, codigo, precio_centavos, costo_centavos, se_vende FROM presentacion ' +
  'WHERE negocio_id = ? AND anulado_en IS NULL ORDER BY articulo_id, factor_milesimas DESC, nombre COLLATE NOCASE, id';

/** Los empaques vigentes de cada producto del negocio, en el orden en que se muestran. */
export async function leerPresentacionesPorArticulo(
  adaptador: AdaptadorCatalogo,
  negocioId: string,
): Promise<Map<string, PresentacionCatalogo[]>> {
  const lista = await filas(
    adaptador,
    z.object({
      id: texto,
      articulo_id: texto,
      nombre: texto,
      factor_milesimas: entero,
      codigo: textoONulo,
      precio_centavos: enteroONulo,
      costo_centavos: enteroONulo,
      se_vende: entero,
    }),
    SQL_PRESENTACIONES,
    [negocioId],
  );
  const mapa = new Map<string, PresentacionCatalogo[]>();
  for (const f of lista) {
    let de = mapa.get(f.articulo_id);
    if (!de) {
      de = [];
      mapa.set(f.articulo_id, de);
    }
    de.push({
      id: f.id,
      nombre: f.nombre,
      factorMilesimas: f.factor_milesimas,
      codigo: f.codigo,
      precioCentavos: f.precio_centavos,
      costoCentavos: f.costo_centavos,
      seVende: f.se_vende === 1,
    });
  }
  return mapa;
}

const SQL_CATALOGO =
  'SELECT a.id, a.negocio_id, a.nombre, a.codigo, a.categoria_id, a.unidad_id, a.precio_centavos, a.costo_centavos, ' +
  'a.minimo_milesimas, a.lleva_iva, a.tiene_caducidad, a.dias_aviso_caducidad, a.anulado_en, ' +
  'c.nombre AS categoria_nombre, u.abreviatura AS unidad_abreviatura, u.permite_fraccion, ' +
  '(SELECT coalesce(sum(m.cantidad_milesimas), 0) FROM movimiento_inventario m WHERE m.negocio_id = a.negocio_id ' +
  'AND m.articulo_id = a.id) AS existencia ' +
  'FROM articulo a LEFT JOIN categoria c ON c.id = a.categoria_id AND c.negocio_id = a.negocio_id ' +
  'LEFT JOIN unidad u ON u.id = a.unidad_id AND u.negocio_id = a.negocio_id ' +
  'WHERE a.negocio_id = ? AND a.anulado_en IS NULL ORDER BY a.nombre COLLATE NOCASE, a.id';

const filaCatalogo = filaArticulo.extend({
  categoria_nombre: textoONulo,
  unidad_abreviatura: textoONulo,
  permite_fraccion: enteroONulo,
  existencia: entero,
});

/** Los productos vigentes del negocio por nombre, sin distinguir mayúsculas. */
export async function listarCatalogo(adaptador: AdaptadorCatalogo, negocioId: string): Promise<ArticuloCatalogo[]> {
  const [lista, presentaciones, precios] = await Promise.all([
    filas(adaptador, filaCatalogo, SQL_CATALOGO, [negocioId]),
    leerPresentacionesPorArticulo(adaptador, negocioId),
    leerPreciosPorArticulo(adaptador, negocioId),
  ]);
  return lista.map((f) => {
    const reglas = preciosDeArticulo(precios, f.id);
    return {
      ...articuloDeFila(f),
      categoriaNombre: f.categoria_nombre,
      unidadAbreviatura: f.unidad_abreviatura,
      // Sin unidad (o con una que ya no se lee) no hay por qué exigir enteros.
      permiteFraccion: f.permite_fraccion === null ? true : f.permite_fraccion === 1,
      existenciaMilesimas: f.existencia,
      presentaciones: presentaciones.get(f.id) ?? [],
      preciosCantidad: reglas.preciosCantidad,
      preciosLista: reglas.preciosLista,
    };
  });
}

// ------------------------------------------------------------ existencias

export type TonoExistencia = 'rojo' | 'ambar' | 'verde';

export interface EstadoExistencia {
  tono: TonoExistencia;
  texto: string;
}

export function estadoExistencia(existenciaMilesimas: number, minimoMilesimas: number | null): EstadoExistencia {
  if (existenciaMilesimas <= 0) return { tono: 'rojo', texto: 'Agotado' };
  if (minimoMilesimas !== null && existenciaMilesimas <= minimoMilesimas) return { tono: 'ambar', texto: 'Por acabarse' };
  return { tono: 'verde', texto: 'Bien' };
}

/** Sin acentos ni diéresis (la ñ queda n) y en minúsculas. */
export function normalizarTexto(valor: string): string {
  return valor.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();
}

interface ConNombreYCodigo {
  nombre: string;
  codigo: string | null;
}

// Nombre y código normalizados de cada producto leído: se calculan una vez por
// objeto y no en cada tecla (con miles de productos la normalización es lo caro).
const normalizados = new WeakMap<ConNombreYCodigo, { nombre: string; codigo: string | null }>();

function normalizadoDe(a: ConNombreYCodigo) {
  let n = normalizados.get(a);
  if (!n) {
    n = { nombre: normalizarTexto(a.nombre), codigo: a.codigo === null ? null : normalizarTexto(a.codigo) };
    normalizados.set(a, n);
  }
  return n;
}

/** Deja listos para buscar los productos recién leídos. */
export function prepararBusqueda(lista: readonly ConNombreYCodigo[]): void {
  for (const a of lista) normalizadoDe(a);
}

/** Los que contienen el texto en el nombre o cuyo código empieza con él. */
export function filtrarPorNombreOCodigo<T extends ConNombreYCodigo>(lista: readonly T[], buscado: string): T[] {
  const texto = normalizarBusqueda(buscado);
  if (texto === '') return [...lista];
  return lista.filter((a) => {
    const n = normalizadoDe(a);
    return n.nombre.includes(texto) || (n.codigo !== null && n.codigo.startsWith(texto));
  });
}

/** "26 pza (2 × Caja y 2 pza)": la existencia, y en empaques cuando alcanza para el más grande. */
export function textoExistenciaEnPaquetes(
  milesimas: number,
  abreviatura: string | null,
  presentaciones: readonly { nombre: string; factorMilesimas: number }[],
): string {
  const conUnidad = (m: number) => (abreviatura ? `${formatearCantidad(m)} ${abreviatura}` : formatearCantidad(m));
  const base = conUnidad(milesimas);
  const mayor = presentaciones[0];
  if (!mayor || mayor.factorMilesimas <= 0 || milesimas < mayor.factorMilesimas) return base;
  const completos = Math.floor(milesimas / mayor.factorMilesimas);
  const resto = milesimas - completos * mayor.factorMilesimas;
  const detalle = `${String(completos)} × ${mayor.nombre}` + (resto > 0 ? ` y ${conUnidad(resto)}` : '');
  return `${base} (${detalle})`;
}
