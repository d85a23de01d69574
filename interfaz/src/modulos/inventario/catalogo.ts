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

// El catálogo entero en pocas consultas de todo el negocio, una por tabla, que
// viajan a la vez: mientras la interfaz arma los productos, el host ya lee los
// empaques. Filas planas y no listas JSON armadas por el motor: agregar en SQL
// le cuesta más al motor que al host escribir las filas, y en una lista JSON
// cada texto viaja escapado dos veces. Las columnas llevan nombres de una
// letra porque el nombre de cada columna viaja en cada fila (20,000 productos,
// varias veces eso de empaques); cada esquema de abajo dice qué es cada una.
// La existencia se suma por producto leyendo solo el índice de sus movimientos.
const SQL_PRODUCTOS =
  'SELECT a.id AS i, a.nombre AS n, a.codigo AS c, a.categoria_id AS g, a.unidad_id AS u, a.precio_centavos AS p, ' +
  'a.costo_centavos AS k, a.minimo_milesimas AS m, a.lleva_iva AS v, a.tiene_caducidad AS t, a.dias_aviso_caducidad AS d, ' +
  '(SELECT coalesce(sum(x.cantidad_milesimas), 0) FROM movimiento_inventario x WHERE x.negocio_id = ?1 AND x.articulo_id = a.id) AS e ' +
  'FROM articulo a WHERE a.negocio_id = ?1 AND a.anulado_en IS NULL ORDER BY a.nombre COLLATE NOCASE, a.id';

// Empaques y reglas, agrupados por producto en el orden en que cada uno los muestra.
const SQL_EMPAQUES =
  'SELECT articulo_id AS a, id AS i, nombre AS n, factor_milesimas AS f, codigo AS c, precio_centavos AS p, costo_centavos AS k, ' +
  'se_vende AS s FROM presentacion WHERE negocio_id = ?1 AND anulado_en IS NULL ' +
  'ORDER BY articulo_id, factor_milesimas DESC, nombre COLLATE NOCASE, id';
const SQL_ESCALONES =
  'SELECT articulo_id AS a, desde_milesimas AS d, precio_centavos AS p FROM precio_cantidad WHERE negocio_id = ?1 AND anulado_en IS NULL ' +
  'ORDER BY articulo_id, desde_milesimas, id';
const SQL_PRECIOS_LISTA =
  'SELECT p.articulo_id AS a, p.lista_precios_id AS l, p.precio_centavos AS p FROM precio_lista p ' +
  'JOIN lista_precios l ON l.id = p.lista_precios_id AND l.negocio_id = p.negocio_id ' +
  'WHERE p.negocio_id = ?1 AND p.anulado_en IS NULL AND l.anulado_en IS NULL ORDER BY p.articulo_id, l.nombre COLLATE NOCASE, l.id';
// Categorías y unidades, también las dadas de baja: un producto que aún las lleva muestra su nombre.
const SQL_CATEGORIAS = 'SELECT id, nombre FROM categoria WHERE negocio_id = ?1';
const SQL_UNIDADES = 'SELECT id, abreviatura, permite_fraccion FROM unidad WHERE negocio_id = ?1';

// Cada fila se revisa con una función por columna y no con un esquema de objeto
// de zod: en la vista web zod no puede compilar sus revisiones (la página no
// permite eval) y revisar objeto por objeto 100,000 filas cuesta más que leerlas.
type Revisor<T> = (v: unknown) => v is T;
const esTexto: Revisor<string> = (v): v is string => typeof v === 'string';
const esTextoONulo: Revisor<string | null> = (v): v is string | null => v === null || typeof v === 'string';
const esEntero: Revisor<number> = (v): v is number => Number.isSafeInteger(v);
const esEnteroONulo: Revisor<number | null> = (v): v is number | null => v === null || Number.isSafeInteger(v);

type FilaDe<C> = { [K in keyof C]: C[K] extends Revisor<infer T> ? T : never };

/** Las filas de una consulta del catálogo, con cada columna revisada; `que` nombra la consulta en el error. */
function filasRevisadas<C extends Record<string, Revisor<unknown>>>(que: string, columnas: C): z.ZodType<FilaDe<C>[]> {
  const claves = Object.keys(columnas);
  const revisores = claves.map((k) => columnas[k]!);
  const esFila = (f: unknown): f is FilaDe<C> => {
    if (typeof f !== 'object' || f === null) return false;
    const r = f as Record<string, unknown>;
    for (let j = 0; j < claves.length; j++) if (!revisores[j]!(r[claves[j]!])) return false;
    return true;
  };
  return z.array(z.custom<FilaDe<C>>(esFila, { message: `Una fila de ${que} del catálogo no tiene la forma esperada` }));
}

const filasProductos = filasRevisadas('productos', {
  i: esTexto, // id
  n: esTexto, // nombre
  c: esTextoONulo, // código
  g: esTextoONulo, // categoría
  u: esTextoONulo, // unidad
  p: esEntero, // precio
  k: esEnteroONulo, // costo
  m: esEnteroONulo, // mínimo
  v: esEntero, // lleva IVA
  t: esEntero, // tiene caducidad
  d: esEnteroONulo, // días de aviso de caducidad
  e: esEntero, // existencia
});
const filasEmpaques = filasRevisadas('empaques', {
  a: esTexto, // producto
  i: esTexto, // id
  n: esTexto, // nombre
  f: esEntero, // factor
  c: esTextoONulo, // código
  p: esEnteroONulo, // precio
  k: esEnteroONulo, // costo
  s: esEntero, // se vende
});
const filasEscalones = filasRevisadas('precios por cantidad', { a: esTexto, d: esEntero, p: esEntero });
const filasPreciosLista = filasRevisadas('precios de lista', { a: esTexto, l: esTexto, p: esEntero });
const filasCategorias = filasRevisadas('categorías', { id: esTexto, nombre: esTexto });
const filasUnidades = filasRevisadas('unidades', { id: esTexto, abreviatura: esTexto, permite_fraccion: esEntero });

// Las consultas del catálogo son varias y entre una y otra puede entrar un lote
// (una venta, un producto editado, la sincronización): se cuentan los cambios
// de la conexión antes y después, y si alguno entró se lee otra vez, para no
// juntar un producto de antes con sus empaques de después.
const SQL_CAMBIOS = 'SELECT total_changes() AS n';
const filasCambios = filasRevisadas('cambios', { n: esEntero });
const LECTURAS_CATALOGO = 3;

/** Los productos vigentes del negocio por nombre, sin distinguir mayúsculas. */
export async function listarCatalogo(adaptador: AdaptadorCatalogo, negocioId: string): Promise<ArticuloCatalogo[]> {
  const cambios = async () => filasCambios.parse(await adaptador.consultar(SQL_CAMBIOS, []))[0]?.n ?? 0;
  let antes = await cambios();
  for (let vuelta = 1; ; vuelta++) {
    const lista = await leerCatalogo(adaptador, negocioId);
    const despues = await cambios();
    // Con escrituras sin pausa se queda la última lectura: cada parte es de un momento válido y la siguiente recarga la pone al día.
    if (despues === antes || vuelta === LECTURAS_CATALOGO) return lista;
    antes = despues;
  }
}

async function leerCatalogo(adaptador: AdaptadorCatalogo, negocioId: string): Promise<ArticuloCatalogo[]> {
  const pedir = async <T>(esquema: z.ZodType<T>, sql: string) => esquema.parse(await adaptador.consultar(sql, [negocioId]));
  // Todas se piden antes de esperar la primera, y cada parte se arma en cuanto
  // llega: el host las contesta una tras otra y mientras lee los empaques la
  // interfaz ya arma los productos.
  const categorias = pedir(filasCategorias, SQL_CATEGORIAS);
  const unidades = pedir(filasUnidades, SQL_UNIDADES);
  const productos = pedir(filasProductos, SQL_PRODUCTOS);
  const empaques = pedir(filasEmpaques, SQL_EMPAQUES);
  const escalones = pedir(filasEscalones, SQL_ESCALONES);
  const preciosLista = pedir(filasPreciosLista, SQL_PRECIOS_LISTA);

  const armados = Promise.all([categorias, unidades, productos]).then(([c, u, p]) => armarProductos(negocioId, c, u, p));
  // Los de productos dados de baja no tienen a quién ir y se quedan fuera.
  const repartir = <T>(filas: Promise<(T & { a: string })[]>, poner: (articulo: ArticuloCatalogo, fila: T) => void) =>
    Promise.all([armados, filas]).then(([{ porId }, lista]) => {
      for (const f of lista) {
        const articulo = porId.get(f.a);
        if (articulo) poner(articulo, f);
      }
    });
  const [{ lista }] = await Promise.all([
    armados,
    repartir(empaques, (articulo, e) =>
      articulo.presentaciones.push({
        id: e.i,
        nombre: e.n,
        factorMilesimas: e.f,
        codigo: e.c,
        precioCentavos: e.p,
        costoCentavos: e.k,
        seVende: e.s === 1,
      }),
    ),
    repartir(escalones, (articulo, q) => articulo.preciosCantidad.push({ desdeMilesimas: q.d, precioCentavos: q.p })),
    repartir(preciosLista, (articulo, l) => articulo.preciosLista.push({ listaPreciosId: l.l, precioCentavos: l.p })),
  ]);
  return lista;
}

function armarProductos(
  negocioId: string,
  categoriasLeidas: z.output<typeof filasCategorias>,
  unidadesLeidas: z.output<typeof filasUnidades>,
  productos: z.output<typeof filasProductos>,
): { lista: ArticuloCatalogo[]; porId: Map<string, ArticuloCatalogo> } {
  const categorias = new Map(categoriasLeidas.map((c) => [c.id, c.nombre]));
  const unidades = new Map(unidadesLeidas.map((u) => [u.id, { abreviatura: u.abreviatura, permiteFraccion: u.permite_fraccion === 1 }]));
  const lista = new Array<ArticuloCatalogo>(productos.length);
  const porId = new Map<string, ArticuloCatalogo>();
  for (let i = 0; i < productos.length; i++) {
    const f = productos[i]!;
    const unidad = f.u === null ? undefined : unidades.get(f.u);
    const articulo: ArticuloCatalogo = {
      id: f.i,
      negocioId,
      nombre: f.n,
      codigo: f.c,
      categoriaId: f.g,
      unidadId: f.u,
      precioCentavos: f.p,
      costoCentavos: f.k,
      minimoMilesimas: f.m,
      llevaIva: f.v === 1,
      tieneCaducidad: f.t === 1,
      diasAvisoCaducidad: f.d,
      anuladoEn: null,
      categoriaNombre: f.g === null ? null : (categorias.get(f.g) ?? null),
      unidadAbreviatura: unidad?.abreviatura ?? null,
      // Sin unidad (o con una que ya no se lee) no hay por qué exigir enteros.
      permiteFraccion: unidad?.permiteFraccion ?? true,
      existenciaMilesimas: f.e,
      presentaciones: [],
      preciosCantidad: [],
      preciosLista: [],
    };
    lista[i] = articulo;
    porId.set(f.i, articulo);
  }
  return { lista, porId };
}

// ------------------------------------------------- la lista de existencias

/**
 * Lo que la lista de existencias muestra de cada producto: sin reglas de
 * precio, con los nombres de su categoría y su unidad, y de sus empaques solo
 * el más grande, el único con el que se cuenta la existencia en paquetes.
 */
export interface ArticuloExistencias {
  id: string;
  nombre: string;
  codigo: string | null;
  categoriaNombre: string | null;
  unidadAbreviatura: string | null;
  precioCentavos: number;
  costoCentavos: number | null;
  minimoMilesimas: number | null;
  existenciaMilesimas: number;
  /** A lo más uno: el empaque vigente más grande (el primero en el orden de `listarCatalogo`). */
  presentaciones: { nombre: string; factorMilesimas: number }[];
}

// Una sola consulta y una fila por producto: la categoría y la unidad llegan ya
// con su nombre y el empaque más grande sale del índice de empaques de cada
// producto, así no viajan los ids de categoría, unidad y producto de cada empaque.
const MAYOR_EMPAQUE = (columna: string) =>
  `(SELECT ${columna} FROM presentacion x WHERE x.negocio_id = ?1 AND x.articulo_id = a.id AND x.anulado_en IS NULL ` +
  'ORDER BY x.factor_milesimas DESC, x.nombre COLLATE NOCASE, x.id LIMIT 1)';
const SQL_EXISTENCIAS =
  'SELECT a.id AS i, a.nombre AS n, a.codigo AS c, g.nombre AS g, u.abreviatura AS u, a.precio_centavos AS p, ' +
  'a.costo_centavos AS k, a.minimo_milesimas AS m, ' +
  '(SELECT coalesce(sum(x.cantidad_milesimas), 0) FROM movimiento_inventario x WHERE x.negocio_id = ?1 AND x.articulo_id = a.id) AS e, ' +
  `${MAYOR_EMPAQUE('nombre')} AS en, ${MAYOR_EMPAQUE('factor_milesimas')} AS ef ` +
  'FROM articulo a LEFT JOIN categoria g ON g.id = a.categoria_id AND g.negocio_id = a.negocio_id ' +
  'LEFT JOIN unidad u ON u.id = a.unidad_id AND u.negocio_id = a.negocio_id ' +
  'WHERE a.negocio_id = ?1 AND a.anulado_en IS NULL ORDER BY a.nombre COLLATE NOCASE, a.id';

const filasExistencias = filasRevisadas('existencias', {
  i: esTexto, // id
  n: esTexto, // nombre
  c: esTextoONulo, // código
  g: esTextoONulo, // nombre de la categoría
  u: esTextoONulo, // abreviatura de la unidad
  p: esEntero, // precio
  k: esEnteroONulo, // costo
  m: esEnteroONulo, // mínimo
  e: esEntero, // existencia
  en: esTextoONulo, // nombre del empaque más grande
  ef: esEnteroONulo, // su factor
});

/** Los productos vigentes del negocio por nombre, con lo que muestra la lista de existencias. */
export async function listarCatalogoExistencias(adaptador: AdaptadorCatalogo, negocioId: string): Promise<ArticuloExistencias[]> {
  const filas = filasExistencias.parse(await adaptador.consultar(SQL_EXISTENCIAS, [negocioId]));
  return filas.map((f) => ({
    id: f.i,
    nombre: f.n,
    codigo: f.c,
    categoriaNombre: f.g,
    unidadAbreviatura: f.u,
    precioCentavos: f.p,
    costoCentavos: f.k,
    minimoMilesimas: f.m,
    existenciaMilesimas: f.e,
    presentaciones: f.en === null || f.ef === null ? [] : [{ nombre: f.en, factorMilesimas: f.ef }],
  }));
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
