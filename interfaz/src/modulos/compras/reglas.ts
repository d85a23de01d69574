// Reglas puras de compras y gastos: el día permitido, los límites y las sumas
// por categoría que también usan los reportes.
import { diaEnZona, ErrorDominio, fechaNumerica, interpretarDia, restarDias } from '../../nucleo';
import type { Compra, FormaPagoCompra, Gasto, GastoDelMes, MovimientoCuentaProveedor } from './tipos';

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

export const MOTIVO_COMPRA = 'Compra';
export const MOTIVO_CORRECCION_COMPRA = 'Se corrigió la compra';
export const MOTIVO_RENGLON_QUITADO = 'Se quitó de la compra';

/** Cantidad por costo entre 1000, redondeado arriba al centavo. */
function importeSuelto(cantidadMilesimas: number, costoCentavos: number): number {
  const n = BigInt(cantidadMilesimas) * BigInt(costoCentavos);
  return Number((n + 999n) / 1000n);
}

/** Lo que cuesta una unidad con el costo de la caja, redondeado arriba. */
function costoUnidadDeCaja(costoCaja: number, factorMilesimas: number): number {
  const f = BigInt(factorMilesimas);
  return Number((BigInt(costoCaja) * 1000n + f - 1n) / f);
}

/**
 * Importe y costo por unidad de un renglón: con empaque, cajas × costo de la
 * caja; suelto, cantidad × costo entre mil. Un resultado fuera de los enteros
 * seguros es una cantidad imposible.
 */
export function calcularRenglonCompra(
  datos: { cantidadMilesimas: number; costoCentavos: number; cajas: number | null; factorMilesimas: number | null },
): { importeCentavos: number; costoUnidadCentavos: number } {
  const conCaja = datos.cajas !== null && datos.factorMilesimas !== null;
  const importe = conCaja ? (datos.cajas ?? 0) * datos.costoCentavos : importeSuelto(datos.cantidadMilesimas, datos.costoCentavos);
  if (!Number.isSafeInteger(importe)) throw new ErrorDominio('cantidad_invalida', 'El importe del renglón es demasiado grande');
  const costoUnidad = conCaja ? costoUnidadDeCaja(datos.costoCentavos, datos.factorMilesimas ?? 1) : datos.costoCentavos;
  return { importeCentavos: importe, costoUnidadCentavos: costoUnidad };
}

/**
 * La compra es la última del producto si no hay otra vigente con él, si su día
 * es posterior, o si es el mismo día y se anotó a la vez o después.
 */
export function esUltimaCompra(
  compra: Pick<Compra, 'fecha' | 'creadoEn'>,
  otra: { fecha: string; creadoEn: string } | null,
): boolean {
  if (otra === null) return true;
  if (compra.fecha !== otra.fecha) return compra.fecha > otra.fecha;
  return compra.creadoEn >= otra.creadoEn;
}

export function textoFormaPagoCompra(compra: { formaPago: FormaPagoCompra; saleDeCaja: boolean }): string {
  if (compra.formaPago === 'credito') return 'A crédito';
  if (compra.formaPago === 'transferencia') return 'Transferencia';
  return compra.saleDeCaja ? 'Efectivo de la caja' : 'Efectivo, fuera de caja';
}

/** "A", "A y B", "A, B y C", "A, B y 3 más". */
export function textoProductosCompra(nombres: readonly string[]): string {
  if (nombres.length === 0) return '—';
  if (nombres.length === 1) return nombres[0] ?? '';
  if (nombres.length <= 3) return `${nombres.slice(0, -1).join(', ')} y ${nombres[nombres.length - 1] ?? ''}`;
  return `${nombres.slice(0, 2).join(', ')} y ${nombres.length - 2} más`;
}

/** El renglón del estado de cuenta de un proveedor. */
export function descripcionMovimientoProveedor(m: Pick<MovimientoCuentaProveedor, 'tipo' | 'motivo' | 'compraFecha' | 'abono'> & { abonoProveedorId?: string | null }): string {
  const del = m.compraFecha ? ` del ${fechaNumerica(m.compraFecha)}` : '';
  switch (m.tipo) {
    case 'cargo':
      return `Compra a crédito${del}`;
    case 'ajuste':
      return `Se corrigió la compra${del}`;
    case 'abono': {
      const a = m.abono;
      const base = !a
        ? 'Abono'
        : a.formaPago === 'transferencia'
          ? 'Abono por transferencia'
          : a.saleDeCaja
            ? 'Abono en efectivo de la caja'
            : 'Abono en efectivo, fuera de la caja';
      return a?.nota ? `${base} · ${a.nota}` : base;
    }
    case 'anulacion': {
      const que = m.abono || m.abonoProveedorId ? 'un abono' : `la compra${del}`;
      return `Se anuló ${que}${m.motivo ? `: ${m.motivo}` : ''}`;
    }
  }
}

/** El mensaje del pedido por WhatsApp. */
export function textoPedido(nombreNegocio: string, productos: readonly { nombre: string; cantidad: string }[]): string {
  const lineas = [`Hola, somos ${nombreNegocio.trim()}. Queremos pedirte:`];
  for (const p of productos) {
    const cantidad = p.cantidad.trim();
    lineas.push(cantidad === '' ? `- ${p.nombre}` : `- ${p.nombre}: ${cantidad}`);
  }
  lineas.push('¿Nos lo puedes surtir? Gracias.');
  return lineas.join('\n');
}
