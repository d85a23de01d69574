// Repositorios del catálogo sobre el adaptador de la base. Cada sentencia
// filtra por `negocio_id`; cada escritura es un solo lote con su rastro al final.
import { z } from 'zod';
import { leerAjusteDispositivo, sentenciaAjusteDispositivo } from '../equipo';
import { sentenciaMovimientoInventario } from '../existencias';
import type { AdaptadorBase } from '../../plataforma/baseDatos';
import { generarId, sentenciaCambioPendiente, sentenciasDeRastro, type GeneradorId, type ParametroSentencia, type Rastro, type Sentencia } from '../../nucleo';
import type {
  Anulacion,
  Articulo,
  Categoria,
  CategoriaListada,
  CategoriaParaElegir,
  ListaPrecios,
  MovimientoInicial,
  PrecioCantidad,
  PrecioLista,
  PreciosArticulo,
  Presentacion,
  Unidad,
  UnidadListada,
  UnidadParaElegir,
} from './tipos';
import { hayFila as hay, leerFilas as filas, entero, enteroONulo, texto, textoONulo } from '../../plataforma/filas';

/** Lo que este módulo usa del adaptador de la base. */
export type AdaptadorCatalogo = Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>;

async function cuenta(adaptador: AdaptadorCatalogo, sql: string, parametros: ParametroSentencia[]): Promise<number> {
  const [f] = await filas(adaptador, z.object({ n: entero }), sql, parametros);
  return f?.n ?? 0;
}

const unoCero = (valor: boolean) => (valor ? 1 : 0);

// ------------------------------------------------------ categorías y unidades

// Categorías y listas de precios se leen con las mismas columnas.
const filaConNombre = z.object({ id: texto, negocio_id: texto, nombre: texto, anulado_en: textoONulo });
const filaUnidad = z.object({
  id: texto,
  negocio_id: texto,
  nombre: texto,
  abreviatura: texto,
  permite_fraccion: entero,
  anulado_en: textoONulo,
});

function unidadDeFila(f: z.infer<typeof filaUnidad>): Unidad {
  return {
    id: f.id,
    negocioId: f.negocio_id,
    nombre: f.nombre,
    abreviatura: f.abreviatura,
    permiteFraccion: f.permite_fraccion === 1,
    anuladoEn: f.anulado_en,
  };
}

async function buscarCategoria(adaptador: AdaptadorCatalogo, negocioId: string, id: string): Promise<Categoria | null> {
  const [f] = await filas(adaptador, filaConNombre, 'SELECT id, negocio_id, nombre, anulado_en FROM categoria WHERE negocio_id = ? AND id = ?', [
    negocioId,
    id,
  ]);
  return f ? { id: f.id, negocioId: f.negocio_id, nombre: f.nombre, anuladoEn: f.anulado_en } : null;
}

async function buscarUnidad(adaptador: AdaptadorCatalogo, negocioId: string, id: string): Promise<Unidad | null> {
  const [f] = await filas(
    adaptador,
    filaUnidad,
    'SELECT id, negocio_id, nombre, abreviatura, permite_fraccion, anulado_en FROM unidad WHERE negocio_id = ? AND id = ?',
    [negocioId, id],
  );
  return f ? unidadDeFila(f) : null;
}

// Las vigentes por nombre sin distinguir mayúsculas; con la cuenta de sus productos vigentes o sin
// ella: contarlos recorre el índice de todo el catálogo, y quien solo las ofrece para elegir no la usa.
const cuentaProductos = (alias: string, columna: string) =>
  `, (SELECT count(*) FROM articulo a WHERE a.negocio_id = ${alias}.negocio_id AND a.${columna} = ${alias}.id AND a.anulado_en IS NULL) AS productos`;
const sqlCategorias = (conCuenta: boolean) =>
  `SELECT c.id, c.nombre${conCuenta ? cuentaProductos('c', 'categoria_id') : ''} FROM categoria c ` +
  'WHERE c.negocio_id = ? AND c.anulado_en IS NULL ORDER BY c.nombre COLLATE NOCASE, c.id';
const sqlUnidades = (conCuenta: boolean) =>
  `SELECT u.id, u.nombre, u.abreviatura, u.permite_fraccion${conCuenta ? cuentaProductos('u', 'unidad_id') : ''} FROM unidad u ` +
  'WHERE u.negocio_id = ? AND u.anulado_en IS NULL ORDER BY u.nombre COLLATE NOCASE, u.id';
const filaUnidadListada = z.object({ id: texto, nombre: texto, abreviatura: texto, permite_fraccion: entero });
const unidadListada = (f: z.output<typeof filaUnidadListada>) => ({
  id: f.id,
  nombre: f.nombre,
  abreviatura: f.abreviatura,
  permiteFraccion: f.permite_fraccion === 1,
});

/** Categorías vigentes por nombre sin distinguir mayúsculas, con sus productos vigentes. */
export async function listarCategorias(adaptador: AdaptadorCatalogo, negocioId: string): Promise<CategoriaListada[]> {
  return filas(adaptador, z.object({ id: texto, nombre: texto, productos: entero }), sqlCategorias(true), [negocioId]);
}

/** Las mismas categorías sin contar sus productos: para elegir una. */
export async function listarCategoriasParaElegir(adaptador: AdaptadorCatalogo, negocioId: string): Promise<CategoriaParaElegir[]> {
  return filas(adaptador, z.object({ id: texto, nombre: texto }), sqlCategorias(false), [negocioId]);
}

/** Unidades vigentes en el mismo orden, con sus productos vigentes. */
export async function listarUnidades(adaptador: AdaptadorCatalogo, negocioId: string): Promise<UnidadListada[]> {
  const lista = await filas(adaptador, filaUnidadListada.extend({ productos: entero }), sqlUnidades(true), [negocioId]);
  return lista.map((f) => ({ ...unidadListada(f), productos: f.productos }));
}

/** Las mismas unidades sin contar sus productos: para elegir una. */
export async function listarUnidadesParaElegir(adaptador: AdaptadorCatalogo, negocioId: string): Promise<UnidadParaElegir[]> {
  return (await filas(adaptador, filaUnidadListada, sqlUnidades(false), [negocioId])).map(unidadListada);
}

// ------------------------------------------------------------- productos

const COLUMNAS_ARTICULO =
  'id, negocio_id, nombre, codigo, categoria_id, unidad_id, precio_centavos, costo_centavos, minimo_milesimas, ' +
  'lleva_iva, tiene_caducidad, dias_aviso_caducidad, anulado_en';

export const filaArticulo = z.object({
  id: texto,
  negocio_id: texto,
  nombre: texto,
  codigo: textoONulo,
  categoria_id: textoONulo,
  unidad_id: textoONulo,
  precio_centavos: entero,
  costo_centavos: enteroONulo,
  minimo_milesimas: enteroONulo,
  lleva_iva: entero,
  tiene_caducidad: entero,
  dias_aviso_caducidad: enteroONulo,
  anulado_en: textoONulo,
});

export function articuloDeFila(f: z.infer<typeof filaArticulo>): Articulo {
  return {
    id: f.id,
    negocioId: f.negocio_id,
    nombre: f.nombre,
    codigo: f.codigo,
    categoriaId: f.categoria_id,
    unidadId: f.unidad_id,
    precioCentavos: f.precio_centavos,
    costoCentavos: f.costo_centavos,
    minimoMilesimas: f.minimo_milesimas,
    llevaIva: f.lleva_iva === 1,
    tieneCaducidad: f.tiene_caducidad === 1,
    diasAvisoCaducidad: f.dias_aviso_caducidad,
    anuladoEn: f.anulado_en,
  };
}

async function buscarArticulo(adaptador: AdaptadorCatalogo, negocioId: string, id: string): Promise<Articulo | null> {
  const [f] = await filas(adaptador, filaArticulo, `SELECT ${COLUMNAS_ARTICULO} FROM articulo WHERE negocio_id = ? AND id = ?`, [
    negocioId,
    id,
  ]);
  return f ? articuloDeFila(f) : null;
}

// Un producto dado de baja suelta los códigos de sus empaques: el empaque que
// quedó vigente de una baja vieja ya no cuenta, y el guardado que reusa su
// código lo anula en el mismo lote (ver `sentenciasLiberarCodigos`).
const SQL_CODIGO_EN_EMPAQUE =
  'EXISTS (SELECT 1 FROM presentacion p WHERE p.negocio_id = ? AND p.codigo = ? AND p.anulado_en IS NULL AND p.articulo_id IS NOT ? ' +
  'AND EXISTS (SELECT 1 FROM articulo a WHERE a.negocio_id = p.negocio_id AND a.id = p.articulo_id AND a.anulado_en IS NULL))';

const MOTIVO_EMPAQUE_DE_BAJA = 'El producto se dio de baja';

const filaEmpaqueDeBaja = z.object({ id: texto, articulo_id: texto });

/**
 * Anula los empaques vigentes de productos ya dados de baja que tienen alguno
 * de estos códigos, para que el índice único no choque con quien los reusa.
 * Cada producto tocado sube su versión una vez y va a la cola.
 */
export async function sentenciasLiberarCodigos(
  adaptador: AdaptadorCatalogo,
  negocioId: string,
  codigos: readonly (string | null)[],
  instante: string,
  actorId: string,
): Promise<Sentencia[]> {
  const unicos = [...new Set(codigos.filter((c): c is string => c !== null))];
  if (unicos.length === 0) return [];
  const viejos = await filas(
    adaptador,
    filaEmpaqueDeBaja,
    'SELECT p.id, p.articulo_id FROM presentacion p JOIN articulo a ON a.negocio_id = p.negocio_id AND a.id = p.articulo_id ' +
      `WHERE p.negocio_id = ? AND p.anulado_en IS NULL AND a.anulado_en IS NOT NULL AND p.codigo IN (${unicos.map(() => '?').join(', ')}) ORDER BY p.id`,
    [negocioId, ...unicos],
  );
  const sentencias: Sentencia[] = [];
  for (const articuloId of new Set(viejos.map((v) => v.articulo_id))) {
    sentencias.push(
      { sql: 'UPDATE articulo SET version = version + 1 WHERE negocio_id = ? AND id = ?', parametros: [negocioId, articuloId] },
      sentenciaCambioPendiente({ id: generarId(), negocioId, entidad: 'articulo', entidadId: articuloId, operacion: 'actualizar', creadoEn: instante }),
    );
  }
  for (const v of viejos)
    sentencias.push({
      sql: 'UPDATE presentacion SET anulado_en = ?, anulado_por = ?, motivo_anulacion = ?, version = version + 1 WHERE negocio_id = ? AND id = ? AND anulado_en IS NULL',
      parametros: [instante, actorId, MOTIVO_EMPAQUE_DE_BAJA, negocioId, v.id],
    });
  return sentencias;
}
const SQL_CODIGO_EN_PRODUCTO =
  'EXISTS (SELECT 1 FROM articulo WHERE negocio_id = ? AND codigo = ? AND anulado_en IS NULL AND id IS NOT ?)';

function sqlInsertarArticulo(a: Articulo, creadoEn: string): Sentencia {
  return {
    sql:
      'INSERT INTO articulo (id, negocio_id, creado_en, nombre, codigo, categoria_id, unidad_id, precio_centavos, costo_centavos, ' +
      'minimo_milesimas, lleva_iva, tiene_caducidad, dias_aviso_caducidad) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)',
    parametros: [
      a.id,
      a.negocioId,
      creadoEn,
      a.nombre,
      a.codigo,
      a.categoriaId,
      a.unidadId,
      a.precioCentavos,
      a.costoCentavos,
      a.minimoMilesimas,
      unoCero(a.llevaIva),
      unoCero(a.tieneCaducidad),
      a.diasAvisoCaducidad,
    ],
  };
}

function sqlCambiarArticulo(a: Articulo): Sentencia {
  return {
    sql:
      'UPDATE articulo SET nombre = ?, codigo = ?, categoria_id = ?, unidad_id = ?, precio_centavos = ?, costo_centavos = ?, ' +
      'minimo_milesimas = ?, lleva_iva = ?, tiene_caducidad = ?, dias_aviso_caducidad = ?, version = version + 1 ' +
      'WHERE negocio_id = ? AND id = ?',
    parametros: [
      a.nombre,
      a.codigo,
      a.categoriaId,
      a.unidadId,
      a.precioCentavos,
      a.costoCentavos,
      a.minimoMilesimas,
      unoCero(a.llevaIva),
      unoCero(a.tieneCaducidad),
      a.diasAvisoCaducidad,
      a.negocioId,
      a.id,
    ],
  };
}

function sqlMovimientoInicial(negocioId: string, m: MovimientoInicial, creadoEn: string): Sentencia {
  return sentenciaMovimientoInventario({ ...m, negocioId, creadoEn, tipo: 'entrada_inicial', motivo: null });
}

function sqlAnular(tabla: 'categoria' | 'unidad' | 'articulo', a: Anulacion): Sentencia {
  return {
    sql:
      `UPDATE ${tabla} SET anulado_en = ?, anulado_por = ?, motivo_anulacion = ?, version = version + 1 ` +
      'WHERE negocio_id = ? AND id = ? AND anulado_en IS NULL',
    parametros: [a.anuladoEn, a.anuladoPor, a.motivo, a.negocioId, a.id],
  };
}

export interface RepositorioCatalogo {
  buscarCategoria(negocioId: string, id: string): Promise<Categoria | null>;
  existeCategoriaConNombre(negocioId: string, nombre: string, dejarFuera?: string): Promise<boolean>;
  contarArticulosDeCategoria(negocioId: string, id: string): Promise<number>;
  guardarCategoriaNueva(categoria: { id: string; negocioId: string; nombre: string }, rastro: Rastro): Promise<void>;
  guardarNombreCategoria(negocioId: string, id: string, nombre: string, rastro: Rastro): Promise<void>;
  guardarAnulacionCategoria(anulacion: Anulacion, rastro: Rastro): Promise<void>;

  buscarUnidad(negocioId: string, id: string): Promise<Unidad | null>;
  existeUnidadConNombre(negocioId: string, nombre: string, dejarFuera?: string): Promise<boolean>;
  contarArticulosDeUnidad(negocioId: string, id: string): Promise<number>;
  guardarUnidadNueva(unidad: Omit<Unidad, 'anuladoEn'>, rastro: Rastro): Promise<void>;
  guardarCambiosUnidad(unidad: Omit<Unidad, 'anuladoEn'>, rastro: Rastro): Promise<void>;
  guardarAnulacionUnidad(anulacion: Anulacion, rastro: Rastro): Promise<void>;

  buscarArticulo(negocioId: string, id: string): Promise<Articulo | null>;
  /** Un producto vigente distinto del dejado fuera tiene el código, o lo tiene un empaque vigente. */
  existeCodigo(negocioId: string, codigo: string, dejarFuera?: string): Promise<boolean>;
  leerExistencia(negocioId: string, articuloId: string): Promise<number>;
  guardarArticuloNuevo(articulo: Articulo, movimiento: MovimientoInicial | null, rastro: Rastro): Promise<void>;
  guardarCambiosArticulo(articulo: Articulo, rastro: Rastro): Promise<void>;
  guardarAnulacionArticulo(anulacion: Anulacion, rastro: Rastro): Promise<void>;
}

export function repositorioCatalogo(adaptador: AdaptadorCatalogo): RepositorioCatalogo {
  const lote = (sentencias: Sentencia[], rastro: Rastro) => adaptador.ejecutarLote([...sentencias, ...sentenciasDeRastro(rastro)]);
  // Tablas y columnas son fijas de este archivo; lo que llega de fuera va siempre como parámetro.
  const existeConNombre = (tabla: 'categoria' | 'unidad', negocioId: string, nombre: string, dejarFuera?: string) =>
    hay(
      adaptador,
      `SELECT EXISTS (SELECT 1 FROM ${tabla} WHERE negocio_id = ? AND nombre = ? AND anulado_en IS NULL AND id IS NOT ?) AS hay`,
      [negocioId, nombre, dejarFuera ?? null],
    );
  const contarArticulosCon = (columna: 'categoria_id' | 'unidad_id', negocioId: string, id: string) =>
    cuenta(adaptador, `SELECT count(*) AS n FROM articulo WHERE negocio_id = ? AND ${columna} = ? AND anulado_en IS NULL`, [negocioId, id]);
  return {
    buscarCategoria: (negocioId, id) => buscarCategoria(adaptador, negocioId, id),
    existeCategoriaConNombre: (negocioId, nombre, dejarFuera) =>
      existeConNombre('categoria', negocioId, nombre, dejarFuera),
    contarArticulosDeCategoria: (negocioId, id) =>
      contarArticulosCon('categoria_id', negocioId, id),
    guardarCategoriaNueva: (c, rastro) =>
      lote(
        [
          {
            sql: 'INSERT INTO categoria (id, negocio_id, nombre, creado_en) VALUES (?, ?, ?, ?)',
            parametros: [c.id, c.negocioId, c.nombre, rastro.bitacora.creadoEn],
          },
        ],
        rastro,
      ),
    guardarNombreCategoria: (negocioId, id, nombre, rastro) =>
      lote(
        [
          {
            sql: 'UPDATE categoria SET nombre = ?, version = version + 1 WHERE negocio_id = ? AND id = ? AND anulado_en IS NULL',
            parametros: [nombre, negocioId, id],
          },
        ],
        rastro,
      ),
    guardarAnulacionCategoria: (a, rastro) => lote([sqlAnular('categoria', a)], rastro),

    buscarUnidad: (negocioId, id) => buscarUnidad(adaptador, negocioId, id),
    existeUnidadConNombre: (negocioId, nombre, dejarFuera) =>
      existeConNombre('unidad', negocioId, nombre, dejarFuera),
    contarArticulosDeUnidad: (negocioId, id) =>
      contarArticulosCon('unidad_id', negocioId, id),
    guardarUnidadNueva: (u, rastro) =>
      lote(
        [
          {
            sql: 'INSERT INTO unidad (id, negocio_id, nombre, abreviatura, permite_fraccion, creado_en) VALUES (?, ?, ?, ?, ?, ?)',
            parametros: [u.id, u.negocioId, u.nombre, u.abreviatura, unoCero(u.permiteFraccion), rastro.bitacora.creadoEn],
          },
        ],
        rastro,
      ),
    guardarCambiosUnidad: (u, rastro) =>
      lote(
        [
          {
            sql:
              'UPDATE unidad SET nombre = ?, abreviatura = ?, permite_fraccion = ?, version = version + 1 ' +
              'WHERE negocio_id = ? AND id = ? AND anulado_en IS NULL',
            parametros: [u.nombre, u.abreviatura, unoCero(u.permiteFraccion), u.negocioId, u.id],
          },
        ],
        rastro,
      ),
    guardarAnulacionUnidad: (a, rastro) => lote([sqlAnular('unidad', a)], rastro),

    buscarArticulo: (negocioId, id) => buscarArticulo(adaptador, negocioId, id),
    existeCodigo: (negocioId, codigo, dejarFuera) =>
      hay(adaptador, `SELECT (${SQL_CODIGO_EN_PRODUCTO} OR ${SQL_CODIGO_EN_EMPAQUE}) AS hay`, [
        negocioId,
        codigo,
        dejarFuera ?? null,
        negocioId,
        codigo,
        null,
      ]),
    leerExistencia: (negocioId, articuloId) =>
      cuenta(
        adaptador,
        'SELECT coalesce(sum(cantidad_milesimas), 0) AS n FROM movimiento_inventario WHERE negocio_id = ? AND articulo_id = ?',
        [negocioId, articuloId],
      ),
    guardarArticuloNuevo: async (a, movimiento, rastro) => {
      const creadoEn = rastro.bitacora.creadoEn;
      const sentencias = await sentenciasLiberarCodigos(adaptador, a.negocioId, [a.codigo], creadoEn, rastro.bitacora.usuarioId);
      sentencias.push(sqlInsertarArticulo(a, creadoEn));
      if (movimiento) sentencias.push(sqlMovimientoInicial(a.negocioId, movimiento, creadoEn));
      return lote(sentencias, rastro);
    },
    guardarCambiosArticulo: async (a, rastro) => {
      const sentencias = await sentenciasLiberarCodigos(adaptador, a.negocioId, [a.codigo], rastro.bitacora.creadoEn, rastro.bitacora.usuarioId);
      return lote([...sentencias, sqlCambiarArticulo(a)], rastro);
    },
    // Sus empaques se anulan con él: viajan en su documento, que sube de versión una sola vez.
    guardarAnulacionArticulo: (a, rastro) =>
      lote(
        [
          sqlAnular('articulo', a),
          {
            sql:
              'UPDATE presentacion SET anulado_en = ?, anulado_por = ?, motivo_anulacion = ?, version = version + 1 ' +
              'WHERE negocio_id = ? AND articulo_id = ? AND anulado_en IS NULL',
            parametros: [a.anuladoEn, a.anuladoPor, MOTIVO_EMPAQUE_DE_BAJA, a.negocioId, a.id],
          },
        ],
        rastro,
      ),
  };
}

// ------------------------------------------------ el editor de productos

const filaPresentacion = z.object({
  id: texto,
  negocio_id: texto,
  articulo_id: texto,
  nombre: texto,
  factor_milesimas: entero,
  codigo: textoONulo,
  precio_centavos: enteroONulo,
  costo_centavos: enteroONulo,
  se_vende: entero,
  anulado_en: textoONulo,
});

async function listarPresentaciones(adaptador: AdaptadorCatalogo, negocioId: string, articuloId: string): Promise<Presentacion[]> {
  const lista = await filas(
    adaptador,
    filaPresentacion,
    'SELECT id, negocio_id, articulo_id, nombre, factor_milesimas, codigo, precio_centavos, costo_centavos, se_vende, anulado_en ' +
      'FROM presentacion WHERE negocio_id = ? AND articulo_id = ? AND anulado_en IS NULL ' +
      'ORDER BY factor_milesimas DESC, nombre COLLATE NOCASE, id',
    [negocioId, articuloId],
  );
  return lista.map((f) => ({
    id: f.id,
    negocioId: f.negocio_id,
    articuloId: f.articulo_id,
    nombre: f.nombre,
    factorMilesimas: f.factor_milesimas,
    codigo: f.codigo,
    precioCentavos: f.precio_centavos,
    costoCentavos: f.costo_centavos,
    seVende: f.se_vende === 1,
    anuladoEn: f.anulado_en,
  }));
}

async function listarPreciosCantidad(adaptador: AdaptadorCatalogo, negocioId: string, articuloId: string): Promise<PrecioCantidad[]> {
  const lista = await filas(
    adaptador,
    z.object({ id: texto, desde_milesimas: entero, precio_centavos: entero }),
    'SELECT id, desde_milesimas, precio_centavos FROM precio_cantidad WHERE negocio_id = ? AND articulo_id = ? AND anulado_en IS NULL ' +
      'ORDER BY desde_milesimas',
    [negocioId, articuloId],
  );
  return lista.map((f) => ({
    id: f.id,
    negocioId,
    articuloId,
    desdeMilesimas: f.desde_milesimas,
    precioCentavos: f.precio_centavos,
    anuladoEn: null,
  }));
}

async function listarPreciosLista(adaptador: AdaptadorCatalogo, negocioId: string, articuloId: string): Promise<PrecioLista[]> {
  const lista = await filas(
    adaptador,
    z.object({ id: texto, lista_precios_id: texto, precio_centavos: entero, lista_nombre: texto }),
    'SELECT p.id, p.lista_precios_id, p.precio_centavos, l.nombre AS lista_nombre FROM precio_lista p ' +
      'JOIN lista_precios l ON l.id = p.lista_precios_id AND l.negocio_id = p.negocio_id ' +
      'WHERE p.negocio_id = ? AND p.articulo_id = ? AND p.anulado_en IS NULL AND l.anulado_en IS NULL ' +
      'ORDER BY l.nombre COLLATE NOCASE, l.id',
    [negocioId, articuloId],
  );
  return lista.map((f) => ({ id: f.id, listaPreciosId: f.lista_precios_id, precioCentavos: f.precio_centavos, listaNombre: f.lista_nombre }));
}

async function buscarListaPrecios(adaptador: AdaptadorCatalogo, negocioId: string, id: string): Promise<ListaPrecios | null> {
  const [f] = await filas(adaptador, filaConNombre, 'SELECT id, negocio_id, nombre, anulado_en FROM lista_precios WHERE negocio_id = ? AND id = ?', [
    negocioId,
    id,
  ]);
  return f ? { id: f.id, negocioId: f.negocio_id, nombre: f.nombre, anuladoEn: f.anulado_en } : null;
}

/** Las listas vigentes por nombre, para las columnas de precio del editor de productos. */
export async function leerListasVigentes(adaptador: AdaptadorCatalogo, negocioId: string): Promise<ListaPrecios[]> {
  const lista = await filas(
    adaptador,
    filaConNombre,
    'SELECT id, negocio_id, nombre, anulado_en FROM lista_precios WHERE negocio_id = ? AND anulado_en IS NULL ORDER BY nombre COLLATE NOCASE, id',
    [negocioId],
  );
  return lista.map((f) => ({ id: f.id, negocioId: f.negocio_id, nombre: f.nombre, anuladoEn: f.anulado_en }));
}

/** Cambios de precios por cantidad y de lista de un producto, listos para su lote. */
export interface CambiosPrecios {
  escalonesNuevos: { id: string; desdeMilesimas: number; precioCentavos: number }[];
  escalonesCambiados: { id: string; precioCentavos: number }[];
  escalonesAnulados: { id: string }[];
  listaNuevos: { id: string; listaPreciosId: string; precioCentavos: number }[];
  listaCambiados: { id: string; precioCentavos: number }[];
  listaAnulados: { id: string }[];
}

export function sinCambiosPrecios(): CambiosPrecios {
  return { escalonesNuevos: [], escalonesCambiados: [], escalonesAnulados: [], listaNuevos: [], listaCambiados: [], listaAnulados: [] };
}

export interface MarcoPrecios {
  negocioId: string;
  articuloId: string;
  /** Instante de la bitácora: `creado_en` de lo nuevo y `anulado_en` de lo quitado. */
  instante: string;
  actorId: string;
}

/**
 * Sentencias de precios por cantidad y de lista: bajas, luego cambios de
 * precio, luego altas, los escalones antes que los de lista en cada grupo. Así
 * una cantidad que cambia (baja y alta) nunca choca con el índice único.
 */
export function sentenciasDePrecios(c: CambiosPrecios, m: MarcoPrecios): Sentencia[] {
  const anular = (tabla: string) => (p: { id: string }): Sentencia => ({
    sql:
      `UPDATE ${tabla} SET anulado_en = ?, anulado_por = ?, motivo_anulacion = 'Se quitó el precio', version = version + 1 ` +
      'WHERE negocio_id = ? AND articulo_id = ? AND id = ? AND anulado_en IS NULL',
    parametros: [m.instante, m.actorId, m.negocioId, m.articuloId, p.id],
  });
  const cambiar = (tabla: string) => (p: { id: string; precioCentavos: number }): Sentencia => ({
    sql: `UPDATE ${tabla} SET precio_centavos = ?, version = version + 1 WHERE negocio_id = ? AND articulo_id = ? AND id = ? AND anulado_en IS NULL`,
    parametros: [p.precioCentavos, m.negocioId, m.articuloId, p.id],
  });
  return [
    ...c.escalonesAnulados.map(anular('precio_cantidad')),
    ...c.listaAnulados.map(anular('precio_lista')),
    ...c.escalonesCambiados.map(cambiar('precio_cantidad')),
    ...c.listaCambiados.map(cambiar('precio_lista')),
    ...c.escalonesNuevos.map(
      (e): Sentencia => ({
        sql:
          'INSERT INTO precio_cantidad (id, negocio_id, creado_en, articulo_id, desde_milesimas, precio_centavos) VALUES (?, ?, ?, ?, ?, ?)',
        parametros: [e.id, m.negocioId, m.instante, m.articuloId, e.desdeMilesimas, e.precioCentavos],
      }),
    ),
    ...c.listaNuevos.map(
      (p): Sentencia => ({
        sql:
          'INSERT INTO precio_lista (id, negocio_id, creado_en, articulo_id, lista_precios_id, precio_centavos) VALUES (?, ?, ?, ?, ?, ?)',
        parametros: [p.id, m.negocioId, m.instante, m.articuloId, p.listaPreciosId, p.precioCentavos],
      }),
    ),
  ];
}

export interface GuardadoProducto {
  negocioId: string;
  articuloId: string;
  actorId: string;
  articuloNuevo: Articulo | null;
  movimiento: MovimientoInicial | null;
  articuloCambiado: Articulo | null;
  presentacionesNuevas: Presentacion[];
  presentacionesCambiadas: Presentacion[];
  /** Ids de los empaques vigentes que se quitaron. */
  presentacionesAnuladas: string[];
  precios: CambiosPrecios;
  rastros: Rastro[];
}

// Nombre provisional de un empaque mientras otro del mismo producto toma el
// suyo. Empieza con un carácter de control, que nadie teclea en un nombre.
const nombreProvisional = (id: string) => `\u0001${id}`;

/** Sentencias del guardado del editor en su orden; ninguna si no hay bitácora. */
export function sentenciasGuardarProducto(g: GuardadoProducto): Sentencia[] {
  const primero = g.rastros[0];
  if (!primero) return [];
  const instante = primero.bitacora.creadoEn;
  const sentencias: Sentencia[] = [];

  if (g.articuloNuevo) {
    sentencias.push(sqlInsertarArticulo(g.articuloNuevo, instante));
    if (g.movimiento) sentencias.push(sqlMovimientoInicial(g.negocioId, g.movimiento, instante));
  } else if (g.articuloCambiado) {
    sentencias.push(sqlCambiarArticulo(g.articuloCambiado));
  } else {
    // Empaques y precios viajan en el documento del producto: su versión sube una vez.
    sentencias.push({ sql: 'UPDATE articulo SET version = version + 1 WHERE negocio_id = ? AND id = ?', parametros: [g.negocioId, g.articuloId] });
  }

  const delProducto = 'WHERE negocio_id = ? AND articulo_id = ? AND id = ? AND anulado_en IS NULL';
  for (const id of g.presentacionesAnuladas)
    sentencias.push({
      sql: `UPDATE presentacion SET anulado_en = ?, anulado_por = ?, motivo_anulacion = ?, version = version + 1 ${delProducto}`,
      parametros: [instante, g.actorId, 'Se quitó del producto', g.negocioId, g.articuloId, id],
    });
  // Dos empaques que se cambian el nombre o el código entre sí chocarían con
  // los índices únicos a media actualización: primero se sueltan esos valores.
  if (g.presentacionesCambiadas.length > 1)
    for (const p of g.presentacionesCambiadas)
      sentencias.push({
        sql: `UPDATE presentacion SET nombre = ?, codigo = NULL ${delProducto}`,
        parametros: [nombreProvisional(p.id), g.negocioId, g.articuloId, p.id],
      });
  for (const p of g.presentacionesCambiadas)
    sentencias.push({
      sql:
        'UPDATE presentacion SET nombre = ?, factor_milesimas = ?, codigo = ?, precio_centavos = ?, costo_centavos = ?, se_vende = ?, ' +
        `version = version + 1 ${delProducto}`,
      parametros: [p.nombre, p.factorMilesimas, p.codigo, p.precioCentavos, p.costoCentavos, unoCero(p.seVende), g.negocioId, g.articuloId, p.id],
    });
  for (const p of g.presentacionesNuevas)
    sentencias.push({
      sql:
        'INSERT INTO presentacion (id, negocio_id, creado_en, articulo_id, nombre, factor_milesimas, codigo, precio_centavos, ' +
        'costo_centavos, se_vende) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)',
      parametros: [p.id, g.negocioId, instante, g.articuloId, p.nombre, p.factorMilesimas, p.codigo, p.precioCentavos, p.costoCentavos, unoCero(p.seVende)],
    });

  sentencias.push(...sentenciasDePrecios(g.precios, { negocioId: g.negocioId, articuloId: g.articuloId, instante, actorId: g.actorId }));
  for (const rastro of g.rastros) sentencias.push(...sentenciasDeRastro(rastro));
  return sentencias;
}

export interface RepositorioProducto {
  buscarArticulo(negocioId: string, id: string): Promise<Articulo | null>;
  buscarCategoria(negocioId: string, id: string): Promise<Categoria | null>;
  buscarUnidad(negocioId: string, id: string): Promise<Unidad | null>;
  listarPresentaciones(negocioId: string, articuloId: string): Promise<Presentacion[]>;
  /** Otro producto vigente tiene el código, o lo tiene un empaque vigente de otro producto. */
  codigoDeOtroProducto(negocioId: string, codigo: string, articuloId: string | null): Promise<boolean>;
  listarPreciosCantidad(negocioId: string, articuloId: string): Promise<PrecioCantidad[]>;
  listarPreciosLista(negocioId: string, articuloId: string): Promise<PrecioLista[]>;
  buscarListaPrecios(negocioId: string, id: string): Promise<ListaPrecios | null>;
  guardarProducto(guardado: GuardadoProducto): Promise<void>;
}

export function repositorioProducto(adaptador: AdaptadorCatalogo): RepositorioProducto {
  return {
    buscarArticulo: (negocioId, id) => buscarArticulo(adaptador, negocioId, id),
    buscarCategoria: (negocioId, id) => buscarCategoria(adaptador, negocioId, id),
    buscarUnidad: (negocioId, id) => buscarUnidad(adaptador, negocioId, id),
    listarPresentaciones: (negocioId, articuloId) => listarPresentaciones(adaptador, negocioId, articuloId),
    codigoDeOtroProducto: (negocioId, codigo, articuloId) =>
      hay(adaptador, `SELECT (${SQL_CODIGO_EN_PRODUCTO} OR ${SQL_CODIGO_EN_EMPAQUE}) AS hay`, [
        negocioId,
        codigo,
        articuloId,
        negocioId,
        codigo,
        articuloId,
      ]),
    listarPreciosCantidad: (negocioId, articuloId) => listarPreciosCantidad(adaptador, negocioId, articuloId),
    listarPreciosLista: (negocioId, articuloId) => listarPreciosLista(adaptador, negocioId, articuloId),
    buscarListaPrecios: (negocioId, id) => buscarListaPrecios(adaptador, negocioId, id),
    async guardarProducto(g) {
      const sentencias = sentenciasGuardarProducto(g);
      if (sentencias.length === 0) return;
      const codigos = [
        g.articuloNuevo?.codigo ?? g.articuloCambiado?.codigo ?? null,
        ...g.presentacionesNuevas.map((p) => p.codigo),
        ...g.presentacionesCambiadas.map((p) => p.codigo),
      ];
      const instante = g.rastros[0]?.bitacora.creadoEn ?? '';
      const liberar = await sentenciasLiberarCodigos(adaptador, g.negocioId, codigos, instante, g.actorId);
      await adaptador.ejecutarLote([...liberar, ...sentencias]);
    },
  };
}

// ------------------------------------------------------------ unidades base

export const unidadesBase: readonly { nombre: string; abreviatura: string; permiteFraccion: boolean }[] = Object.freeze([
  { nombre: 'Pieza', abreviatura: 'pza', permiteFraccion: false },
  { nombre: 'Kilo', abreviatura: 'kg', permiteFraccion: true },
  { nombre: 'Litro', abreviatura: 'L', permiteFraccion: true },
  { nombre: 'Metro', abreviatura: 'm', permiteFraccion: true },
]);

export const AJUSTE_UNIDADES_BASE = 'unidades_base_creadas';


export interface CreacionUnidadesBase {
  negocioId: string;
  generarId: GeneradorId;
  ahora: string;
}

/**
 * Crea las cuatro unidades base una vez por negocio en esta computadora. Sin
 * bitácora: no lo hizo nadie. Una unidad vigente con el mismo nombre (una base
 * vieja, una restauración que no dejó el ajuste) se respeta y no se repite,
 * para que el arranque nunca falle por el índice único de nombres.
 */
export async function crearUnidadesBase(adaptador: AdaptadorCatalogo, c: CreacionUnidadesBase): Promise<void> {
  if ((await leerAjusteDispositivo(adaptador, AJUSTE_UNIDADES_BASE)) === c.negocioId) return;
  const existentes = await filas(adaptador, z.object({ nombre: texto }), 'SELECT nombre FROM unidad WHERE negocio_id = ? AND anulado_en IS NULL', [
    c.negocioId,
  ]);
  const ocupados = new Set(existentes.map((u) => u.nombre));
  const lote: Sentencia[] = [];
  for (const u of unidadesBase) {
    if (ocupados.has(u.nombre)) continue;
    const id = c.generarId();
    lote.push(
      {
        sql: 'INSERT INTO unidad (id, negocio_id, nombre, abreviatura, permite_fraccion, creado_en) VALUES (?, ?, ?, ?, ?, ?)',
        parametros: [id, c.negocioId, u.nombre, u.abreviatura, unoCero(u.permiteFraccion), c.ahora],
      },
      sentenciaCambioPendiente({ id: c.generarId(), negocioId: c.negocioId, entidad: 'unidad', entidadId: id, operacion: 'crear', creadoEn: c.ahora }),
    );
  }
  lote.push(sentenciaAjusteDispositivo(AJUSTE_UNIDADES_BASE, c.negocioId, c.ahora));
  await adaptador.ejecutarLote(lote);
}

// ---------------------------------------------------- precios al vender

// Con `soloIds` la lectura se limita a esos productos (la venta pide unos pocos, no el catálogo).
const enIds = (columna: string, soloIds: readonly string[] | undefined) =>
  soloIds ? `AND ${columna} IN (${soloIds.map(() => '?').join(', ')}) ` : '';

const sqlEscalones = (soloIds?: readonly string[]) =>
  'SELECT articulo_id, desde_milesimas, precio_centavos FROM precio_cantidad WHERE negocio_id = ? AND anulado_en IS NULL ' +
  enIds('articulo_id', soloIds) +
  'ORDER BY articulo_id, desde_milesimas, id';

const sqlPreciosLista = (soloIds?: readonly string[]) =>
  'SELECT p.articulo_id, p.lista_precios_id, p.precio_centavos FROM precio_lista p ' +
  'JOIN lista_precios l ON l.id = p.lista_precios_id AND l.negocio_id = p.negocio_id ' +
  'WHERE p.negocio_id = ? AND p.anulado_en IS NULL AND l.anulado_en IS NULL ' +
  enIds('p.articulo_id', soloIds) +
  'ORDER BY p.articulo_id, l.nombre COLLATE NOCASE, l.id';

/** Las reglas de precio de un producto que no tiene ninguna. */
export function sinReglasDePrecio(): PreciosArticulo {
  return { preciosCantidad: [], preciosLista: [] };
}

/**
 * Las reglas de precio de cada producto del negocio: sus escalones vigentes y
 * sus precios en listas vigentes. Un producto que no aparece no tiene reglas
 * (`preciosDeArticulo` lo responde con las dos listas vacías).
 */
export async function leerPreciosPorArticulo(
  adaptador: AdaptadorCatalogo,
  negocioId: string,
  soloIds?: readonly string[],
): Promise<Map<string, PreciosArticulo>> {
  const parametros = [negocioId, ...(soloIds ?? [])];
  const [escalones, precios] = await Promise.all([
    filas(adaptador, z.object({ articulo_id: texto, desde_milesimas: entero, precio_centavos: entero }), sqlEscalones(soloIds), parametros),
    filas(adaptador, z.object({ articulo_id: texto, lista_precios_id: texto, precio_centavos: entero }), sqlPreciosLista(soloIds), parametros),
  ]);
  const mapa = new Map<string, PreciosArticulo>();
  const de = (id: string) => {
    let reglas = mapa.get(id);
    if (!reglas) {
      reglas = sinReglasDePrecio();
      mapa.set(id, reglas);
    }
    return reglas;
  };
  for (const e of escalones) de(e.articulo_id).preciosCantidad.push({ desdeMilesimas: e.desde_milesimas, precioCentavos: e.precio_centavos });
  for (const p of precios) de(p.articulo_id).preciosLista.push({ listaPreciosId: p.lista_precios_id, precioCentavos: p.precio_centavos });
  return mapa;
}

/** Las reglas de un producto en la búsqueda de `leerPreciosPorArticulo`. */
export function preciosDeArticulo(mapa: ReadonlyMap<string, PreciosArticulo>, articuloId: string): PreciosArticulo {
  return mapa.get(articuloId) ?? sinReglasDePrecio();
}

/** La tasa de IVA del negocio, la misma que se cobra en la venta. */
export async function leerTasaIva(adaptador: AdaptadorCatalogo, negocioId: string): Promise<number> {
  const [f] = await filas(adaptador, z.object({ iva_puntos_base: entero }), 'SELECT iva_puntos_base FROM negocio WHERE id = ?', [negocioId]);
  if (!f) throw new Error('No se encontró el negocio');
  return f.iva_puntos_base;
}
