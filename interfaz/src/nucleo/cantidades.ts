// Cantidades en milésimas de la unidad del producto: una pieza son 1000.
import { esEnteroSeguro, interpretarDecimal } from './dinero';
import { ErrorDominio } from './errores';

export const milesimasPorUnidad = 1000;

/** 1500 da 1.5, 125 da 0.125, 2000 da 2: sin ceros al final ni separadores. */
export function formatearCantidad(milesimas: number): string {
  if (!esEnteroSeguro(milesimas)) throw new Error(`Cantidad no entera: ${String(milesimas)}`);
  const absoluto = Math.abs(milesimas);
  const signo = milesimas < 0 ? '-' : '';
  const entero = Math.floor(absoluto / milesimasPorUnidad);
  const fraccion = absoluto % milesimasPorUnidad;
  if (fraccion === 0) return `${signo}${entero}`;
  return `${signo}${entero}.${String(fraccion).padStart(3, '0').replace(/0+$/, '')}`;
}

export function interpretarCantidad(texto: string): number | null {
  return interpretarDecimal(texto, 3);
}

export function exigirEnteros(milesimas: number, permiteFraccion: boolean): void {
  if (!permiteFraccion && milesimas % milesimasPorUnidad !== 0)
    throw new ErrorDominio('cantidad_fraccion', 'Esa unidad solo acepta cantidades enteras');
}

/** Una cantidad de un producto (existencia inicial, ajuste, conteo) contra su unidad, si la tiene. */
export function validarCantidadDeArticulo(milesimas: number, unidad: { permiteFraccion: boolean } | null): void {
  if (!esEnteroSeguro(milesimas)) throw new ErrorDominio('cantidad_invalida', `Cantidad inválida: ${String(milesimas)}`);
  if (unidad) exigirEnteros(milesimas, unidad.permiteFraccion);
}
