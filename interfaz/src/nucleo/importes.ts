// Aritmética de la venta, siempre en enteros: centavos, milésimas y puntos base.
// Todo producto se revisa como entero seguro antes de usarlo; donde un producto
// intermedio puede pasar de 2^53 sin que el resultado lo haga, se hace exacto
// con BigInt en lugar de rechazar la venta.
import { milesimasPorUnidad } from './cantidades';
import { esEnteroSeguro } from './dinero';
import { falla, textoValor } from './fallas';

export { milesimasPorUnidad };

/** El efectivo se maneja en múltiplos de 50 centavos. */
export const pasoEfectivoCentavos = 50;
export const puntosBaseCienPorCiento = 10000;

/** Descuento a todo el ticket. */
export type Descuento = { tipo: 'monto'; centavos: number } | { tipo: 'porcentaje'; puntosBase: number };

/** Foto del paquete vendido en un renglón. */
export interface PresentacionVendida {
  id: string;
  nombre: string;
  /** Unidades que trae cada paquete, en milésimas. */
  factorMilesimas: number;
  /** Paquetes completos. */
  cantidad: number;
  /** Precio propio del paquete, o null cuando cuesta lo que sus piezas. */
  precioCentavos: number | null;
}

/** Un renglón tal como lo necesita la cuenta. */
export interface RenglonCalculo {
  /** Unidades del producto; en un paquete, paquetes por factor. */
  cantidadMilesimas: number;
  /** Precio de una unidad. */
  precioUnitarioCentavos: number;
  ivaPuntosBase?: number;
  presentacion?: PresentacionVendida | null;
  /** Lo que la promoción le baja al importe del renglón. */
  rebajaCentavos?: number;
}

export interface ImportesRenglon {
  /** Después de la rebaja y antes del descuento del ticket. */
  importeCentavos: number;
  /** Su parte del descuento del ticket. */
  descuentoCentavos: number;
  ivaCentavos: number;
}

export interface CuentaVenta {
  subtotalCentavos: number;
  descuentoCentavos: number;
  totalCentavos: number;
  ivaCentavos: number;
  /** Uno por renglón, en el orden de entrada. */
  renglones: ImportesRenglon[];
}

const MENSAJE_PRODUCTO = 'El importe es demasiado grande';

function producto(a: number, b: number, mensaje: string): number {
  const n = a * b;
  if (!esEnteroSeguro(a) || !esEnteroSeguro(b) || !esEnteroSeguro(n)) throw falla('importe_fuera_de_rango', mensaje);
  // 0 × negativo da −0; se guarda como 0.
  return n + 0;
}

/** a ≥ 0 y b > 0, ambos seguros: el resto es exacto y el cociente de un múltiplo también. */
function dividirAbajo(a: number, b: number): number {
  return (a - (a % b)) / b;
}

/** floor(a × b / c) exacto, con a, b ≥ 0 y c > 0 seguros y el resultado a lo más a o b. */
function escalarAbajo(a: number, b: number, c: number): number {
  const n = a * b;
  if (Number.isSafeInteger(n)) return dividirAbajo(n, c);
  return Number((BigInt(a) * BigInt(b)) / BigInt(c));
}

/** El producto de dos enteros, o `importe_fuera_de_rango` si no es un entero seguro. */
export function multiplicarSeguro(a: number, b: number): number {
  return producto(a, b, MENSAJE_PRODUCTO);
}

/** Un monto en centavos: entero seguro de 0 o más, o `monto_invalido`. */
export function validarMonto(centavos: unknown): number {
  if (!esEnteroSeguro(centavos) || centavos < 0) throw falla('monto_invalido', `Monto inválido: ${textoValor(centavos)}`);
  return centavos;
}

/** El múltiplo de 50 igual o siguiente: lo que se cobra en efectivo. */
export function redondearEfectivoArriba(centavos: number): number {
  const monto = validarMonto(centavos);
  const resto = monto % pasoEfectivoCentavos;
  if (resto === 0) return monto;
  const redondeado = monto - resto + pasoEfectivoCentavos;
  if (!esEnteroSeguro(redondeado)) throw falla('importe_fuera_de_rango', MENSAJE_PRODUCTO);
  return redondeado;
}

/** El múltiplo de 50 igual o anterior: lo que se puede regresar en efectivo. */
export function redondearEfectivoAbajo(centavos: number): number {
  const monto = validarMonto(centavos);
  return monto - (monto % pasoEfectivoCentavos);
}

function revisarCantidadYPrecio(cantidadMilesimas: number, precioUnitarioCentavos: number): void {
  if (!esEnteroSeguro(cantidadMilesimas) || cantidadMilesimas <= 0) {
    throw falla('cantidad_invalida', `Cantidad inválida: ${textoValor(cantidadMilesimas)}`);
  }
  if (!esEnteroSeguro(precioUnitarioCentavos) || precioUnitarioCentavos < 0) {
    throw falla('precio_invalido', `Precio inválido: ${textoValor(precioUnitarioCentavos)}`);
  }
}

/** Cantidad por precio entre 1000, redondeado arriba al centavo. */
export function calcularImporteRenglon(cantidadMilesimas: number, precioUnitarioCentavos: number): number {
  revisarCantidadYPrecio(cantidadMilesimas, precioUnitarioCentavos);
  const n = producto(precioUnitarioCentavos, cantidadMilesimas, 'El importe del renglón es demasiado grande');
  const resto = n % milesimasPorUnidad;
  return (n - resto) / milesimasPorUnidad + (resto === 0 ? 0 : 1);
}

function validarTasa(puntosBase: unknown): number {
  if (!esEnteroSeguro(puntosBase) || puntosBase < 0 || puntosBase > puntosBaseCienPorCiento) {
    throw falla('iva_invalido', `Tasa de IVA inválida: ${textoValor(puntosBase)}`);
  }
  return puntosBase;
}

/** IVA contenido en un importe que ya lo incluye: importe × r / (10000 + r), redondeado a la mitad hacia arriba. */
export function calcularIvaIncluido(importeCentavos: number, ivaPuntosBase: number): number {
  const importe = validarMonto(importeCentavos);
  const r = validarTasa(ivaPuntosBase);
  if (r === 0) return 0;
  const m = puntosBaseCienPorCiento + r;
  const numerador = multiplicarSeguro(multiplicarSeguro(2, importe), r) + m;
  if (!esEnteroSeguro(numerador)) throw falla('importe_fuera_de_rango', MENSAJE_PRODUCTO);
  return dividirAbajo(numerador, 2 * m);
}

function descuentoInvalido(): never {
  throw falla('descuento_invalido', 'Descuento inválido');
}

/**
 * El descuento del ticket en centavos. Siempre queda por debajo del subtotal:
 * un descuento nunca deja la venta en cero.
 */
export function calcularDescuento(subtotalCentavos: number, descuento: Descuento | null | undefined): number {
  if (descuento == null) return 0;
  const s = validarMonto(subtotalCentavos);
  if (descuento.tipo === 'monto') {
    const c = descuento.centavos;
    if (!esEnteroSeguro(c) || c <= 0 || c >= s) descuentoInvalido();
    return c;
  }
  if (descuento.tipo === 'porcentaje') {
    const pb = descuento.puntosBase;
    if (!esEnteroSeguro(pb) || pb <= 0 || pb >= puntosBaseCienPorCiento) descuentoInvalido();
    const d = dividirAbajo(multiplicarSeguro(s, pb), puntosBaseCienPorCiento);
    if (d === 0) descuentoInvalido();
    return d;
  }
  return descuentoInvalido();
}

/** Importe del renglón antes de la rebaja: un paquete con precio propio se cobra a ese precio. */
export function importeBrutoRenglon(renglon: RenglonCalculo): number {
  const paquete = renglon.presentacion;
  if (paquete != null && paquete.precioCentavos != null) {
    // El importe sale del paquete, pero la cantidad y el precio por unidad también se guardan.
    revisarCantidadYPrecio(renglon.cantidadMilesimas, renglon.precioUnitarioCentavos);
    return calcularImporteRenglon(multiplicarSeguro(paquete.cantidad, milesimasPorUnidad), paquete.precioCentavos);
  }
  return calcularImporteRenglon(renglon.cantidadMilesimas, renglon.precioUnitarioCentavos);
}

/** Importe del renglón después de la rebaja de su promoción. */
export function importeNetoRenglon(renglon: RenglonCalculo): number {
  const bruto = importeBrutoRenglon(renglon);
  const rebaja = renglon.rebajaCentavos ?? 0;
  if (!esEnteroSeguro(rebaja) || rebaja < 0 || rebaja > bruto) {
    throw falla('rebaja_invalida', `Rebaja inválida: ${textoValor(rebaja)}`);
  }
  return bruto - rebaja;
}

/**
 * Subtotal, descuento repartido, IVA y total. El descuento se reparte por piso
 * acumulado: cada renglón lleva lo que sube el piso de la suma acumulada, así
 * las partes suman exactamente el descuento y el último toma lo que dejaron los pisos.
 */
export function calcularCuenta(renglones: readonly RenglonCalculo[], descuento?: Descuento | null): CuentaVenta {
  const netos = renglones.map(importeNetoRenglon);
  let subtotal = 0;
  for (const neto of netos) subtotal += neto;
  if (!esEnteroSeguro(subtotal)) throw falla('importe_fuera_de_rango', 'El total de la venta es demasiado grande');

  const d = calcularDescuento(subtotal, descuento);
  const importes: ImportesRenglon[] = [];
  let acumulado = 0;
  let pisoAnterior = 0;
  let iva = 0;
  for (let i = 0; i < netos.length; i++) {
    const neto = netos[i] as number;
    acumulado += neto;
    const piso = d === 0 ? 0 : escalarAbajo(acumulado, d, subtotal);
    const parte = piso - pisoAnterior;
    pisoAnterior = piso;
    const ivaRenglon = calcularIvaIncluido(neto - parte, renglones[i]?.ivaPuntosBase ?? 0);
    iva += ivaRenglon;
    importes.push({ importeCentavos: neto, descuentoCentavos: parte, ivaCentavos: ivaRenglon });
  }
  return { subtotalCentavos: subtotal, descuentoCentavos: d, totalCentavos: subtotal - d, ivaCentavos: iva, renglones: importes };
}
