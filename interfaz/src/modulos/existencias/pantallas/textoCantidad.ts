// Cantidades con su unidad, como se leen en estas pantallas.
import { formatearCantidad } from '../../../nucleo';

/** "3.5 kg", o solo el número para un producto sin unidad. */
export function textoCantidadUnidad(milesimas: number, abreviatura: string | null): string {
  const numero = formatearCantidad(milesimas);
  return abreviatura ? `${numero} ${abreviatura}` : numero;
}
