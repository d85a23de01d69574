// Listas de precios sobre el adaptador de la base: el repositorio de sus casos
// de uso y los lectores que usan la venta, el editor de productos y las
// pantallas. Cada sentencia filtra por `negocio_id`; cada escritura es un lote
// con su rastro al final.
import { z } from 'zod';
import type { AdaptadorBase } from '../../plataforma/baseDatos';
import { sentenciasDeRastro, type Rastro, type Sentencia } from '../../nucleo';
import { sentenciasDePrecios, sinCambiosPrecios } from '../inventario';
import type {
  EscalonDeArticulo,
  ListaConConteo,
  ListaPrecios,
  PrecioDeLista,
  PrecioLista,
  PrecioListaDeArticulo,
} from './tipos';
import { hayFila as hay, leerFilas as filas, entero, enteroONulo, texto, textoONulo } from '../../plataforma/filas';

/** Lo que este módulo usa del adaptador de la base. */
export type AdaptadorPrecios = Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>;

// ------------------------------------------------------------------ listas

const filaLista = z.object({
  id: texto,
  negocio_id: texto,
  nombre: texto,
  publico_general: entero,
  anulado_en: textoONulo,
});

function listaDeFila(f: z.infer<typeof filaLista>): ListaPrecios {
  return { id: f.id, negocioId: f.negocio_id, nombre: f.nombre, publicoGeneral: f.publico_general === 1, anuladoEn: f.anulado_en };
}

const COLUMNAS_LISTA = 'l.id, l.negocio_id, l.nombre, l.publico_general, l.anulado_en';

/** La lista, vigente o no, o null. Los repositorios de clientes y de la venta leen con esta misma. */
export async function buscarListaPrecios(adaptador: AdaptadorPrecios, negocioId: string, id: string): Promise<ListaPrecios | null> {
  const [f] = await filas(adaptador, filaLista, `SELECT ${COLUMNAS_LISTA} FROM lista_precios l WHERE l.negocio_id = ? AND l.id = ?`, [
    negocioId,
    id,
  ]);
  return f ? listaDeFila(f) : null;
}

/** Listas vigentes por nombre sin distinguir mayúsculas. */
export async function leerListasPrecios(adaptador: AdaptadorPrecios, negocioId: string): Promise<ListaPrecios[]> {
  const lista = await filas(
    adaptador,
    filaLista,
    `SELECT ${COLUMNAS_LISTA} FROM lista_precios l WHERE l.negocio_id = ? AND l.anulado_en IS NULL ORDER BY l.nombre COLLATE NOCASE, l.id`,
    [negocioId],
  );
  return lista.map(listaDeFila);
}

// La asignación a clientes vive en la ficha del cliente; aquí solo se cuenta.
const SQL_CLIENTES_DE_LISTA =
  'SELECT count(*) FROM cliente c WHERE c.negocio_id = l.negocio_id AND c.lista_precios_id = l.id AND c.anulado_en IS NULL';
const SQL_PRODUCTOS_DE_LISTA =
  'SELECT count(*) FROM precio_lista p JOIN articulo a ON a.id = p.articulo_id AND a.negocio_id = p.negocio_id ' +
  'WHERE p.negocio_id = l.negocio_id AND p.lista_precios_id = l.id AND p.anulado_en IS NULL AND a.anulado_en IS NULL';

/** Las listas vigentes con sus clientes y sus productos con precio. */
export async function leerListasConConteo(adaptador: AdaptadorPrecios, negocioId: string): Promise<ListaConConteo[]> {
  const lista = await filas(
    adaptador,
    filaLista.extend({ clientes: entero, productos: entero }),
    `SELECT ${COLUMNAS_LISTA}, (${SQL_CLIENTES_DE_LISTA}) AS clientes, (${SQL_PRODUCTOS_DE_LISTA}) AS productos ` +
      'FROM lista_precios l WHERE l.negocio_id = ? AND l.anulado_en IS NULL ORDER BY l.nombre COLLATE NOCASE, l.id',
    [negocioId],
  );
  return lista.map((f) => ({ ...listaDeFila(f), clientes: f.clientes, productos: f.productos }));
}

/**
 * Cada producto vigente con su precio en la lista (null si no tiene); primero
 * los que tienen precio, luego por nombre. Una lista dada de baja no le pone
 * precio a ninguno.
 */
export async function leerPreciosDeLista(adaptador: AdaptadorPrecios, negocioId: string, listaPreciosId: string): Promise<PrecioDeLista[]> {
  const lista = await filas(
    adaptador,
    z.object({
      id: texto,
      nombre: texto,
      codigo: textoONulo,
      precio_centavos: entero,
      costo_centavos: enteroONulo,
      precio_lista: enteroONulo,
    }),
    'SELECT a.id, a.nombre, a.codigo, a.precio_centavos, a.costo_centavos, p.precio_centavos AS precio_lista ' +
      'FROM articulo a LEFT JOIN precio_lista p ON p.negocio_id = a.negocio_id AND p.articulo_id = a.id ' +
      'AND p.lista_precios_id = ? AND p.anulado_en IS NULL ' +
      'AND EXISTS (SELECT 1 FROM lista_precios l WHERE l.negocio_id = p.negocio_id AND l.id = p.lista_precios_id AND l.anulado_en IS NULL) ' +
      'WHERE a.negocio_id = ? AND a.anulado_en IS NULL ' +
      'ORDER BY p.precio_centavos IS NULL, a.nombre COLLATE NOCASE, a.id',
    [listaPreciosId, negocioId],
  );
  return lista.map((f) => ({
    articuloId: f.id,
    nombre: f.nombre,
    codigo: f.codigo,
    precioNormalCentavos: f.precio_centavos,
    costoCentavos: f.costo_centavos,
    precioListaCentavos: f.precio_lista,
  }));
}

/** Escalones vigentes de un producto por cantidad inicial, para su editor. */
export async function leerPreciosCantidad(adaptador: AdaptadorPrecios, negocioId: string, articuloId: string): Promise<EscalonDeArticulo[]> {
  const lista = await filas(
    adaptador,
    z.object({ id: texto, desde_milesimas: entero, precio_centavos: entero }),
    'SELECT id, desde_milesimas, precio_centavos FROM precio_cantidad WHERE negocio_id = ? AND articulo_id = ? AND anulado_en IS NULL ' +
      'ORDER BY desde_milesimas, id',
    [negocioId, articuloId],
  );
  return lista.map((f) => ({ id: f.id, desdeMilesimas: f.desde_milesimas, precioCentavos: f.precio_centavos }));
}

/** Precios vigentes de un producto en listas vigentes, por nombre de la lista. */
export async function leerPreciosListaDeArticulo(
  adaptador: AdaptadorPrecios,
  negocioId: string,
  articuloId: string,
): Promise<PrecioListaDeArticulo[]> {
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

// -------------------------------------------------------------- repositorio

export interface AnulacionLista {
  negocioId: string;
  id: string;
  anuladoEn: string;
  anuladoPor: string;
  motivo: string;
}

/** Un solo cambio de precio de un producto en una lista: a lo más uno de los tres. */
export interface CambioPrecioLista {
  nuevo: PrecioLista | null;
  cambiado: { id: string; negocioId: string; articuloId: string; precioCentavos: number } | null;
  anulado: { id: string; negocioId: string; articuloId: string } | null;
}

export interface RepositorioListasPrecios {
  buscarListaPrecios(negocioId: string, id: string): Promise<ListaPrecios | null>;
  existeListaConNombre(negocioId: string, nombre: string, sinContar?: string | null): Promise<boolean>;
  contarClientesDeLista(negocioId: string, id: string): Promise<number>;
  guardarListaNueva(lista: ListaPrecios, rastro: Rastro): Promise<void>;
  guardarCambiosLista(lista: ListaPrecios, rastro: Rastro): Promise<void>;
  guardarAnulacionLista(anulacion: AnulacionLista, rastro: Rastro): Promise<void>;
  existeArticulo(negocioId: string, id: string): Promise<boolean>;
  buscarPrecioLista(negocioId: string, listaPreciosId: string, articuloId: string): Promise<PrecioLista | null>;
  guardarPrecioLista(cambio: CambioPrecioLista, rastro: Rastro): Promise<void>;
}

/** Sentencias del cambio de un precio de lista: el precio, la versión del producto y el rastro. */
export function sentenciasPrecioLista(cambio: CambioPrecioLista, rastro: Rastro): Sentencia[] {
  const dato = cambio.nuevo ?? cambio.cambiado ?? cambio.anulado;
  if (!dato) return [];
  const cambios = sinCambiosPrecios();
  if (cambio.nuevo)
    cambios.listaNuevos.push({ id: cambio.nuevo.id, listaPreciosId: cambio.nuevo.listaPreciosId, precioCentavos: cambio.nuevo.precioCentavos });
  if (cambio.cambiado) cambios.listaCambiados.push({ id: cambio.cambiado.id, precioCentavos: cambio.cambiado.precioCentavos });
  if (cambio.anulado) cambios.listaAnulados.push({ id: cambio.anulado.id });
  const marco = {
    negocioId: dato.negocioId,
    articuloId: dato.articuloId,
    instante: rastro.bitacora.creadoEn,
    actorId: rastro.bitacora.usuarioId,
  };
  return [
    ...sentenciasDePrecios(cambios, marco),
    // Los precios de lista viajan en el documento del producto.
    { sql: 'UPDATE articulo SET version = version + 1 WHERE negocio_id = ? AND id = ?', parametros: [dato.negocioId, dato.articuloId] },
    ...sentenciasDeRastro(rastro),
  ];
}

export function repositorioListasPrecios(adaptador: AdaptadorPrecios): RepositorioListasPrecios {
  const lote = (sentencias: Sentencia[], rastro: Rastro) => adaptador.ejecutarLote([...sentencias, ...sentenciasDeRastro(rastro)]);
  return {
    buscarListaPrecios: (negocioId, id) => buscarListaPrecios(adaptador, negocioId, id),

    existeListaConNombre: (negocioId, nombre, sinContar = null) =>
      hay(
        adaptador,
        'SELECT EXISTS (SELECT 1 FROM lista_precios WHERE negocio_id = ? AND nombre = ? COLLATE NOCASE AND anulado_en IS NULL ' +
          'AND id IS NOT ?) AS hay',
        [negocioId, nombre, sinContar],
      ),

    async contarClientesDeLista(negocioId, id) {
      const [f] = await filas(
        adaptador,
        z.object({ n: entero }),
        'SELECT count(*) AS n FROM cliente WHERE negocio_id = ? AND lista_precios_id = ? AND anulado_en IS NULL',
        [negocioId, id],
      );
      return f?.n ?? 0;
    },

    guardarListaNueva: (l, rastro) =>
      lote(
        [
          {
            sql: 'INSERT INTO lista_precios (id, negocio_id, creado_en, nombre, publico_general) VALUES (?, ?, ?, ?, ?)',
            parametros: [l.id, l.negocioId, rastro.bitacora.creadoEn, l.nombre, l.publicoGeneral ? 1 : 0],
          },
        ],
        rastro,
      ),

    guardarCambiosLista: (l, rastro) =>
      lote(
        [
          {
            sql:
              'UPDATE lista_precios SET nombre = ?, publico_general = ?, version = version + 1 ' +
              'WHERE negocio_id = ? AND id = ? AND anulado_en IS NULL',
            parametros: [l.nombre, l.publicoGeneral ? 1 : 0, l.negocioId, l.id],
          },
        ],
        rastro,
      ),

    guardarAnulacionLista: (a, rastro) =>
      lote(
        [
          {
            sql:
              'UPDATE lista_precios SET anulado_en = ?, anulado_por = ?, motivo_anulacion = ?, version = version + 1 ' +
              'WHERE negocio_id = ? AND id = ? AND anulado_en IS NULL',
            parametros: [a.anuladoEn, a.anuladoPor, a.motivo, a.negocioId, a.id],
          },
        ],
        rastro,
      ),

    existeArticulo: (negocioId, id) =>
      hay(adaptador, 'SELECT EXISTS (SELECT 1 FROM articulo WHERE negocio_id = ? AND id = ? AND anulado_en IS NULL) AS hay', [negocioId, id]),

    async buscarPrecioLista(negocioId, listaPreciosId, articuloId) {
      const [f] = await filas(
        adaptador,
        z.object({ id: texto, negocio_id: texto, articulo_id: texto, lista_precios_id: texto, precio_centavos: entero }),
        'SELECT id, negocio_id, articulo_id, lista_precios_id, precio_centavos FROM precio_lista ' +
          'WHERE negocio_id = ? AND lista_precios_id = ? AND articulo_id = ? AND anulado_en IS NULL ORDER BY id LIMIT 1',
        [negocioId, listaPreciosId, articuloId],
      );
      return f
        ? { id: f.id, negocioId: f.negocio_id, articuloId: f.articulo_id, listaPreciosId: f.lista_precios_id, precioCentavos: f.precio_centavos }
        : null;
    },

    async guardarPrecioLista(cambio, rastro) {
      const sentencias = sentenciasPrecioLista(cambio, rastro);
      if (sentencias.length > 0) await adaptador.ejecutarLote(sentencias);
    },
  };
}
