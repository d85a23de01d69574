// El catálogo tal como lo ven las pantallas: cada producto vigente con su
// categoría, su unidad, su existencia, sus empaques y sus reglas de precio.
import { z } from 'zod';
import { formatearCantidad, normalizarBusqueda } from '../../nucleo';
import type { PreciosArticulo } from './tipos';
import type { AdaptadorBase, ValoresEnColumnas, ValorColumna, ValorSql } from '../../plataforma/baseDatos';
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
// cada texto viaja escapado dos veces. Los valores llegan por columna: el nombre
// de cada una viaja una vez por respuesta y no en cada fila, y la interfaz no arma
// una lista por fila (20,000 productos, varias veces eso de empaques) que tira en
// cuanto arma el producto; cada lista de columnas de abajo dice qué es cada una.
//
// Las reglas de precio y la existencia salen en el orden de los productos, y cada
// fila lleva el número de fila del producto en la base (`r`), no su id: así la
// interfaz las reparte recorriendo los productos en orden, sin buscar cada id en
// un mapa ni leer decenas de miles de veces un id de 36 letras. El número de fila
// vale solo dentro de una lectura, y el orden termina en él para que el motor
// sepa que cada producto va una sola vez y siga el orden del índice de cada uno
// sin volver a ordenar. Los empaques no: son la parte más grande y juntarlos con
// los productos obliga al motor a buscar los de cada producto uno por uno, que le
// cuesta más que a la interfaz leer el id; salen en el orden de su propio índice,
// por producto, y se reparten con un mapa de id a producto.
const ORDEN_PRODUCTOS = 'a.nombre COLLATE NOCASE, a.id, a.rowid';
const VIGENTES = 'WHERE a.negocio_id = ?1 AND a.anulado_en IS NULL';
const DE_PRODUCTOS = `FROM articulo a ${VIGENTES}`;
// La existencia de cada producto, leída solo del índice de sus movimientos; la misma en las dos listas.
const SUMA_EXISTENCIA =
  '(SELECT coalesce(sum(x.cantidad_milesimas), 0) FROM movimiento_inventario x WHERE x.negocio_id = ?1 AND x.articulo_id = a.id)';
const SQL_PRODUCTOS =
  'SELECT a.rowid AS r, a.id AS i, a.nombre AS n, a.codigo AS c, a.categoria_id AS g, a.unidad_id AS u, a.precio_centavos AS p, ' +
  'a.costo_centavos AS k, a.minimo_milesimas AS m, a.lleva_iva AS v, a.tiene_caducidad AS t, a.dias_aviso_caducidad AS d ' +
  `${DE_PRODUCTOS} ORDER BY ${ORDEN_PRODUCTOS}`;
// La existencia, una fila por producto: aparte de los productos para que estos lleguen sin
// esperar las 20,000 sumas, y al final porque repartirla es lo que menos cuesta.
const SQL_EXISTENCIA = `SELECT a.rowid AS r, ${SUMA_EXISTENCIA} AS e ${DE_PRODUCTOS} ORDER BY ${ORDEN_PRODUCTOS}`;

// Las reglas de cada producto en el orden en que cada uno las muestra.
const conProductos = (tabla: string, alias: string) =>
  `FROM articulo a JOIN ${tabla} ${alias} ON ${alias}.negocio_id = ?1 AND ${alias}.articulo_id = a.id AND ${alias}.anulado_en IS NULL ${VIGENTES}`;
// Los de cada producto juntos, del más grande al más chico y por nombre, leídos solo de su índice.
const SQL_EMPAQUES =
  'SELECT e.articulo_id AS a, e.id AS i, e.nombre AS n, e.factor_milesimas AS f, e.codigo AS c, e.precio_centavos AS p, ' +
  'e.costo_centavos AS k, e.se_vende AS s FROM presentacion e WHERE e.negocio_id = ?1 AND e.anulado_en IS NULL ' +
  'ORDER BY e.articulo_id, e.factor_milesimas DESC, e.nombre COLLATE NOCASE, e.id';
const SQL_ESCALONES =
  `SELECT a.rowid AS r, q.desde_milesimas AS d, q.precio_centavos AS p ${conProductos('precio_cantidad', 'q')} ` +
  `ORDER BY ${ORDEN_PRODUCTOS}, q.desde_milesimas, q.id`;
const SQL_PRECIOS_LISTA =
  'SELECT a.rowid AS r, p.lista_precios_id AS l, p.precio_centavos AS p ' +
  'FROM articulo a JOIN precio_lista p ON p.negocio_id = ?1 AND p.articulo_id = a.id AND p.anulado_en IS NULL ' +
  'JOIN lista_precios l ON l.id = p.lista_precios_id AND l.negocio_id = p.negocio_id AND l.anulado_en IS NULL ' +
  `${VIGENTES} ORDER BY ${ORDEN_PRODUCTOS}, l.nombre COLLATE NOCASE, l.id`;
// Categorías y unidades, también las dadas de baja: un producto que aún las lleva muestra su nombre.
const SQL_CATEGORIAS = 'SELECT id, nombre FROM categoria WHERE negocio_id = ?1';
const SQL_UNIDADES = 'SELECT id, abreviatura, permite_fraccion FROM unidad WHERE negocio_id = ?1';

// Cada columna se revisa con un recorrido propio de su tipo y no con un esquema
// de objeto de zod: en la vista web zod no puede compilar sus revisiones (la
// página no permite eval) y revisar objeto por objeto 100,000 filas cuesta más
// que leerlas. Un recorrido por tipo, y no una función por valor, deja al motor
// de la página la comparación en línea.
interface Revisor<T> {
  /** Que todos los valores de la columna sean de su tipo. */
  todos(columna: readonly unknown[]): columna is T[];
}
const esTexto: Revisor<string> = {
  todos: (c): c is string[] => {
    for (let i = 0; i < c.length; i++) if (typeof c[i] !== 'string') return false;
    return true;
  },
};
const esTextoONulo: Revisor<string | null> = {
  todos: (c): c is (string | null)[] => {
    for (let i = 0; i < c.length; i++) if (c[i] !== null && typeof c[i] !== 'string') return false;
    return true;
  },
};
const esEntero: Revisor<number> = {
  todos: (c): c is number[] => {
    for (let i = 0; i < c.length; i++) if (!Number.isSafeInteger(c[i])) return false;
    return true;
  },
};
const esEnteroONulo: Revisor<number | null> = {
  todos: (c): c is (number | null)[] => {
    for (let i = 0; i < c.length; i++) if (c[i] !== null && !Number.isSafeInteger(c[i])) return false;
    return true;
  },
};

type ColumnasPedidas = readonly (readonly [string, Revisor<unknown>])[];
type ValoresDe<C extends ColumnasPedidas> = { -readonly [K in keyof C]: C[K] extends readonly [string, Revisor<infer T>] ? T[] : never };

interface ColumnasRevisadas<T> {
  esquema: z.ZodType<T>;
  columnas: readonly string[];
}

/**
 * Los valores por columna de una consulta del catálogo: llegan las columnas pedidas, en su orden,
 * todas del mismo largo, y cada valor pasa la revisión de su columna; `que` nombra la consulta en el error.
 */
function columnasRevisadas<const C extends ColumnasPedidas>(que: string, columnas: C): ColumnasRevisadas<ValoresDe<C>> {
  const nombres = columnas.map(([n]) => n);
  const revisores = columnas.map(([, r]) => r);
  const n = columnas.length;
  const sonLasColumnas = (r: unknown): r is ValoresEnColumnas => {
    if (typeof r !== 'object' || r === null) return false;
    const { columnas: llegadas, valores } = r as Partial<ValoresEnColumnas>;
    if (!Array.isArray(llegadas) || llegadas.length !== n || llegadas.some((c, j) => c !== nombres[j])) return false;
    if (!Array.isArray(valores) || valores.length !== n) return false;
    const filas = Array.isArray(valores[0]) ? valores[0].length : 0;
    for (let j = 0; j < n; j++) {
      const columna: unknown = valores[j];
      if (!Array.isArray(columna) || columna.length !== filas || !revisores[j]!.todos(columna)) return false;
    }
    return true;
  };
  const esquema = z
    .custom<ValoresEnColumnas>(sonLasColumnas, { message: `Una fila de ${que} del catálogo no tiene la forma esperada` })
    .transform((r) => r.valores as ValoresDe<C>);
  return { esquema, columnas: nombres };
}

const columnasProductos = columnasRevisadas('productos', [
  ['r', esEntero], // número de fila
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
]);
const columnasExistencia = columnasRevisadas('existencias', [
  ['r', esEntero],
  ['e', esEntero],
]);
const columnasEmpaques = columnasRevisadas('empaques', [
  ['a', esTexto], // id del producto
  ['i', esTexto], // id
  ['n', esTexto], // nombre
  ['f', esEntero], // factor
  ['c', esTextoONulo], // código
  ['p', esEnteroONulo], // precio
  ['k', esEnteroONulo], // costo
  ['s', esEntero], // se vende
]);
const columnasEscalones = columnasRevisadas('precios por cantidad', [
  ['r', esEntero],
  ['d', esEntero],
  ['p', esEntero],
]);
const columnasPreciosLista = columnasRevisadas('precios de lista', [
  ['r', esEntero],
  ['l', esTexto],
  ['p', esEntero],
]);
const columnasCategorias = columnasRevisadas('categorías', [
  ['id', esTexto],
  ['nombre', esTexto],
]);
const columnasUnidades = columnasRevisadas('unidades', [
  ['id', esTexto],
  ['abreviatura', esTexto],
  ['permite_fraccion', esEntero],
]);

// Las consultas del catálogo son varias y entre una y otra puede entrar un lote
// (una venta, un producto editado, la sincronización): si alguno entró se lee otra
// vez, para no juntar un producto de antes con sus empaques de después. Cada
// respuesta en columnas trae la cuenta de escrituras de la conexión al leerla, y
// todas iguales dicen que nada entró entre ellas: así las consultas salen juntas
// desde el principio, sin esperar una pregunta de antes (que al abrir una pantalla
// espera detrás de lo que la página está pintando). Un adaptador sin columnas
// cuenta los cambios antes y después.
const SQL_CAMBIOS = 'SELECT total_changes() AS n';
const filasCambios = z.array(
  z.custom<{ n: number }>((f) => typeof f === 'object' && f !== null && Number.isSafeInteger((f as { n?: unknown }).n), {
    message: 'Una fila de cambios del catálogo no tiene la forma esperada',
  }),
);
const LECTURAS_CATALOGO = 3;

/**
 * Lo que el catálogo completo necesita del adaptador. El de la base siempre trae
 * `consultarColumnas`; uno armado a mano con solo `consultar` (una prueba, una
 * envoltura) se lee igual, con las filas en objetos puestas en columnas aquí.
 */
export type AdaptadorLecturaCatalogo = Pick<AdaptadorBase, 'consultar'> & Partial<Pick<AdaptadorBase, 'consultarColumnas'>>;

async function consultarEnColumnas(
  adaptador: AdaptadorLecturaCatalogo,
  sql: string,
  parametros: ValorSql[],
  columnas: readonly string[],
): Promise<ValoresEnColumnas> {
  if (adaptador.consultarColumnas) return adaptador.consultarColumnas(sql, parametros);
  const filas = await adaptador.consultar(sql, parametros);
  return { columnas: [...columnas], valores: columnas.map((c) => filas.map((f) => f[c] as ValorColumna)) };
}

/** Los productos vigentes del negocio por nombre, sin distinguir mayúsculas. */
export async function listarCatalogo(adaptador: AdaptadorLecturaCatalogo, negocioId: string): Promise<ArticuloCatalogo[]> {
  const conCuenta = adaptador.consultarColumnas !== undefined;
  const cambios = async () => filasCambios.parse(await adaptador.consultar(SQL_CAMBIOS, []))[0]?.n ?? 0;
  let antes = conCuenta ? 0 : await cambios();
  for (let vuelta = 1; ; vuelta++) {
    const cuentas: number[] = [];
    const lista = await leerCatalogo(adaptador, negocioId, conCuenta ? cuentas : null);
    let igual: boolean;
    if (conCuenta) igual = cuentas.every((c) => c === cuentas[0]);
    else {
      const despues = await cambios();
      igual = despues === antes;
      antes = despues;
    }
    // Con escrituras sin pausa se queda la última lectura cuyas partes cuadran: cada parte es de
    // un momento válido y la siguiente recarga la pone al día. Si ninguna cuadró no hay catálogo que dar.
    if (lista && (igual || vuelta === LECTURAS_CATALOGO)) return lista;
    if (vuelta === LECTURAS_CATALOGO) throw new Error('El catálogo cambió mientras se leía; vuelve a intentarlo');
  }
}

/**
 * El catálogo, o null si sus partes no son de la misma lista de productos (algo se escribió entre ellas).
 * Con `cuentas`, deja ahí la cuenta de escrituras de cada respuesta.
 */
async function leerCatalogo(adaptador: AdaptadorLecturaCatalogo, negocioId: string, cuentas: number[] | null): Promise<ArticuloCatalogo[] | null> {
  const pedir = async <T>({ esquema, columnas }: ColumnasRevisadas<T>, sql: string) => {
    const respuesta = await consultarEnColumnas(adaptador, sql, [negocioId], columnas);
    if (cuentas) {
      if (!Number.isSafeInteger(respuesta.cambios)) throw new Error('Una respuesta del catálogo no trae su cuenta de escrituras');
      cuentas.push(respuesta.cambios!);
    }
    return esquema.parse(respuesta);
  };
  // Todas se piden antes de esperar la primera, y cada parte se arma en cuanto
  // llega: el host las contesta una tras otra y mientras lee los empaques la
  // interfaz ya arma los productos.
  const categorias = pedir(columnasCategorias, SQL_CATEGORIAS);
  const unidades = pedir(columnasUnidades, SQL_UNIDADES);
  const productos = pedir(columnasProductos, SQL_PRODUCTOS);
  const empaques = pedir(columnasEmpaques, SQL_EMPAQUES);
  const escalones = pedir(columnasEscalones, SQL_ESCALONES);
  const existencia = pedir(columnasExistencia, SQL_EXISTENCIA);
  const preciosLista = pedir(columnasPreciosLista, SQL_PRECIOS_LISTA);

  const armados = Promise.all([categorias, unidades, productos]).then(([c, u, p]) => armarProductos(negocioId, c, u, p));
  // Las filas de cada producto llegan juntas y en el orden de los productos: se
  // avanza por los productos hasta el de cada tanda. Una tanda de un producto que
  // no está más adelante dice que la parte es de otra lista de productos.
  // `armar` recibe las columnas una vez y devuelve cómo armar la fila j.
  const repartir = <V extends readonly [number[], ...unknown[][]], T>(
    valores: Promise<V>,
    armar: (columnas: V) => (j: number) => T,
    poner: (articulo: ArticuloCatalogo, de: T[]) => void,
  ) =>
    Promise.all([armados, valores]).then(([{ lista, filas }, columnas]) => {
      const fila = armar(columnas);
      let k = 0;
      return porTandas(columnas[0], (clave, desde, hasta) => {
        while (k < filas.length && filas[k] !== clave) k++;
        if (k === filas.length) return false;
        poner(lista[k++]!, armarTanda(desde, hasta, fila));
        return true;
      });
    });
  // Los empaques de cada producto, juntos y por id de producto. Los de un producto que no
  // está en la lista (dado de baja, o dado de alta después de leer los productos) no se muestran.
  // El mapa de id a producto se arma solo si hay empaques que repartir.
  const empaquesRepartidos = Promise.all([armados, empaques]).then(
    ([{ lista }, [deProducto, ids, nombres, factores, codigos, precios, costos, seVende]]) => {
      if (deProducto.length === 0) return true;
      const porId = new Map<string, ArticuloCatalogo>();
      for (const articulo of lista) porId.set(articulo.id, articulo);
      const fila = (j: number): PresentacionCatalogo => ({
        id: ids[j]!,
        nombre: nombres[j]!,
        factorMilesimas: factores[j]!,
        codigo: codigos[j]!,
        precioCentavos: precios[j]!,
        costoCentavos: costos[j]!,
        seVende: seVende[j] === 1,
      });
      return porTandas(deProducto, (clave, desde, hasta) => {
        const articulo = porId.get(clave);
        if (articulo) articulo.presentaciones = armarTanda(desde, hasta, fila);
        return true;
      });
    },
  );
  const [{ lista }, ...repartidas] = await Promise.all([
    armados,
    empaquesRepartidos,
    repartir(
      escalones,
      ([, desde, precios]) =>
        (j) => ({ desdeMilesimas: desde[j]!, precioCentavos: precios[j]! }),
      (articulo, de) => (articulo.preciosCantidad = de),
    ),
    repartir(
      preciosLista,
      ([, listas, precios]) =>
        (j) => ({ listaPreciosId: listas[j]!, precioCentavos: precios[j]! }),
      (articulo, de) => (articulo.preciosLista = de),
    ),
    // Una fila por producto, en su mismo lugar.
    Promise.all([armados, existencia]).then(([{ lista, filas }, [deFila, sumas]]) => {
      if (deFila.length !== filas.length) return false;
      for (let j = 0; j < deFila.length; j++) {
        if (deFila[j] !== filas[j]) return false;
        lista[j]!.existenciaMilesimas = sumas[j]!;
      }
      return true;
    }),
  ]);
  return repartidas.every(Boolean) ? lista : null;
}
/**
 * Llama a `tanda` con cada tramo [desde, hasta) de filas seguidas con la misma clave; se detiene
 * y da false en cuanto `tanda` da false.
 */
function porTandas<K>(claves: readonly K[], tanda: (clave: K, desde: number, hasta: number) => boolean): boolean {
  const n = claves.length;
  for (let desde = 0; desde < n; ) {
    const clave = claves[desde]!;
    let hasta = desde + 1;
    while (hasta < n && claves[hasta] === clave) hasta++;
    if (!tanda(clave, desde, hasta)) return false;
    desde = hasta;
  }
  return true;
}

/** Las filas [desde, hasta) armadas, en una lista de su largo justo (crecer de a uno cuesta memoria en 100,000 filas). */
function armarTanda<T>(desde: number, hasta: number, fila: (j: number) => T): T[] {
  const de = new Array<T>(hasta - desde);
  for (let j = desde; j < hasta; j++) de[j - desde] = fila(j);
  return de;
}

function armarProductos(
  negocioId: string,
  [idsCategoria, nombresCategoria]: z.output<typeof columnasCategorias.esquema>,
  [idsUnidad, abreviaturas, fracciones]: z.output<typeof columnasUnidades.esquema>,
  [filas, ids, nombres, codigos, categoriasId, unidadesId, precios, costos, minimos, llevanIva, tienenCaducidad, diasAviso]: z.output<
    typeof columnasProductos.esquema
  >,
): { lista: ArticuloCatalogo[]; filas: number[] } {
  const categorias = new Map(idsCategoria.map((id, j) => [id, nombresCategoria[j]!]));
  const unidades = new Map(idsUnidad.map((id, j) => [id, { abreviatura: abreviaturas[j]!, permiteFraccion: fracciones[j] === 1 }]));
  const n = ids.length;
  const lista = new Array<ArticuloCatalogo>(n);
  for (let j = 0; j < n; j++) {
    const g = categoriasId[j]!;
    const u = unidadesId[j]!;
    const unidad = u === null ? undefined : unidades.get(u);
    lista[j] = {
      id: ids[j]!,
      negocioId,
      nombre: nombres[j]!,
      codigo: codigos[j]!,
      categoriaId: g,
      unidadId: u,
      precioCentavos: precios[j]!,
      costoCentavos: costos[j]!,
      minimoMilesimas: minimos[j]!,
      llevaIva: llevanIva[j] === 1,
      tieneCaducidad: tienenCaducidad[j] === 1,
      diasAvisoCaducidad: diasAviso[j]!,
      anuladoEn: null,
      categoriaNombre: g === null ? null : (categorias.get(g) ?? null),
      unidadAbreviatura: unidad?.abreviatura ?? null,
      // Sin unidad (o con una que ya no se lee) no hay por qué exigir enteros.
      permiteFraccion: unidad?.permiteFraccion ?? true,
      existenciaMilesimas: 0,
      presentaciones: [],
      preciosCantidad: [],
      preciosLista: [],
    };
  }
  return { lista, filas };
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
  `${SUMA_EXISTENCIA} AS e, ` +
  `${MAYOR_EMPAQUE('nombre')} AS en, ${MAYOR_EMPAQUE('factor_milesimas')} AS ef ` +
  'FROM articulo a LEFT JOIN categoria g ON g.id = a.categoria_id AND g.negocio_id = a.negocio_id ' +
  'LEFT JOIN unidad u ON u.id = a.unidad_id AND u.negocio_id = a.negocio_id ' +
  `${VIGENTES} ORDER BY a.nombre COLLATE NOCASE, a.id`;

const columnasExistencias = columnasRevisadas('existencias', [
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
  const { esquema, columnas } = columnasExistencias;
  const [ids, nombres, codigos, categorias, unidades, precios, costos, minimos, existencias, empaques, factores] = esquema.parse(
    await consultarEnColumnas(adaptador, SQL_EXISTENCIAS, [negocioId], columnas),
  );
  const n = ids.length;
  const lista = new Array<ArticuloExistencias>(n);
  for (let j = 0; j < n; j++) {
    const en = empaques[j]!;
    const ef = factores[j]!;
    lista[j] = {
      id: ids[j]!,
      nombre: nombres[j]!,
      codigo: codigos[j]!,
      categoriaNombre: categorias[j]!,
      unidadAbreviatura: unidades[j]!,
      precioCentavos: precios[j]!,
      costoCentavos: costos[j]!,
      minimoMilesimas: minimos[j]!,
      existenciaMilesimas: existencias[j]!,
      presentaciones: en === null || ef === null ? [] : [{ nombre: en, factorMilesimas: ef }],
    };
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
