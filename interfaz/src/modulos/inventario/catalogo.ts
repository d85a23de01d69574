// El catálogo tal como lo ven las pantallas: cada producto vigente con su
// categoría, su unidad, su existencia, sus empaques y sus reglas de precio.
import { z } from 'zod';
import { formatearCantidad, normalizarBusqueda } from '../../nucleo';
import type { PreciosArticulo } from './tipos';
import type { AdaptadorBase, FilasEnListas, ValorColumna, ValorSql } from '../../plataforma/baseDatos';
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

// El catálogo entero en pocas consultas de todo el negocio, una por tabla, que
// viajan a la vez: mientras la interfaz arma los productos, el host ya lee los
// empaques. Filas planas y no listas JSON armadas por el motor: agregar en SQL
// le cuesta más al motor que al host escribir las filas, y en una lista JSON
// cada texto viaja escapado dos veces. Las filas llegan en listas (el nombre de
// cada columna viaja una vez por respuesta y no en cada fila: 20,000 productos,
// varias veces eso de empaques); cada lista de columnas de abajo dice qué es cada una.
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

type ColumnasEnListas = readonly (readonly [string, Revisor<unknown>])[];
type FilaEnLista<C extends ColumnasEnListas> = { -readonly [K in keyof C]: C[K] extends readonly [string, Revisor<infer T>] ? T : never };

interface ListasRevisadas<T> {
  esquema: z.ZodType<T>;
  columnas: readonly string[];
}

/**
 * Las filas en listas de una consulta del catálogo: llegan las columnas pedidas, en su orden, y
 * cada valor pasa la revisión de su columna; `que` nombra la consulta en el error.
 */
function listasRevisadas<const C extends ColumnasEnListas>(que: string, columnas: C): ListasRevisadas<FilaEnLista<C>[]> {
  const nombres = columnas.map(([n]) => n);
  const revisores = columnas.map(([, r]) => r);
  const n = columnas.length;
  const sonLasFilas = (r: unknown): r is FilasEnListas => {
    if (typeof r !== 'object' || r === null) return false;
    const { columnas: llegadas, filas } = r as Partial<FilasEnListas>;
    if (!Array.isArray(llegadas) || llegadas.length !== n || llegadas.some((c, j) => c !== nombres[j])) return false;
    if (!Array.isArray(filas)) return false;
    for (const f of filas as unknown[]) {
      if (!Array.isArray(f) || f.length !== n) return false;
      for (let j = 0; j < n; j++) if (!revisores[j]!(f[j])) return false;
    }
    return true;
  };
  const esquema = z
    .custom<FilasEnListas>(sonLasFilas, { message: `Una fila de ${que} del catálogo no tiene la forma esperada` })
    .transform((r) => r.filas as FilaEnLista<C>[]);
  return { esquema, columnas: nombres };
}

const filasProductos = listasRevisadas('productos', [
  ['i', esTexto], // id
  ['n', esTexto], // nombre
  ['c', esTextoONulo], // código
  ['g', esTextoONulo], // categoría
  ['u', esTextoONulo], // unidad
  ['p', esEntero], // precio
  ['k', esEnteroONulo], // costo
  ['m', esEnteroONulo], // mínimo
  ['v', esEntero], // lleva IVA
  ['t', esEntero], // tiene caducidad
  ['d', esEnteroONulo], // días de aviso de caducidad
  ['e', esEntero], // existencia
]);
const filasEmpaques = listasRevisadas('empaques', [
  ['a', esTexto], // producto
  ['i', esTexto], // id
  ['n', esTexto], // nombre
  ['f', esEntero], // factor
  ['c', esTextoONulo], // código
  ['p', esEnteroONulo], // precio
  ['k', esEnteroONulo], // costo
  ['s', esEntero], // se vende
]);
const filasEscalones = listasRevisadas('precios por cantidad', [
  ['a', esTexto],
  ['d', esEntero],
  ['p', esEntero],
]);
const filasPreciosLista = listasRevisadas('precios de lista', [
  ['a', esTexto],
  ['l', esTexto],
  ['p', esEntero],
]);
const filasCategorias = listasRevisadas('categorías', [
  ['id', esTexto],
  ['nombre', esTexto],
]);
const filasUnidades = listasRevisadas('unidades', [
  ['id', esTexto],
  ['abreviatura', esTexto],
  ['permite_fraccion', esEntero],
]);

// Las consultas del catálogo son varias y entre una y otra puede entrar un lote
// (una venta, un producto editado, la sincronización): se cuentan los cambios
// de la conexión antes y después, y si alguno entró se lee otra vez, para no
// juntar un producto de antes con sus empaques de después.
const SQL_CAMBIOS = 'SELECT total_changes() AS n';
const filasCambios = z.array(
  z.custom<{ n: number }>((f) => typeof f === 'object' && f !== null && esEntero((f as { n?: unknown }).n), {
    message: 'Una fila de cambios del catálogo no tiene la forma esperada',
  }),
);
const LECTURAS_CATALOGO = 3;

/**
 * Lo que el catálogo completo necesita del adaptador. El de la base siempre trae
 * `consultarListas`; uno armado a mano con solo `consultar` (una prueba, una
 * envoltura) se lee igual, con las filas en objetos puestas en listas aquí.
 */
export type AdaptadorLecturaCatalogo = Pick<AdaptadorBase, 'consultar'> & Partial<Pick<AdaptadorBase, 'consultarListas'>>;

async function consultarEnListas(adaptador: AdaptadorLecturaCatalogo, sql: string, parametros: ValorSql[], columnas: readonly string[]) {
  if (adaptador.consultarListas) return adaptador.consultarListas(sql, parametros);
  const filas = await adaptador.consultar(sql, parametros);
  return { columnas: [...columnas], filas: filas.map((f) => columnas.map((c) => f[c] as ValorColumna)) };
}

/** Los productos vigentes del negocio por nombre, sin distinguir mayúsculas. */
export async function listarCatalogo(adaptador: AdaptadorLecturaCatalogo, negocioId: string): Promise<ArticuloCatalogo[]> {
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

async function leerCatalogo(adaptador: AdaptadorLecturaCatalogo, negocioId: string): Promise<ArticuloCatalogo[]> {
  const pedir = async <T>({ esquema, columnas }: ListasRevisadas<T>, sql: string) =>
    esquema.parse(await consultarEnListas(adaptador, sql, [negocioId], columnas));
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
  // Las filas de cada producto llegan juntas: se busca el producto una vez por
  // tanda y su lista se arma del largo justo (crecer de a uno cuesta memoria en
  // 100,000 filas). Los de productos dados de baja no tienen a quién ir y se quedan fuera.
  const repartir = <F extends readonly [string, ...unknown[]], T>(
    filas: Promise<F[]>,
    armar: (fila: F) => T,
    poner: (articulo: ArticuloCatalogo, de: T[]) => void,
  ) =>
    Promise.all([armados, filas]).then(([{ porId }, lista]) => {
      for (let desde = 0; desde < lista.length; ) {
        const id = lista[desde]![0];
        let hasta = desde + 1;
        while (hasta < lista.length && lista[hasta]![0] === id) hasta++;
        const articulo = porId.get(id);
        if (articulo) {
          const de = new Array<T>(hasta - desde);
          for (let j = desde; j < hasta; j++) de[j - desde] = armar(lista[j]!);
          poner(articulo, de);
        }
        desde = hasta;
      }
    });
  const [{ lista }] = await Promise.all([
    armados,
    // Con índices y no desestructurando: desestructurar una lista recorre su iterador, y son 100,000 filas.
    repartir(
      empaques,
      (e): PresentacionCatalogo => ({
        id: e[1],
        nombre: e[2],
        factorMilesimas: e[3],
        codigo: e[4],
        precioCentavos: e[5],
        costoCentavos: e[6],
        seVende: e[7] === 1,
      }),
      (articulo, de) => (articulo.presentaciones = de),
    ),
    repartir(
      escalones,
      (q) => ({ desdeMilesimas: q[1], precioCentavos: q[2] }),
      (articulo, de) => (articulo.preciosCantidad = de),
    ),
    repartir(
      preciosLista,
      (l) => ({ listaPreciosId: l[1], precioCentavos: l[2] }),
      (articulo, de) => (articulo.preciosLista = de),
    ),
  ]);
  return lista;
}

function armarProductos(
  negocioId: string,
  categoriasLeidas: z.output<typeof filasCategorias.esquema>,
  unidadesLeidas: z.output<typeof filasUnidades.esquema>,
  productos: z.output<typeof filasProductos.esquema>,
): { lista: ArticuloCatalogo[]; porId: Map<string, ArticuloCatalogo> } {
  const categorias = new Map(categoriasLeidas.map(([id, nombre]) => [id, nombre]));
  const unidades = new Map(unidadesLeidas.map(([id, abreviatura, fraccion]) => [id, { abreviatura, permiteFraccion: fraccion === 1 }]));
  const lista: ArticuloCatalogo[] = [];
  const porId = new Map<string, ArticuloCatalogo>();
  for (let j = 0; j < productos.length; j++) {
    const f = productos[j]!;
    const g = f[3];
    const unidad = f[4] === null ? undefined : unidades.get(f[4]);
    const articulo: ArticuloCatalogo = {
      id: f[0],
      negocioId,
      nombre: f[1],
      codigo: f[2],
      categoriaId: g,
      unidadId: f[4],
      precioCentavos: f[5],
      costoCentavos: f[6],
      minimoMilesimas: f[7],
      llevaIva: f[8] === 1,
      tieneCaducidad: f[9] === 1,
      diasAvisoCaducidad: f[10],
      anuladoEn: null,
      categoriaNombre: g === null ? null : (categorias.get(g) ?? null),
      unidadAbreviatura: unidad?.abreviatura ?? null,
      // Sin unidad (o con una que ya no se lee) no hay por qué exigir enteros.
      permiteFraccion: unidad?.permiteFraccion ?? true,
      existenciaMilesimas: f[11],
      presentaciones: [],
      preciosCantidad: [],
      preciosLista: [],
    };
    lista.push(articulo);
    porId.set(f[0], articulo);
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

const filasExistencias = listasRevisadas('existencias', [
  ['i', esTexto], // id
  ['n', esTexto], // nombre
  ['c', esTextoONulo], // código
  ['g', esTextoONulo], // nombre de la categoría
  ['u', esTextoONulo], // abreviatura de la unidad
  ['p', esEntero], // precio
  ['k', esEnteroONulo], // costo
  ['m', esEnteroONulo], // mínimo
  ['e', esEntero], // existencia
  ['en', esTextoONulo], // nombre del empaque más grande
  ['ef', esEnteroONulo], // su factor
]);

/** Los productos vigentes del negocio por nombre, con lo que muestra la lista de existencias. */
export async function listarCatalogoExistencias(adaptador: AdaptadorLecturaCatalogo, negocioId: string): Promise<ArticuloExistencias[]> {
  const { esquema, columnas } = filasExistencias;
  const filas = esquema.parse(await consultarEnListas(adaptador, SQL_EXISTENCIAS, [negocioId], columnas));
  const lista: ArticuloExistencias[] = [];
  for (const f of filas) {
    const en = f[9];
    const ef = f[10];
    lista.push({
      id: f[0],
      nombre: f[1],
      codigo: f[2],
      categoriaNombre: f[3],
      unidadAbreviatura: f[4],
      precioCentavos: f[5],
      costoCentavos: f[6],
      minimoMilesimas: f[7],
      existenciaMilesimas: f[8],
      presentaciones: en === null || ef === null ? [] : [{ nombre: en, factorMilesimas: ef }],
    });
  }
  return lista;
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
