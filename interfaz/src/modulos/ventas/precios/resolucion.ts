// El precio por unidad de cada renglón: el normal, el de la lista del cliente,
// el de mayoreo y el de la mejor promoción del día; gana el más bajo, y con
// precios iguales se queda el que iba antes. La venta, la terminal y las
// cotizaciones ponen precio con estas mismas funciones: el ticket que se ve es
// el que se guarda.
import { estadoPromocion, precioDeDescuento, type FechasPromocion, type PromocionParaPrecio } from '../../precios';
import type { EscalonPrecio, PrecioEnLista } from '../../inventario';
import { calcularImporteRenglon, multiplicarSeguro } from '../../../nucleo';

export { estadoPromocion, precioDeDescuento };

/** La mejor promoción de un producto en un día. */
export interface PromocionDelArticulo {
  promocionId: string;
  nombre: string;
  precioCentavos: number;
}

/** El producto tal como se le pone precio. */
export interface ArticuloConPrecios {
  id: string;
  /** El precio normal. */
  precioCentavos: number;
  categoriaId: string | null;
  /** En `desdeMilesimas` creciente. */
  preciosCantidad: readonly EscalonPrecio[];
  preciosLista: readonly PrecioEnLista[];
  /** Lo que dio `mejorPrecioPromocion` para hoy, o nada. */
  promocion?: PromocionDelArticulo | null;
}

export type OrigenPrecio =
  | { tipo: 'normal' }
  | { tipo: 'lista'; listaPreciosId: string }
  | { tipo: 'cantidad'; desdeMilesimas: number }
  | { tipo: 'promocion'; promocionId: string; nombre: string };

export interface PrecioAplicado {
  precioCentavos: number;
  origen: OrigenPrecio;
}

/** Lo que el precio lee de una promoción. */
export type PromocionLeida = PromocionParaPrecio & FechasPromocion & { id: string; nombre: string };

/**
 * El precio de una unidad del producto para `cantidadMilesimas` sueltas (la
 * suma de los renglones sueltos del producto; 0 en un paquete) y la lista del
 * cliente. Un candidato solo reemplaza a otro si es estrictamente menor.
 */
export function resolverPrecio(
  articulo: ArticuloConPrecios,
  cantidadMilesimas: number,
  listaPreciosId?: string | null,
): PrecioAplicado {
  let aplicado: PrecioAplicado = { precioCentavos: articulo.precioCentavos, origen: { tipo: 'normal' } };

  if (listaPreciosId != null) {
    const deLista = articulo.preciosLista.find((p) => p.listaPreciosId === listaPreciosId);
    if (deLista && deLista.precioCentavos < aplicado.precioCentavos)
      aplicado = { precioCentavos: deLista.precioCentavos, origen: { tipo: 'lista', listaPreciosId } };
  }

  // El escalón de mayor cantidad que ya se alcanzó; entre iguales, el primero.
  let escalon: EscalonPrecio | null = null;
  for (const e of articulo.preciosCantidad) {
    if (e.desdeMilesimas <= cantidadMilesimas && (escalon === null || e.desdeMilesimas > escalon.desdeMilesimas)) escalon = e;
  }
  if (escalon && escalon.precioCentavos < aplicado.precioCentavos)
    aplicado = { precioCentavos: escalon.precioCentavos, origen: { tipo: 'cantidad', desdeMilesimas: escalon.desdeMilesimas } };

  const promocion = articulo.promocion;
  if (promocion && promocion.precioCentavos < aplicado.precioCentavos)
    aplicado = {
      precioCentavos: promocion.precioCentavos,
      origen: { tipo: 'promocion', promocionId: promocion.promocionId, nombre: promocion.nombre },
    };
  return aplicado;
}

/** Lo que `mejorPrecioPromocion` lee del producto. */
export type ArticuloParaPromocion = Pick<ArticuloConPrecios, 'id' | 'categoriaId' | 'precioCentavos'>;

/**
 * El descuento vigente que deja el precio más bajo, solo si baja del normal.
 * Las promociones van en su orden de creación: con precios iguales gana la primera.
 */
export function mejorPrecioPromocion(
  articulo: ArticuloParaPromocion,
  promociones: readonly PromocionLeida[],
  dia: string,
): PromocionDelArticulo | null {
  let mejor: PromocionDelArticulo | null = null;
  for (const p of promociones) {
    if (estadoPromocion(p, dia) !== 'vigente') continue;
    const precio = precioDeDescuento(articulo, p);
    if (precio === null || precio >= articulo.precioCentavos) continue;
    if (mejor === null || precio < mejor.precioCentavos) mejor = { promocionId: p.id, nombre: p.nombre, precioCentavos: precio };
  }
  return mejor;
}

/**
 * Las cantidades sueltas de cada producto sumadas sobre todo el ticket: dos
 * renglones de 3 y 4 piezas se cobran como 7. Los paquetes no cuentan.
 */
export function sumarSueltasPorArticulo(
  renglones: readonly { articuloId: string; cantidadMilesimas: number; enPaquete?: boolean }[],
): Map<string, number> {
  const sumas = new Map<string, number>();
  for (const r of renglones) {
    if (r.enPaquete) continue;
    sumas.set(r.articuloId, (sumas.get(r.articuloId) ?? 0) + r.cantidadMilesimas);
  }
  return sumas;
}

// ------------------------------------------------------ precios cotizados

/** Precio por unidad y, en un renglón de paquetes, el precio propio del paquete (o null). */
export interface ParPrecios {
  precioUnitarioCentavos: number;
  precioPaqueteCentavos: number | null;
}

export interface EntradaPrecioCotizado {
  cotizado: ParPrecios;
  hoy: ParPrecios;
  cantidadCotizadaMilesimas: number;
  cantidadMilesimas: number;
  /** Paquetes del renglón, o nada si es suelto. */
  paquetes?: number | null;
}

export interface PrecioCotizadoResuelto extends ParPrecios {
  respetado: boolean;
}

function importeDePar(par: ParPrecios, cantidadMilesimas: number, paquetes: number | null): number {
  if (paquetes !== null && par.precioPaqueteCentavos !== null) return multiplicarSeguro(paquetes, par.precioPaqueteCentavos);
  return calcularImporteRenglon(cantidadMilesimas, par.precioUnitarioCentavos);
}

/**
 * Con una cotización vigente: si se lleva al menos lo cotizado y el importe a
 * los precios cotizados es estrictamente menor, se cobran esos. Una
 * cotización solo baja precios, nunca los sube.
 */
export function respetarPrecioCotizado(entrada: EntradaPrecioCotizado): PrecioCotizadoResuelto {
  const { cotizado, hoy, cantidadCotizadaMilesimas, cantidadMilesimas } = entrada;
  const paquetes = entrada.paquetes ?? null;
  const deHoy = { precioUnitarioCentavos: hoy.precioUnitarioCentavos, precioPaqueteCentavos: hoy.precioPaqueteCentavos, respetado: false };
  if (cantidadMilesimas < cantidadCotizadaMilesimas) return deHoy;
  if (importeDePar(cotizado, cantidadMilesimas, paquetes) < importeDePar(hoy, cantidadMilesimas, paquetes))
    return { precioUnitarioCentavos: cotizado.precioUnitarioCentavos, precioPaqueteCentavos: cotizado.precioPaqueteCentavos, respetado: true };
  return deHoy;
}

// ------------------------------------------------------- ahorro de la promoción

export interface AhorroPromocion {
  id: string;
  ahorroCentavos: number;
}

/**
 * El ahorro de un renglón cobrado con el precio de un descuento: la cantidad a
 * precio normal menos la cantidad al precio cobrado. Nada si el precio no vino
 * de una promoción, si el renglón es un paquete con precio propio o si un
 * precio cotizado reemplazó al de la promoción.
 */
export function ahorroPromocion(
  aplicado: PrecioAplicado,
  precioUnitarioCentavos: number,
  precioPaqueteCentavos: number | null | undefined,
  precioNormalCentavos: number,
  cantidadMilesimas: number,
): AhorroPromocion | null {
  if (aplicado.origen.tipo !== 'promocion') return null;
  if (precioPaqueteCentavos != null) return null;
  if (precioUnitarioCentavos !== aplicado.precioCentavos) return null;
  const ahorro = calcularImporteRenglon(cantidadMilesimas, precioNormalCentavos) - calcularImporteRenglon(cantidadMilesimas, precioUnitarioCentavos);
  return ahorro > 0 ? { id: aplicado.origen.promocionId, ahorroCentavos: ahorro } : null;
}
