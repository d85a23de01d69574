// Volver a leer el paquete de un renglón guardado (documentos de la nube,
// reimpresiones, devoluciones): la foto sale de sus cinco columnas.
import { esEnteroSeguro, type PresentacionVendida } from '../../../nucleo';

/** Las cinco columnas del paquete en `detalle_venta`, con el alias de la tabla si se da. */
export function columnasPresentacionDetalle(alias?: string): string {
  const p = alias ? `${alias}.` : '';
  return ['presentacion_id', 'presentacion_nombre', 'presentacion_factor_milesimas', 'presentacion_precio_centavos', 'presentacion_cantidad']
    .map((c) => p + c)
    .join(', ');
}

/**
 * La foto del paquete, o null si el renglón fue suelto: basta que falte el id,
 * el nombre, el factor o la cantidad. El precio puede faltar (el paquete
 * costaba lo que sus piezas).
 */
export function presentacionDeDetalle(fila: Readonly<Record<string, unknown>>): PresentacionVendida | null {
  const id = fila.presentacion_id;
  const nombre = fila.presentacion_nombre;
  const factor = fila.presentacion_factor_milesimas;
  const cantidad = fila.presentacion_cantidad;
  const precio = fila.presentacion_precio_centavos ?? null;
  if (id == null || nombre == null || factor == null || cantidad == null) return null;
  if (typeof id !== 'string' || typeof nombre !== 'string' || !esEnteroSeguro(factor) || !esEnteroSeguro(cantidad) || (precio !== null && !esEnteroSeguro(precio))) {
    throw new Error(`Paquete ilegible en el renglón: ${JSON.stringify(fila)}`);
  }
  return { id, nombre, factorMilesimas: factor, cantidad, precioCentavos: precio };
}
