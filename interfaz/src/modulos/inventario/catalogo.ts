// El catálogo tal como lo ven las pantallas: cada producto vigente con su
// categoría, su unidad, su existencia, sus empaques y sus reglas de precio.
import { z } from 'zod';
import { formatearCantidad, normalizarBusqueda } from '../../nucleo';
import { leerFilas as filas, entero, enteroONulo, texto, textoONulo } from '../../plataforma/filas';
import type { PreciosArticulo } from './tipos';
import type { AdaptadorCatalogo } from './repositorio';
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

// El catálogo entero en una sola sentencia y una sola fila: cada columna es una
// lista JSON (una entrada por producto, empaque o regla), así por el canal no
// viajan los nombres de columna ni el negocio de cada fila, y la interfaz revisa
// listas de valores en vez de miles de objetos. La existencia se suma una vez
// por consulta leyendo solo el índice de los movimientos de cada producto.
// Cada lista sale en el orden de su subconsulta: el motor no mezcla una
// subconsulta ordenada con el agregado de afuera (las pruebas del orden lo cuidan).
const lista = (columnas: readonly string[]) => `json_object(${columnas.map((c) => `'${c}', json_group_array(${c})`).join(', ')})`;

const SQL_CATALOGO =
  'WITH ex AS MATERIALIZED (SELECT articulo_id, sum(cantidad_milesimas) AS e FROM movimiento_inventario WHERE negocio_id = ?1 ' +
  'GROUP BY articulo_id) ' +
  'SELECT ' +
  `(SELECT ${lista(['id', 'nombre', 'codigo', 'categoria_id', 'unidad_id', 'precio_centavos', 'costo_centavos', 'minimo_milesimas', 'lleva_iva', 'tiene_caducidad', 'dias_aviso_caducidad', 'existencia'])} ` +
  'FROM (SELECT a.id, a.nombre, a.codigo, a.categoria_id, a.unidad_id, a.precio_centavos, a.costo_centavos, ' +
  'a.minimo_milesimas, a.lleva_iva, a.tiene_caducidad, a.dias_aviso_caducidad, coalesce(ex.e, 0) AS existencia ' +
  'FROM articulo a LEFT JOIN ex ON ex.articulo_id = a.id WHERE a.negocio_id = ?1 AND a.anulado_en IS NULL ' +
  'ORDER BY a.nombre COLLATE NOCASE, a.id)) AS productos, ' +
  `(SELECT ${lista(['id', 'nombre'])} FROM (SELECT id, nombre FROM categoria WHERE negocio_id = ?1)) AS categorias, ` +
  `(SELECT ${lista(['id', 'abreviatura', 'permite_fraccion'])} FROM (SELECT id, abreviatura, permite_fraccion FROM unidad WHERE negocio_id = ?1)) AS unidades, ` +
  // Empaques y reglas, agrupados por producto en el orden en que cada uno los muestra.
  `(SELECT ${lista(['articulo_id', 'id', 'nombre', 'factor_milesimas', 'codigo', 'precio_centavos', 'costo_centavos', 'se_vende'])} ` +
  'FROM (SELECT articulo_id, id, nombre, factor_milesimas, codigo, precio_centavos, costo_centavos, se_vende FROM presentacion ' +
  'WHERE negocio_id = ?1 AND anulado_en IS NULL ORDER BY articulo_id, factor_milesimas DESC, nombre COLLATE NOCASE, id)) AS presentaciones, ' +
  `(SELECT ${lista(['articulo_id', 'desde_milesimas', 'precio_centavos'])} ` +
  'FROM (SELECT articulo_id, desde_milesimas, precio_centavos FROM precio_cantidad WHERE negocio_id = ?1 AND anulado_en IS NULL ' +
  'ORDER BY articulo_id, desde_milesimas, id)) AS escalones, ' +
  `(SELECT ${lista(['articulo_id', 'lista_precios_id', 'precio_centavos'])} ` +
  'FROM (SELECT p.articulo_id, p.lista_precios_id, p.precio_centavos FROM precio_lista p ' +
  'JOIN lista_precios l ON l.id = p.lista_precios_id AND l.negocio_id = p.negocio_id ' +
  'WHERE p.negocio_id = ?1 AND p.anulado_en IS NULL AND l.anulado_en IS NULL ORDER BY p.articulo_id, l.nombre COLLATE NOCASE, l.id)) AS listas';

const textos = z.array(texto);
const textosONulo = z.array(textoONulo);
const enteros = z.array(entero);
const enterosONulo = z.array(enteroONulo);

const columnasCatalogo = z.object({
  productos: z.object({
    id: textos,
    nombre: textos,
    codigo: textosONulo,
    categoria_id: textosONulo,
    unidad_id: textosONulo,
    precio_centavos: enteros,
    costo_centavos: enterosONulo,
    minimo_milesimas: enterosONulo,
    lleva_iva: enteros,
    tiene_caducidad: enteros,
    dias_aviso_caducidad: enterosONulo,
    existencia: enteros,
  }),
  categorias: z.object({ id: textos, nombre: textos }),
  unidades: z.object({ id: textos, abreviatura: textos, permite_fraccion: enteros }),
  presentaciones: z.object({
    articulo_id: textos,
    id: textos,
    nombre: textos,
    factor_milesimas: enteros,
    codigo: textosONulo,
    precio_centavos: enterosONulo,
    costo_centavos: enterosONulo,
    se_vende: enteros,
  }),
  escalones: z.object({ articulo_id: textos, desde_milesimas: enteros, precio_centavos: enteros }),
  listas: z.object({ articulo_id: textos, lista_precios_id: textos, precio_centavos: enteros }),
});

// Cada columna llega como texto JSON; una que no se lee o no cuadra es un error de esquema.
const jsonEnTexto = z.string().transform((t, ctx) => {
  try {
    return JSON.parse(t) as unknown;
  } catch {
    ctx.addIssue({ code: 'custom', message: 'La columna no es JSON' });
    return z.NEVER;
  }
});

const filaCatalogo = z.object({
  productos: jsonEnTexto,
  categorias: jsonEnTexto,
  unidades: jsonEnTexto,
  presentaciones: jsonEnTexto,
  escalones: jsonEnTexto,
  listas: jsonEnTexto,
});

/** Todas las listas de un grupo miden lo mismo: si no, las columnas no se corresponden. */
function largoParejo(nombre: string, grupo: Record<string, readonly unknown[]>): number {
  const largos = new Set(Object.values(grupo).map((l) => l.length));
  if (largos.size > 1) throw new Error(`Las columnas de ${nombre} del catálogo no tienen el mismo largo`);
  return largos.values().next().value ?? 0;
}

/** Los productos vigentes del negocio por nombre, sin distinguir mayúsculas. */
export async function listarCatalogo(adaptador: AdaptadorCatalogo, negocioId: string): Promise<ArticuloCatalogo[]> {
  const [fila] = await filas(adaptador, filaCatalogo, SQL_CATALOGO, [negocioId]);
  if (!fila) return [];
  const c = columnasCatalogo.parse(fila);
  const { productos: p, presentaciones: e, escalones: q, listas: l } = c;
  const n = largoParejo('productos', p);
  for (const [nombre, grupo] of Object.entries(c)) largoParejo(nombre, grupo);

  const categorias = new Map<string, string>();
  c.categorias.id.forEach((id, k) => categorias.set(id, c.categorias.nombre[k]!));
  const unidades = new Map<string, { abreviatura: string; permiteFraccion: boolean }>();
  c.unidades.id.forEach((id, k) => unidades.set(id, { abreviatura: c.unidades.abreviatura[k]!, permiteFraccion: c.unidades.permite_fraccion[k] === 1 }));

  const resultado: ArticuloCatalogo[] = new Array<ArticuloCatalogo>(n);
  const porId = new Map<string, ArticuloCatalogo>();
  for (let i = 0; i < n; i++) {
    const categoriaId = p.categoria_id[i]!;
    const unidadId = p.unidad_id[i]!;
    const unidad = unidadId === null ? undefined : unidades.get(unidadId);
    const articulo: ArticuloCatalogo = {
      id: p.id[i]!,
      negocioId,
      nombre: p.nombre[i]!,
      codigo: p.codigo[i]!,
      categoriaId,
      unidadId,
      precioCentavos: p.precio_centavos[i]!,
      costoCentavos: p.costo_centavos[i]!,
      minimoMilesimas: p.minimo_milesimas[i]!,
      llevaIva: p.lleva_iva[i] === 1,
      tieneCaducidad: p.tiene_caducidad[i] === 1,
      diasAvisoCaducidad: p.dias_aviso_caducidad[i]!,
      anuladoEn: null,
      categoriaNombre: categoriaId === null ? null : (categorias.get(categoriaId) ?? null),
      unidadAbreviatura: unidad?.abreviatura ?? null,
      // Sin unidad (o con una que ya no se lee) no hay por qué exigir enteros.
      permiteFraccion: unidad?.permiteFraccion ?? true,
      existenciaMilesimas: p.existencia[i]!,
      presentaciones: [],
      preciosCantidad: [],
      preciosLista: [],
    };
    resultado[i] = articulo;
    porId.set(articulo.id, articulo);
  }
  // Los de productos dados de baja no tienen a quién ir y se quedan fuera.
  e.articulo_id.forEach((id, k) =>
    porId.get(id)?.presentaciones.push({
      id: e.id[k]!,
      nombre: e.nombre[k]!,
      factorMilesimas: e.factor_milesimas[k]!,
      codigo: e.codigo[k]!,
      precioCentavos: e.precio_centavos[k]!,
      costoCentavos: e.costo_centavos[k]!,
      seVende: e.se_vende[k] === 1,
    }),
  );
  q.articulo_id.forEach((id, k) => porId.get(id)?.preciosCantidad.push({ desdeMilesimas: q.desde_milesimas[k]!, precioCentavos: q.precio_centavos[k]! }));
  l.articulo_id.forEach((id, k) => porId.get(id)?.preciosLista.push({ listaPreciosId: l.lista_precios_id[k]!, precioCentavos: l.precio_centavos[k]! }));
  return resultado;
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
