// Conteo del efectivo por billetes y monedas: solo su total se usa y se guarda.
import { ErrorDominio, esEnteroSeguro } from '../../nucleo';

/** De $1,000 a 50 centavos, en este orden. */
export const denominacionesConteo = Object.freeze([100000, 50000, 20000, 10000, 5000, 2000, 1000, 500, 200, 100, 50] as const);
export type Denominacion = (typeof denominacionesConteo)[number];

/** Piezas por denominación; la que falta cuenta 0. */
export type PiezasConteo = Readonly<Partial<Record<Denominacion, number>>>;

export function sumarConteo(piezas: PiezasConteo): number {
  let totalCentavos = 0;
  for (const denominacion of denominacionesConteo) {
    const cantidad: unknown = Object.hasOwn(piezas, denominacion) ? piezas[denominacion] : 0;
    if (!esEnteroSeguro(cantidad) || cantidad < 0) throw new ErrorDominio('cantidad_invalida', `Conteo inválido: ${String(cantidad)}`);
    totalCentavos += denominacion * cantidad;
    // Arriba de 2^53 los sumandos ya no son exactos; la suma solo crece.
    if (!esEnteroSeguro(totalCentavos)) throw new ErrorDominio('monto_invalido', 'El total es demasiado grande');
  }
  return totalCentavos;
}
