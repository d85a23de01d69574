// El carrito de la terminal, en funciones puras: cada una devuelve un carrito
// nuevo. Un renglón se reconoce por producto y paquete (null es suelto), y esa
// pareja no se repite dentro del carrito.
import { calcularImporteRenglon, milesimasPorUnidad } from '../../../nucleo';
import { resolverPrecio } from '../precios';
import type { RenglonVenta } from '../registrar';
import type { LineaCarrito, PresentacionTerminal, ProductoTerminal } from './tipos';

export type Carrito = readonly LineaCarrito[];

function esLinea(l: LineaCarrito, articuloId: string, presentacionId: string | null): boolean {
  return l.articuloId === articuloId && l.presentacionId === presentacionId;
}

export function buscarLinea(carrito: Carrito, articuloId: string, presentacionId: string | null): LineaCarrito | undefined {
  return carrito.find((l) => esLinea(l, articuloId, presentacionId));
}

/** Suma al renglón que coincide, o agrega uno nuevo al final. */
export function agregarAlCarrito(carrito: Carrito, articuloId: string, presentacionId: string | null, cantidadMilesimas: number): LineaCarrito[] {
  if (buscarLinea(carrito, articuloId, presentacionId)) {
    return carrito.map((l) => (esLinea(l, articuloId, presentacionId) ? { ...l, cantidadMilesimas: l.cantidadMilesimas + cantidadMilesimas } : l));
  }
  return [...carrito, { articuloId, presentacionId, cantidadMilesimas }];
}

export function fijarCantidad(carrito: Carrito, articuloId: string, presentacionId: string | null, cantidadMilesimas: number): LineaCarrito[] {
  return carrito.map((l) => (esLinea(l, articuloId, presentacionId) ? { ...l, cantidadMilesimas } : l));
}

export function quitarDelCarrito(carrito: Carrito, articuloId: string, presentacionId: string | null): LineaCarrito[] {
  return carrito.filter((l) => !esLinea(l, articuloId, presentacionId));
}

/**
 * Quita `desdeMilesimas` del renglón "desde" (lo borra si no queda nada) y suma
 * `haciaMilesimas` al renglón "hacia"; si no existe, el nuevo ocupa el lugar
 * del renglón "desde", así el ticket no brinca de orden.
 */
export function moverCantidad(
  carrito: Carrito,
  articuloId: string,
  desde: string | null,
  desdeMilesimas: number,
  hacia: string | null,
  haciaMilesimas: number,
): LineaCarrito[] {
  const indice = carrito.findIndex((l) => esLinea(l, articuloId, desde));
  if (indice < 0) return [...carrito];
  const origen = carrito[indice] as LineaCarrito;
  const queda = origen.cantidadMilesimas - desdeMilesimas;
  const existeDestino = buscarLinea(carrito, articuloId, hacia) !== undefined;
  const resultado: LineaCarrito[] = [];
  carrito.forEach((l, i) => {
    if (i === indice) {
      if (queda > 0) resultado.push({ ...l, cantidadMilesimas: queda });
      if (!existeDestino) resultado.push({ articuloId, presentacionId: hacia, cantidadMilesimas: haciaMilesimas });
      return;
    }
    if (existeDestino && esLinea(l, articuloId, hacia)) resultado.push({ ...l, cantidadMilesimas: l.cantidadMilesimas + haciaMilesimas });
    else resultado.push(l);
  });
  return resultado;
}

/**
 * "Vender como": pasa UNA pieza o un paquete a la otra forma. De un renglón
 * suelto de un producto a granel se pasa todo, porque una "pieza" no existe.
 */
export function cambiarPresentacion(
  carrito: Carrito,
  producto: Pick<ProductoTerminal, 'id' | 'permiteFraccion'>,
  desde: string | null,
  hacia: string | null,
): LineaCarrito[] {
  if (desde === hacia) return [...carrito];
  const origen = buscarLinea(carrito, producto.id, desde);
  if (!origen) return [...carrito];
  const sale = desde === null && producto.permiteFraccion ? origen.cantidadMilesimas : Math.min(milesimasPorUnidad, origen.cantidadMilesimas);
  return moverCantidad(carrito, producto.id, desde, sale, hacia, milesimasPorUnidad);
}

export interface SugerenciaPaquete {
  presentacion: PresentacionTerminal;
  paquetes: number;
  ahorroCentavos: number;
}

/**
 * Si conviene cobrar parte de un renglón suelto como paquetes: entre los
 * paquetes con precio propio que caben en la cantidad, el de factor más grande
 * que ahorra algo. `sueltasMilesimas` es la cantidad con que se resolvió el
 * precio por pieza (las sueltas del producto en todo el ticket).
 */
export function sugerirPaquete(
  producto: ProductoTerminal,
  cantidadMilesimas: number,
  listaPreciosId: string | null,
  sueltasMilesimas: number = cantidadMilesimas,
): SugerenciaPaquete | null {
  const unitario = resolverPrecio(producto, sueltasMilesimas, listaPreciosId).precioCentavos;
  let mejor: SugerenciaPaquete | null = null;
  for (const p of producto.presentaciones) {
    if (p.precioCentavos === null || p.factorMilesimas <= 0 || p.factorMilesimas > cantidadMilesimas) continue;
    const paquetes = Math.floor(cantidadMilesimas / p.factorMilesimas);
    const ahorro = calcularImporteRenglon(paquetes * p.factorMilesimas, unitario) - paquetes * p.precioCentavos;
    if (ahorro <= 0) continue;
    if (mejor === null || p.factorMilesimas > mejor.presentacion.factorMilesimas) mejor = { presentacion: p, paquetes, ahorroCentavos: ahorro };
  }
  return mejor;
}

export function cobrarComoPaquete(carrito: Carrito, articuloId: string, sugerencia: SugerenciaPaquete): LineaCarrito[] {
  const { presentacion, paquetes } = sugerencia;
  return moverCantidad(carrito, articuloId, null, paquetes * presentacion.factorMilesimas, presentacion.id, paquetes * milesimasPorUnidad);
}

/** Un combo agrega cada uno de sus productos que siguen en el catálogo, sueltos. */
export function agregarCombo(
  carrito: Carrito,
  combo: { productos: readonly { articuloId: string; cantidadMilesimas: number }[] },
  enCatalogo: (articuloId: string) => boolean,
): LineaCarrito[] {
  let nuevo: LineaCarrito[] = [...carrito];
  for (const m of combo.productos) {
    if (enCatalogo(m.articuloId)) nuevo = agregarAlCarrito(nuevo, m.articuloId, null, m.cantidadMilesimas);
  }
  return nuevo;
}

export function aRenglonesVenta(carrito: Carrito): RenglonVenta[] {
  return carrito.map((l): RenglonVenta =>
    l.presentacionId !== null
      ? { articuloId: l.articuloId, presentacionId: l.presentacionId, cantidadPresentaciones: l.cantidadMilesimas / milesimasPorUnidad }
      : { articuloId: l.articuloId, cantidadMilesimas: l.cantidadMilesimas },
  );
}

// --------------------------------------------------------------- existencias

/** Unidades en milésimas que lleva un renglón: paquetes × factor, o lo suelto. */
export function unidadesDeLinea(linea: LineaCarrito, producto: Pick<ProductoTerminal, 'presentaciones'>): number {
  if (linea.presentacionId === null) return linea.cantidadMilesimas;
  const p = producto.presentaciones.find((x) => x.id === linea.presentacionId);
  return p ? (linea.cantidadMilesimas / milesimasPorUnidad) * p.factorMilesimas : 0;
}

export interface Faltante {
  articuloId: string;
  nombre: string;
  pedidoMilesimas: number;
  hayMilesimas: number;
}

/**
 * Los productos que piden más de lo que hay. Si la tienda vende sin
 * existencias, solo cuentan los que todavía tienen algo: un agotado no avisa.
 */
export function faltantesInventario(
  carrito: Carrito,
  porId: ReadonlyMap<string, ProductoTerminal>,
  venderSinExistencias: boolean,
): Faltante[] {
  const pedido = new Map<string, number>();
  for (const l of carrito) {
    const p = porId.get(l.articuloId);
    if (!p) continue;
    pedido.set(p.id, (pedido.get(p.id) ?? 0) + unidadesDeLinea(l, p));
  }
  const faltan: Faltante[] = [];
  for (const [articuloId, pedidoMilesimas] of pedido) {
    const p = porId.get(articuloId) as ProductoTerminal;
    const hay = Math.max(0, p.existenciaMilesimas);
    if (pedidoMilesimas <= hay) continue;
    if (venderSinExistencias && hay <= 0) continue;
    faltan.push({ articuloId, nombre: p.nombre, pedidoMilesimas, hayMilesimas: hay });
  }
  return faltan;
}

/**
 * Deja en el carrito solo lo que hay de los productos que faltan, renglón por
 * renglón en orden: piezas o paquetes enteros, salvo lo suelto de un producto a granel.
 */
export function ajustarALoQueHay(carrito: Carrito, faltantes: readonly Faltante[], porId: ReadonlyMap<string, ProductoTerminal>): LineaCarrito[] {
  const lugar = new Map(faltantes.map((f) => [f.articuloId, f.hayMilesimas]));
  const resultado: LineaCarrito[] = [];
  for (const l of carrito) {
    const p = porId.get(l.articuloId);
    const queda = lugar.get(l.articuloId);
    if (!p || queda === undefined) {
      resultado.push(l);
      continue;
    }
    let cabe: number;
    let usa: (cantidad: number) => number;
    if (l.presentacionId === null && p.permiteFraccion) {
      cabe = queda;
      usa = (c) => c;
    } else {
      const factor = l.presentacionId === null ? milesimasPorUnidad : (p.presentaciones.find((x) => x.id === l.presentacionId)?.factorMilesimas ?? 0);
      cabe = factor > 0 ? Math.floor(queda / factor) * milesimasPorUnidad : 0;
      usa = (c) => (c / milesimasPorUnidad) * factor;
    }
    const guarda = Math.min(l.cantidadMilesimas, Math.max(0, cabe));
    lugar.set(l.articuloId, queda - usa(guarda));
    if (guarda > 0) resultado.push({ ...l, cantidadMilesimas: guarda });
  }
  return resultado;
}
