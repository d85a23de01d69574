// El catálogo de la terminal: se normaliza una sola vez al cargarlo, no en cada
// tecla, y se busca por palabras en nombre y código o por código exacto.
import { calcularImporteRenglon, formatearCantidad, normalizarBusqueda } from '../../../nucleo';
import type { ArticuloCatalogo } from '../../inventario';
import { mejorPrecioPromocion, resolverPrecio, estadoPromocion, type OrigenPrecio, type PromocionLeida } from '../precios';
import type { PresentacionTerminal, ProductoTerminal } from './tipos';

/** A lo más tantos mosaicos de producto a la vista. */
export const maxProductosMostrados = 60;

/** El producto sin los paquetes que no se venden (los que solo se compran). */
export function quitarPresentacionesNoVendibles<A extends ArticuloCatalogo>(articulo: A): A {
  return { ...articulo, presentaciones: articulo.presentaciones.filter((p) => p.seVende) };
}

/** Los productos listos para la terminal: paquetes que se venden y la mejor promoción del día. */
export function productosTerminal(
  catalogo: readonly ArticuloCatalogo[],
  promociones: readonly PromocionLeida[],
  hoy: string,
): ProductoTerminal[] {
  return catalogo.map((a) => {
    const p = quitarPresentacionesNoVendibles(a);
    return { ...p, promocion: mejorPrecioPromocion(p, promociones, hoy) };
  });
}

// Los textos de cada producto, normalizados una vez. Las partes van separadas por un
// salto de línea: una palabra buscada nunca lo tiene, así que no puede caer entre dos.
interface Indice {
  /** Nombre y código del producto. */
  texto: string;
  /** Por paquete: el nombre del producto, el del paquete y su código. */
  paquetes: string[];
}

export interface CatalogoTerminal {
  productos: readonly ProductoTerminal[];
  porId: ReadonlyMap<string, ProductoTerminal>;
  /** Textos normalizados, en el mismo orden que `productos`. */
  indice: readonly Indice[];
  /** Código exacto → el primero que lo tiene: su código propio antes que los de sus paquetes. */
  porCodigo: ReadonlyMap<string, Encontrado>;
  /** Las categorías de los productos (id, nombre), por nombre. */
  categorias: readonly (readonly [string, string])[];
}

export interface Encontrado {
  producto: ProductoTerminal;
  presentacion: PresentacionTerminal | null;
}

/**
 * Un mapa que guarda posiciones en la lista de productos y da lo que hay en ella: al cambiar
 * la existencia de unos cuantos productos se copia la lista y las posiciones se comparten.
 */
class PorPosicion<V> implements ReadonlyMap<string, V> {
  constructor(
    private readonly posiciones: ReadonlyMap<string, readonly [number, number]>,
    private readonly productos: readonly ProductoTerminal[],
    private readonly valor: (producto: ProductoTerminal, paquete: number) => V,
  ) {}
  get size(): number {
    return this.posiciones.size;
  }
  get(clave: string): V | undefined {
    const p = this.posiciones.get(clave);
    return p ? this.valor(this.productos[p[0]] as ProductoTerminal, p[1]) : undefined;
  }
  has(clave: string): boolean {
    return this.posiciones.has(clave);
  }
  *entries(): MapIterator<[string, V]> {
    for (const [clave, p] of this.posiciones) yield [clave, this.valor(this.productos[p[0]] as ProductoTerminal, p[1])];
  }
  *keys(): MapIterator<string> {
    yield* this.posiciones.keys();
  }
  *values(): MapIterator<V> {
    for (const [, v] of this.entries()) yield v;
  }
  [Symbol.iterator](): MapIterator<[string, V]> {
    return this.entries();
  }
  forEach(f: (valor: V, clave: string, mapa: ReadonlyMap<string, V>) => void): void {
    for (const [clave, v] of this.entries()) f(v, clave, this);
  }
}

const elProducto = (p: ProductoTerminal): ProductoTerminal => p;
const loEncontrado = (producto: ProductoTerminal, k: number): Encontrado => ({ producto, presentacion: k < 0 ? null : (producto.presentaciones[k] ?? null) });

// Lo que no cambia mientras no cambien los textos, los paquetes ni las categorías.
interface Armazon {
  indice: readonly Indice[];
  ids: ReadonlyMap<string, readonly [number, number]>;
  codigos: ReadonlyMap<string, readonly [number, number]>;
  categorias: readonly (readonly [string, string])[];
}
const armazones = new WeakMap<readonly Indice[], Armazon>();

function indiceDe(p: ProductoTerminal): Indice {
  const nombre = normalizarBusqueda(p.nombre);
  return {
    texto: `${nombre}\n${normalizarBusqueda(p.codigo ?? '')}`,
    paquetes: p.presentaciones.map((x) => `${nombre}\n${normalizarBusqueda(x.nombre)}\n${normalizarBusqueda(x.codigo ?? '')}`),
  };
}

function conArmazon(productos: readonly ProductoTerminal[], a: Armazon): CatalogoTerminal {
  return {
    productos,
    porId: new PorPosicion(a.ids, productos, elProducto),
    indice: a.indice,
    porCodigo: new PorPosicion(a.codigos, productos, loEncontrado),
    categorias: a.categorias,
  };
}

export function prepararCatalogo(productos: readonly ProductoTerminal[]): CatalogoTerminal {
  const ids = new Map<string, readonly [number, number]>();
  const codigos = new Map<string, readonly [number, number]>();
  const anotar = (codigo: string | null, i: number, k: number) => {
    const c = codigo?.trim() ?? '';
    if (c !== '' && !codigos.has(c)) codigos.set(c, [i, k]);
  };
  const categorias = new Map<string, string>();
  // El orden manda: por producto, primero su código y después los de sus paquetes.
  productos.forEach((producto, i) => {
    ids.set(producto.id, [i, -1]);
    anotar(producto.codigo, i, -1);
    producto.presentaciones.forEach((presentacion, k) => anotar(presentacion.codigo, i, k));
    if (producto.categoriaId && producto.categoriaNombre) categorias.set(producto.categoriaId, producto.categoriaNombre);
  });
  const armazon: Armazon = {
    indice: productos.map(indiceDe),
    ids,
    codigos,
    categorias: [...categorias].sort((a, b) => a[1].localeCompare(b[1], 'es')),
  };
  armazones.set(armazon.indice, armazon);
  return conArmazon(productos, armazon);
}

/** Lo que el índice, los códigos y las categorías leen del producto. */
function mismoArmazon(antes: ProductoTerminal, ahora: ProductoTerminal): boolean {
  return (
    antes.id === ahora.id &&
    antes.nombre === ahora.nombre &&
    antes.codigo === ahora.codigo &&
    antes.categoriaId === ahora.categoriaId &&
    antes.categoriaNombre === ahora.categoriaNombre &&
    antes.presentaciones.length === ahora.presentaciones.length &&
    antes.presentaciones.every((x, i) => x.nombre === ahora.presentaciones[i]?.nombre && x.codigo === ahora.presentaciones[i]?.codigo && x.id === ahora.presentaciones[i]?.id)
  );
}

/** Cambia solo los productos dados (por ejemplo, la existencia después de una venta) sin volver a normalizar lo demás. */
export function actualizarProductos(catalogo: CatalogoTerminal, cambiados: readonly ProductoTerminal[]): CatalogoTerminal {
  if (cambiados.length === 0) return catalogo;
  const armazon = armazones.get(catalogo.indice);
  const productos = catalogo.productos.slice();
  let mismo = armazon !== undefined;
  for (const c of cambiados) {
    const i = armazon?.ids.get(c.id)?.[0] ?? productos.findIndex((p) => p.id === c.id);
    const antes = productos[i];
    if (antes === undefined) continue;
    mismo &&= mismoArmazon(antes, c);
    productos[i] = c;
  }
  return mismo && armazon ? conArmazon(productos, armazon) : prepararCatalogo(productos);
}

function palabras(texto: string): string[] {
  return normalizarBusqueda(texto).split(/\s+/).filter((w) => w !== '');
}

// Con indexOf y no con includes: en el motor de la vista web includes es varias veces más lento.
function tieneTodas(texto: string, ws: readonly string[]): boolean {
  for (let j = 0; j < ws.length; j++) if (texto.indexOf(ws[j] as string) < 0) return false;
  return true;
}

// La última búsqueda de cada índice (un índice sirve mientras no cambien los textos): las
// posiciones (producto y paquete, -1 el suelto) que coincidieron, en el orden de la lista.
interface Busqueda {
  ws: string[];
  categoriaId: string | null;
  entradas: Int32Array;
}
const ultimas = new WeakMap<readonly Indice[], Busqueda>();

/** Cada palabra de antes está dentro de alguna de ahora: lo que coincide ahora ya coincidía antes. */
function afina(antes: readonly string[], ahora: readonly string[]): boolean {
  return antes.length > 0 && antes.every((w) => ahora.some((x) => x.includes(w)));
}

/**
 * Las posiciones (producto, paquete) que coinciden con palabras no vacías, de dos en dos. Al
 * seguir escribiendo solo se revisa lo que coincidió con el texto anterior.
 */
function coincidencias(catalogo: CatalogoTerminal, ws: string[], categoriaId: string | null): Int32Array {
  const { productos, indice } = catalogo;
  const previa = ultimas.get(indice);
  const desde = previa && previa.categoriaId === categoriaId && afina(previa.ws, ws) ? previa.entradas : null;
  let n = 0;
  let entradas: Int32Array;
  if (desde) {
    entradas = new Int32Array(desde.length);
    for (let j = 0; j < desde.length; j += 2) {
      const i = desde[j] as number;
      const k = desde[j + 1] as number;
      const ix = indice[i] as Indice;
      if (tieneTodas(ix.texto, ws) || (k >= 0 && tieneTodas(ix.paquetes[k] as string, ws))) {
        entradas[n++] = i;
        entradas[n++] = k;
      }
    }
  } else {
    let cabe = 0;
    for (const ix of indice) cabe += 1 + ix.paquetes.length;
    entradas = new Int32Array(cabe * 2);
    for (let i = 0; i < productos.length; i++) {
      if (categoriaId !== null && (productos[i] as ProductoTerminal).categoriaId !== categoriaId) continue;
      const ix = indice[i] as Indice;
      const suelto = tieneTodas(ix.texto, ws);
      if (suelto) {
        entradas[n++] = i;
        entradas[n++] = -1;
      }
      for (let k = 0; k < ix.paquetes.length; k++) {
        if (suelto || tieneTodas(ix.paquetes[k] as string, ws)) {
          entradas[n++] = i;
          entradas[n++] = k;
        }
      }
    }
  }
  const hallado = entradas.slice(0, n);
  ultimas.set(indice, { ws, categoriaId, entradas: hallado });
  return hallado;
}

export interface Mosaicos {
  /** Los primeros, en el orden de la lista. */
  encontrados: Encontrado[];
  /** Cuántos coinciden en total. */
  total: number;
}

/**
 * Los productos (sueltos) cuyo nombre o código tienen todas las palabras, y sus
 * paquetes; también el paquete que por sí solo las tiene entre el nombre del
 * producto, el suyo y su código. Sin palabras, solo los productos. Se arman solo
 * los primeros `maximo`; de los demás se cuentan cuántos son.
 */
export function buscarMosaicos(catalogo: CatalogoTerminal, texto: string, categoriaId: string | null, maximo: number): Mosaicos {
  const { productos } = catalogo;
  const ws = palabras(texto);
  const encontrados: Encontrado[] = [];
  if (ws.length === 0) {
    if (categoriaId === null) {
      for (let i = 0; i < productos.length && i < maximo; i++) encontrados.push({ producto: productos[i] as ProductoTerminal, presentacion: null });
      return { encontrados, total: productos.length };
    }
    let total = 0;
    for (const producto of productos) {
      if (producto.categoriaId !== categoriaId) continue;
      if (total++ < maximo) encontrados.push({ producto, presentacion: null });
    }
    return { encontrados, total };
  }
  const entradas = coincidencias(catalogo, ws, categoriaId);
  for (let j = 0; j < entradas.length && encontrados.length < maximo; j += 2) {
    encontrados.push(loEncontrado(productos[entradas[j] as number] as ProductoTerminal, entradas[j + 1] as number));
  }
  return { encontrados, total: entradas.length / 2 };
}

/** Todos los que coinciden, como los cuenta `buscarMosaicos`. */
export function buscarEnCatalogo(catalogo: CatalogoTerminal, texto: string, categoriaId: string | null): Encontrado[] {
  return buscarMosaicos(catalogo, texto, categoriaId, Number.POSITIVE_INFINITY).encontrados;
}

/** El producto o paquete de ese código exacto (recortado); vacío no es código. */
export function buscarPorCodigo(catalogo: CatalogoTerminal, texto: string): Encontrado | null {
  const c = texto.trim();
  if (c === '') return null;
  return catalogo.porCodigo.get(c) ?? null;
}

export interface ComboTerminal {
  id: string;
  nombre: string;
  precioCentavos: number | null;
  productos: readonly { articuloId: string; cantidadMilesimas: number }[];
}

/** Los combos vigentes cuyo nombre tiene todas las palabras; sin palabras, ninguno. */
export function buscarCombos<C extends Parameters<typeof estadoPromocion>[0] & { clase: string; nombre: string }>(
  promociones: readonly C[],
  texto: string,
  hoy: string,
): C[] {
  const ws = palabras(texto);
  if (ws.length === 0) return [];
  return promociones.filter((p) => {
    if (p.clase !== 'combo' || estadoPromocion(p, hoy) !== 'vigente') return false;
    const nombre = normalizarBusqueda(p.nombre);
    return ws.every((w) => nombre.includes(w));
  });
}

/** El precio del mosaico: la pieza suelta con la lista; un paquete, su precio o sus piezas a ese precio. */
export function precioMostrado(producto: ProductoTerminal, presentacion: PresentacionTerminal | null, listaPreciosId: string | null): number {
  const unitario = resolverPrecio(producto, 0, listaPreciosId).precioCentavos;
  if (presentacion === null) return unitario;
  return presentacion.precioCentavos ?? calcularImporteRenglon(presentacion.factorMilesimas, unitario);
}

/** La etiqueta de un precio rebajado; el normal no lleva. */
export function etiquetaOrigenPrecio(
  origen: OrigenPrecio,
  listas: readonly { id: string; nombre: string }[],
  unidadAbreviatura: string | null,
): string | null {
  switch (origen.tipo) {
    case 'normal':
      return null;
    case 'lista':
      return listas.find((l) => l.id === origen.listaPreciosId)?.nombre ?? 'Lista de precios';
    case 'promocion':
      return origen.nombre;
    case 'cantidad':
      return `Desde ${formatearCantidad(origen.desdeMilesimas)}${unidadAbreviatura ? ` ${unidadAbreviatura}` : ''}`;
  }
}
