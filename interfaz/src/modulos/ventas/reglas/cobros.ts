// Cobro de una venta: transferencia y fiado son exactos; solo la parte en
// efectivo se redondea arriba a 50 centavos, y el cambio solo sale del efectivo.
import { esEnteroSeguro } from '../../../nucleo';
import { redondearEfectivoArriba, validarMonto } from '../../../nucleo';
import { falla, textoValor } from '../../../nucleo';

export const metodosPago = ['efectivo', 'transferencia', 'fiado'] as const;
export type MetodoPago = (typeof metodosPago)[number];

export interface Pago {
  metodoPago: MetodoPago;
  /**
   * Efectivo: lo que entrega el cliente. Transferencia: lo transferido.
   * Fiado: lo que se carga a la cuenta del cliente.
   */
  recibidoCentavos: number;
}

/** Un pago tal como se guarda. */
export interface CobroCalculado {
  metodoPago: MetodoPago;
  montoCentavos: number;
  recibidoCentavos: number;
}

export interface CalculoCobros {
  /** Lo que no es efectivo en el orden dado; el efectivo al final. */
  cobros: CobroCalculado[];
  cambioCentavos: number;
  /** Lo que el redondeo del efectivo sumó al total. */
  redondeoEfectivoCentavos: number;
}

function esMetodoPago(valor: unknown): valor is MetodoPago {
  return typeof valor === 'string' && (metodosPago as readonly string[]).includes(valor);
}

/** Revisa los pagos contra el total y arma los cobros por guardar, el cambio y el redondeo. */
export function calcularCobros(totalCentavos: number, pagos: readonly Pago[]): CalculoCobros {
  const total = validarMonto(totalCentavos);
  const vistos = new Set<MetodoPago>();
  let efectivo: Pago | null = null;
  const otros: Pago[] = [];
  for (const pago of pagos) {
    const recibido = pago.recibidoCentavos;
    if (!esEnteroSeguro(recibido) || recibido <= 0) {
      throw falla('monto_invalido', `Monto recibido inválido: ${textoValor(recibido)}`);
    }
    const metodo = pago.metodoPago;
    // Un método fuera de la lista es una falla de programación, no del cajero.
    if (!esMetodoPago(metodo)) throw new Error(`Método de pago desconocido: ${textoValor(metodo)}`);
    if (vistos.has(metodo)) throw falla('metodo_pago_repetido', `Método de pago repetido: ${metodo}`);
    vistos.add(metodo);
    if (metodo === 'efectivo') efectivo = pago;
    else otros.push(pago);
  }

  // Con a lo más dos sumandos seguros, una suma que ya no es exacta igual pasa del total.
  let noEfectivo = 0;
  for (const pago of otros) noEfectivo += pago.recibidoCentavos;
  if (noEfectivo > total) {
    throw falla(
      'transferencia_excede_total',
      'Los pagos que no son en efectivo superan el total; el cambio solo puede salir del efectivo',
    );
  }

  const debido = total - noEfectivo;
  const redondeado = redondearEfectivoArriba(debido);
  const entregado = efectivo?.recibidoCentavos ?? 0;
  if (debido > 0 && entregado < redondeado) {
    throw falla('cobro_insuficiente', `Faltan ${redondeado - entregado} centavos`);
  }
  if (efectivo !== null && debido === 0) {
    throw falla('efectivo_sobrante', 'Se recibió efectivo aunque los otros pagos ya cubrían el total');
  }

  const cobros: CobroCalculado[] = otros.map((pago) => ({
    metodoPago: pago.metodoPago,
    montoCentavos: pago.recibidoCentavos,
    recibidoCentavos: pago.metodoPago === 'fiado' ? 0 : pago.recibidoCentavos,
  }));
  if (efectivo !== null) cobros.push({ metodoPago: 'efectivo', montoCentavos: redondeado, recibidoCentavos: entregado });
  return {
    cobros,
    cambioCentavos: efectivo === null ? 0 : entregado - redondeado,
    redondeoEfectivoCentavos: redondeado - debido,
  };
}
