// Reglas puras de compras y gastos: el día permitido, los límites y las sumas
// por categoría que también usan los reportes.
import { diaEnZona, ErrorDominio, interpretarDia, restarDias } from '../../nucleo';
import type { Gasto, GastoDelMes } from './tipos';

/** Días hacia atrás que se aceptan para una compra o un gasto. */
export const DIAS_ATRAS_COMPRA = 31;

export const limitesGasto = Object.freeze({ nombreCategoria: 80, concepto: 120 });

export const categoriasGastoIniciales: readonly string[] = Object.freeze([
  'Renta',
  'Luz',
  'Agua',
  'Teléfono e internet',
  'Sueldos',
  'Transporte',
  'Mantenimiento',
  'Otros',
]);

/** Hoy en el calendario del negocio. */
export function hoyDelNegocio(ahora: string, zona: string): string {
  return diaEnZona(ahora, zona);
}

/**
 * Un día real, no después de hoy y a lo más 31 días antes, contando en el
 * calendario del negocio y no en el de la computadora.
 */
export function validarFechaCompra(fecha: unknown, ahora: string, zona: string): string {
  if (typeof fecha !== 'string' || interpretarDia(fecha) === null)
    throw new ErrorDominio('fecha_invalida', `Día no válido: ${String(fecha)}`);
  const hoy = hoyDelNegocio(ahora, zona);
  // Los días AAAA-MM-DD se comparan bien como texto.
  if (fecha > hoy || fecha < restarDias(hoy, DIAS_ATRAS_COMPRA))
    throw new ErrorDominio('fecha_invalida', `Día fuera del rango permitido: ${fecha}`);
  return fecha;
}

export function textoFormaPagoGasto(gasto: Pick<Gasto, 'formaPago' | 'saleDeCaja'>): string {
  if (gasto.formaPago === 'transferencia') return 'Transferencia';
  return gasto.saleDeCaja ? 'Efectivo de la caja' : 'Efectivo, fuera de caja';
}

export interface SumaCategoria {
  clave: string;
  nombre: string;
  valor: number;
}

/** Suma de los gastos vigentes por nombre de categoría, de mayor a menor. */
export function gastosPorCategoria(
  gastos: readonly Pick<GastoDelMes, 'categoria' | 'montoCentavos' | 'anuladoEn'>[],
): SumaCategoria[] {
  const sumas = new Map<string, number>();
  for (const g of gastos) {
    if (g.anuladoEn !== null) continue;
    sumas.set(g.categoria, (sumas.get(g.categoria) ?? 0) + g.montoCentavos);
  }
  return [...sumas]
    .map(([nombre, valor]) => ({ clave: nombre, nombre, valor }))
    .sort((a, b) => b.valor - a.valor || a.nombre.localeCompare(b.nombre, 'es-MX'));
}

export const limitesCompras = Object.freeze({ nombreProveedor: 80, telefono: 30, notas: 500, notaCompra: 200 });
