// Cuentas de una devolución: cuánto se regresa por renglón y en total. No lee
// ni escribe nada; la pantalla de devoluciones las usa también para mostrar
// el importe antes de guardar.
import { ErrorDominio, esEnteroSeguro, puedeEscribir, puedeHacer, type Permisos, pasoEfectivoCentavos } from '../../nucleo';
import type { DetalleParaCambio, FormaDevolucion, VentaParaCambio } from './tipos';

export const CLAVE_VENTAS_DEL_DIA = 'ventas.ventas-del-dia';
export const CLAVE_DEVOLUCIONES = 'ventas.devoluciones';

/** Si quien tiene estos permisos puede cancelar ventas por sí mismo. */
export function puedeAnularVentas(permisos: Permisos): boolean {
  return puedeEscribir(permisos, CLAVE_VENTAS_DEL_DIA) && puedeHacer(permisos, 'anular_ventas');
}

function arriba50(centavos: number): number {
  const resto = centavos % pasoEfectivoCentavos;
  return resto === 0 ? centavos : centavos - resto + pasoEfectivoCentavos;
}

function abajo50(centavos: number): number {
  return centavos - (centavos % pasoEfectivoCentavos);
}

/** Lo pagado por las primeras `cantidad` milésimas del renglón, redondeado abajo. */
function prorrateo(detalle: DetalleParaCambio, cantidad: number): number {
  const pagado = detalle.importeCentavos - detalle.descuentoCentavos;
  const producto = pagado * cantidad;
  if (!esEnteroSeguro(producto)) throw new ErrorDominio('importe_fuera_de_rango', 'El prorrateo del renglón se desborda');
  return Math.floor(producto / detalle.cantidadMilesimas);
}

/**
 * Lo que se regresa por `cantidad` milésimas más del renglón: la diferencia de
 * lo acumulado, así las devoluciones parciales suman justo lo pagado.
 */
export function montoDevolucionRenglon(detalle: DetalleParaCambio, cantidad: number): number {
  const ya = detalle.devueltaMilesimas;
  return prorrateo(detalle, ya + cantidad) - prorrateo(detalle, ya);
}

export interface RenglonPedido {
  detalleId: string;
  cantidadMilesimas: number;
}

export interface ParteDevolucion {
  detalle: DetalleParaCambio;
  cantidadMilesimas: number;
  montoCentavos: number;
}

export interface CalculoDevolucion {
  partes: ParteDevolucion[];
  /** Lo que se regresa en la forma pedida. */
  montoCentavos: number;
  /** En efectivo o transferencia: lo devuelto que no cabe en el dinero pagado y baja la cuenta. */
  cuentaCentavos: number;
}

/** Lo que el cliente pagó con dinero: lo fiado no se regresa en efectivo ni por transferencia. */
function dineroPendiente(venta: VentaParaCambio): number {
  const dineroPagado = venta.pagadoCentavos - venta.fiadoCentavos;
  const dineroDevuelto = venta.devueltoCentavos - venta.devueltoCuentaCentavos;
  return Math.max(0, dineroPagado - dineroDevuelto);
}

function cuentaPendiente(venta: VentaParaCambio): number {
  return Math.max(0, venta.fiadoCentavos - venta.devueltoCuentaCentavos);
}

export function calcularDevolucion(
  venta: VentaParaCambio,
  renglones: readonly RenglonPedido[],
  forma: FormaDevolucion,
): CalculoDevolucion {
  if (renglones.length === 0) throw new ErrorDominio('devolucion_vacia', 'No se eligió nada');
  if (forma === 'efectivo' && venta.efectivoCentavos <= 0) throw new ErrorDominio('devolucion_sin_efectivo', 'La venta no llevó efectivo');
  if (forma === 'fiado' && venta.fiadoCentavos <= 0) throw new ErrorDominio('devolucion_sin_fiado', 'La venta no llevó fiado');

  const porId = new Map(venta.detalles.map((d) => [d.id, d]));
  const vistos = new Set<string>();
  const partes = renglones.map((r): ParteDevolucion => {
    const detalle = porId.get(r.detalleId);
    if (!detalle || vistos.has(r.detalleId)) throw new ErrorDominio('devolucion_invalida', `Renglón ajeno o repetido: ${r.detalleId}`);
    vistos.add(r.detalleId);
    const q = r.cantidadMilesimas;
    if (!esEnteroSeguro(q) || q <= 0 || q > detalle.cantidadMilesimas - detalle.devueltaMilesimas) {
      throw new ErrorDominio('devolucion_excede', `Cantidad fuera de lo que queda: ${String(q)}`);
    }
    if (detalle.factorMilesimas !== null && q % detalle.factorMilesimas !== 0) {
      throw new ErrorDominio('devolucion_por_paquete', 'Parte de un paquete');
    }
    return { detalle, cantidadMilesimas: q, montoCentavos: montoDevolucionRenglon(detalle, q) };
  });

  const a = partes.reduce((s, p) => s + p.montoCentavos, 0);
  const pendiente = Math.max(0, venta.pagadoCentavos - venta.devueltoCentavos);
  const dinero = dineroPendiente(venta);
  let monto: number;
  if (forma === 'efectivo') {
    // Redondeo acumulado: lo ya devuelto y lo de ahora se redondean juntos,
    // con tope en lo pagado con dinero bajado a monedas de 50 centavos.
    const t = venta.detalles.reduce((s, d) => s + prorrateo(d, d.devueltaMilesimas), 0);
    const tope = abajo50(venta.pagadoCentavos - venta.fiadoCentavos);
    const g = (x: number) => Math.min(arriba50(x), tope);
    monto = Math.max(0, Math.min(g(t + a) - g(t), abajo50(dinero)));
  } else if (forma === 'transferencia') {
    monto = Math.min(a, dinero);
  } else {
    monto = Math.min(a, pendiente);
  }
  // Lo que pasa del dinero pagado se descuenta de lo que aún se debe de la venta.
  const cuenta = forma === 'fiado' ? 0 : Math.min(Math.max(0, a - monto), cuentaPendiente(venta));
  if (monto <= 0 && cuenta <= 0) throw new ErrorDominio('devolucion_sin_importe', 'No queda nada por regresar');
  return { partes, montoCentavos: monto, cuentaCentavos: cuenta };
}

/** El monto que escribió quien devuelve en lugar del calculado. */
export function validarMontoManual(venta: VentaParaCambio, forma: FormaDevolucion, monto: unknown): number {
  if (!esEnteroSeguro(monto) || monto <= 0) throw new ErrorDominio('monto_invalido', `Monto inválido: ${String(monto)}`);
  const tope = forma === 'fiado' ? venta.pagadoCentavos - venta.devueltoCentavos : dineroPendiente(venta);
  if (monto > tope) throw new ErrorDominio('devolucion_excede_pagado', 'Más de lo que se debe regresar');
  if (forma === 'efectivo' && monto % pasoEfectivoCentavos !== 0) {
    throw new ErrorDominio('devolucion_centavos_efectivo', 'El efectivo va en monedas de 50 centavos');
  }
  return monto;
}
