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

interface Indice {
  nombre: string;
  codigo: string;
  paquetes: { nombre: string; codigo: string }[];
}

export interface CatalogoTerminal {
  productos: readonly ProductoTerminal[];
  porId: ReadonlyMap<string, ProductoTerminal>;
  /** Textos normalizados, en el mismo orden que `productos`. */
  indice: readonly Indice[];
  /** Código exacto → el primero que lo tiene: su código propio antes que los de sus paquetes. */
  porCodigo: ReadonlyMap<string, Encontrado>;
}

export interface Encontrado {
  producto: ProductoTerminal;
  presentacion: PresentacionTerminal | null;
}

function indiceDe(p: ProductoTerminal): Indice {
  return {
    nombre: normalizarBusqueda(p.nombre),
    codigo: normalizarBusqueda(p.codigo ?? ''),
    paquetes: p.presentaciones.map((x) => ({ nombre: normalizarBusqueda(x.nombre), codigo: normalizarBusqueda(x.codigo ?? '') })),
  };
}

export function prepararCatalogo(productos: readonly ProductoTerminal[]): CatalogoTerminal {
  const porCodigo = new Map<string, Encontrado>();
  const anotar = (codigo: string | null, e: Encontrado) => {
    const c = codigo?.trim() ?? '';
    if (c !== '' && !porCodigo.has(c)) porCodigo.set(c, e);
  };
  // El orden manda: por producto, primero su código y después los de sus paquetes.
  for (const producto of productos) {
    anotar(producto.codigo, { producto, presentacion: null });
    for (const presentacion of producto.presentaciones) anotar(presentacion.codigo, { producto, presentacion });
  }
  return { productos, porId: new Map(productos.map((p) => [p.id, p])), indice: productos.map(indiceDe), porCodigo };
}

/** Cambia solo los productos dados (por ejemplo, la existencia después de una venta) sin volver a normalizar lo demás. */
export function actualizarProductos(catalogo: CatalogoTerminal, cambiados: readonly ProductoTerminal[]): CatalogoTerminal {
  if (cambiados.length === 0) return catalogo;
  const nuevos = new Map(cambiados.map((p) => [p.id, p]));
  const productos = catalogo.productos.map((p) => nuevos.get(p.id) ?? p);
  const mismosTextos = cambiados.every((c) => {
    const antes = catalogo.porId.get(c.id);
    return (
      antes !== undefined &&
      antes.nombre === c.nombre &&
      antes.codigo === c.codigo &&
      antes.presentaciones.length === c.presentaciones.length &&
      antes.presentaciones.every((x, i) => x.nombre === c.presentaciones[i]?.nombre && x.codigo === c.presentaciones[i]?.codigo && x.id === c.presentaciones[i]?.id)
    );
  });
  if (!mismosTextos) return prepararCatalogo(productos);
  const porCodigo = new Map<string, Encontrado>();
  for (const [c, e] of catalogo.porCodigo) {
    const p = nuevos.get(e.producto.id);
    porCodigo.set(c, p ? { producto: p, presentacion: e.presentacion && (p.presentaciones.find((x) => x.id === e.presentacion?.id) ?? null) } : e);
  }
  return { productos, porId: new Map(productos.map((p) => [p.id, p])), indice: catalogo.indice, porCodigo };
}

function palabras(texto: string): string[] {
  return normalizarBusqueda(texto).split(/\s+/).filter((w) => w !== '');
}

// La última búsqueda de cada catálogo: las posiciones (producto y paquete, -1 el
// suelto) que coincidieron, en el orden de la lista.
interface Busqueda {
  ws: string[];
  categoriaId: string | null;
  entradas: number[];
}
const ultimas = new WeakMap<CatalogoTerminal, Busqueda>();

/** Cada palabra de antes está dentro de alguna de ahora: lo que coincide ahora ya coincidía antes. */
function afina(antes: readonly string[], ahora: readonly string[]): boolean {
  return antes.length > 0 && antes.every((w) => ahora.some((x) => x.includes(w)));
}

/**
 * Los productos (sueltos) cuyo nombre o código tienen todas las palabras, y sus
 * paquetes; también el paquete que por sí solo las tiene entre el nombre del
 * producto, el suyo y su código. Sin palabras, solo los productos.
 * Al seguir escribiendo solo se revisa lo que coincidió con el texto anterior.
 */
export function buscarEnCatalogo(catalogo: CatalogoTerminal, texto: string, categoriaId: string | null): Encontrado[] {
  const ws = palabras(texto);
  const resultado: Encontrado[] = [];
  if (ws.length === 0) {
    for (const producto of catalogo.productos)
      if (categoriaId === null || producto.categoriaId === categoriaId) resultado.push({ producto, presentacion: null });
    return resultado;
  }
  const previa = ultimas.get(catalogo);
  const desde = previa && previa.categoriaId === categoriaId && afina(previa.ws, ws) ? previa.entradas : null;
  const entradas: number[] = [];
  const revisar = (i: number, k: number) => {
    const producto = catalogo.productos[i] as ProductoTerminal;
    const ix = catalogo.indice[i] as Indice;
    const coincide = ws.every((w) => ix.nombre.includes(w) || ix.codigo.includes(w));
    if (k < 0) {
      if (!coincide) return;
      resultado.push({ producto, presentacion: null });
    } else {
      const px = ix.paquetes[k];
      const presentacion = producto.presentaciones[k];
      if (!px || !presentacion) return;
      if (!coincide && !ws.every((w) => ix.nombre.includes(w) || px.nombre.includes(w) || px.codigo.includes(w))) return;
      resultado.push({ producto, presentacion });
    }
    entradas.push(i, k);
  };
  if (desde) {
    for (let j = 0; j < desde.length; j += 2) revisar(desde[j] as number, desde[j + 1] as number);
  } else {
    catalogo.productos.forEach((producto, i) => {
      if (categoriaId !== null && producto.categoriaId !== categoriaId) return;
      revisar(i, -1);
      for (let k = 0; k < producto.presentaciones.length; k++) revisar(i, k);
    });
  }
  ultimas.set(catalogo, { ws, categoriaId, entradas });
  return resultado;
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
