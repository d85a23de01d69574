// Reglas de clientes y de su cuenta: validación de la ficha, envejecimiento
// de la deuda, cifras de un abono, textos de la libreta y del recordatorio.
import { ErrorDominio, esEnteroSeguro, formatearPesos, normalizarBusqueda, diasTranscurridos, formatearFolio } from '../../nucleo';
import { redondearEfectivoArriba } from '../../nucleo';
import type { Tono } from '../../kit/tonos';
import type {
  CalculoAbono,
  ClienteConSaldo,
  DatosCliente,
  DatosClienteValidos,
  FormaAbono,
  RenglonSaldo,
  SaldoEnvejecido,
  TipoMovimientoFiado,
} from './tipos';

export const CLAVE_CLIENTES = 'clientes.clientes';
export const CLAVE_FIADO_ABONOS = 'clientes.fiado-abonos';
export const CLAVE_ESTADO_CUENTA = 'clientes.estado-cuenta';
export const LARGO_NOMBRE_CLIENTE = 120;

function largo(texto: string): number {
  return Array.from(texto).length;
}

/** La ficha lista para guardar, o el primer error en el orden de los campos. */
export function validarCliente(datos: DatosCliente): DatosClienteValidos {
  const nombre = typeof datos.nombre === 'string' ? datos.nombre.trim() : '';
  if (nombre === '' || largo(nombre) > LARGO_NOMBRE_CLIENTE)
    throw new ErrorDominio('nombre_invalido', `Nombre de cliente inválido: ${largo(nombre)} caracteres`);
  const limite: unknown = datos.limiteCreditoCentavos;
  if (!esEnteroSeguro(limite) || limite < 0) throw new ErrorDominio('limite_invalido', `Límite inválido: ${String(limite)}`);
  const dias: unknown = datos.diasCredito ?? null;
  if (dias !== null && (!esEnteroSeguro(dias) || dias < 0))
    throw new ErrorDominio('dias_credito_invalidos', `Días de crédito inválidos: ${String(dias)}`);
  const telefono = typeof datos.telefono === 'string' ? datos.telefono.trim() : '';
  const lista = datos.listaPreciosId ?? null;
  return {
    nombre,
    telefono: telefono === '' ? null : telefono,
    limiteCreditoCentavos: limite,
    diasCredito: dias,
    listaPreciosId: lista === '' ? null : lista,
  };
}

/**
 * Saldo, parte vencida y días del atraso más viejo. Cada pago baja primero la
 * deuda más vieja; lo que sobra de un pago sin deudas abiertas no pasa a las
 * siguientes. Con el mismo instante van primero los cargos, para que el orden
 * de llegada de los renglones no tire un pago.
 */
export function envejecerSaldo(
  movimientos: readonly RenglonSaldo[],
  diasCredito: number | null,
  ahora: string | number | Date,
  zonaHoraria: string,
): SaldoEnvejecido {
  const ordenados = movimientos
    .map((m, i) => ({ m, i }))
    .sort((a, b) => {
      if (a.m.creadoEn !== b.m.creadoEn) return a.m.creadoEn < b.m.creadoEn ? -1 : 1;
      const signo = Number(b.m.montoCentavos > 0) - Number(a.m.montoCentavos > 0);
      return signo !== 0 ? signo : a.i - b.i;
    })
    .map((x) => x.m);

  const deudas: { resto: number; creadoEn: string }[] = [];
  for (const m of ordenados) {
    if (m.montoCentavos > 0) {
      deudas.push({ resto: m.montoCentavos, creadoEn: m.creadoEn });
      continue;
    }
    let pago = -m.montoCentavos;
    for (const deuda of deudas) {
      if (pago <= 0) break;
      const tomado = Math.min(deuda.resto, pago);
      deuda.resto -= tomado;
      pago -= tomado;
    }
  }

  let saldoCentavos = 0;
  let vencidoCentavos = 0;
  let diasVencido = 0;
  for (const deuda of deudas) {
    saldoCentavos += deuda.resto;
    if (diasCredito === null || deuda.resto <= 0) continue;
    const atraso = diasTranscurridos(deuda.creadoEn, ahora, zonaHoraria) - diasCredito;
    if (atraso > 0) {
      vencidoCentavos += deuda.resto;
      diasVencido = Math.max(diasVencido, atraso);
    }
  }
  return { saldoCentavos, vencidoCentavos, diasVencido };
}

function soloDigitos(texto: string): string {
  return texto.replace(/[^0-9]/g, '');
}

/** Por nombre sin acentos ni mayúsculas, o por los dígitos del teléfono. */
export function filtrarPorNombreOTelefono<F extends { nombre: string; telefono: string | null }>(filas: readonly F[], texto: string): F[] {
  const buscado = normalizarBusqueda(texto);
  if (buscado === '') return [...filas];
  const digitos = soloDigitos(buscado);
  return filas.filter(
    (f) =>
      normalizarBusqueda(f.nombre).includes(buscado) ||
      (digitos !== '' && f.telefono !== null && soloDigitos(f.telefono).includes(digitos)),
  );
}

/** Los que deben, del vencido mayor al menor y luego del saldo mayor al menor. */
export function ordenarPorDeuda<F extends SaldoEnvejecido>(filas: readonly F[]): F[] {
  return [...filas].sort((a, b) => b.vencidoCentavos - a.vencidoCentavos || b.saldoCentavos - a.saldoCentavos);
}

export function deudores<F extends SaldoEnvejecido>(filas: readonly F[]): F[] {
  return ordenarPorDeuda(filas.filter((f) => f.saldoCentavos > 0));
}

export function esFormaAbono(forma: unknown): forma is FormaAbono {
  return forma === 'efectivo' || forma === 'transferencia';
}

/** Cuánto baja la deuda y cuánto entrega el cliente; en efectivo se cobra en múltiplos de 50 centavos. */
export function calcularAbono(saldoCentavos: number, montoCentavos: number, forma: FormaAbono): CalculoAbono {
  if (!esEnteroSeguro(montoCentavos) || montoCentavos <= 0)
    throw new ErrorDominio('monto_invalido', `Monto de abono inválido: ${String(montoCentavos)}`);
  if (montoCentavos > saldoCentavos) throw new ErrorDominio('abono_excede_saldo', 'El abono pasa del saldo');
  if (!esFormaAbono(forma)) throw new Error(`Forma de pago no válida: ${String(forma)}`);
  if (forma === 'transferencia') return { aplicadoCentavos: montoCentavos, cobradoCentavos: montoCentavos, redondeoCentavos: 0 };
  const cobrado = redondearEfectivoArriba(montoCentavos);
  const aplicado = Math.min(cobrado, saldoCentavos);
  return { aplicadoCentavos: aplicado, cobradoCentavos: cobrado, redondeoCentavos: cobrado - aplicado };
}

/** Lo que la libreta necesita de un renglón para describirlo. */
export interface RenglonDescrito {
  tipo: TipoMovimientoFiado;
  montoCentavos: number;
  formaPago: FormaAbono | null;
  anulaId: string | null;
  motivo: string | null;
  folio: number | null;
}

export function descripcionMovimientoCliente(m: RenglonDescrito): string {
  const ticket = 'ticket' + (m.folio === null ? '' : ' ' + formatearFolio(m.folio));
  const motivo = m.motivo ?? '';
  switch (m.tipo) {
    case 'cargo':
      return `Compra, ${ticket}`;
    case 'abono':
      return m.formaPago === 'transferencia' ? 'Abono por transferencia' : 'Abono en efectivo';
    case 'anulacion':
      return m.anulaId !== null ? `Abono anulado: ${motivo}` : `Venta cancelada, ${ticket}: ${motivo}`;
    case 'ajuste':
      if (m.folio !== null) return `Devolución, ${ticket}: ${motivo}`;
      return `${m.montoCentavos > 0 ? 'Se aumentó' : 'Se bajó'}: ${motivo}`;
  }
}

export interface EstadoCliente {
  tono: Tono;
  texto: string;
}

export function dias(n: number): string {
  return n === 1 ? '1 día' : `${n} días`;
}

/** La insignia de estado de un cliente en las listas y en su ficha. */
export function estadoCliente(c: SaldoEnvejecido & { diasCredito: number | null }): EstadoCliente {
  if (c.vencidoCentavos > 0) return { tono: 'rojo', texto: `Vencido hace ${dias(c.diasVencido)}` };
  if (c.saldoCentavos <= 0) return { tono: 'verde', texto: 'No debe' };
  if (c.diasCredito === null) return { tono: 'gris', texto: 'Sin fecha de pago' };
  return { tono: 'verde', texto: 'Al corriente' };
}

export function textoPlazo(diasCredito: number | null): string {
  return diasCredito === null ? 'Sin fecha' : dias(diasCredito);
}

/** El mensaje para recordarle al cliente lo que debe. */
export function textoRecordatorio(
  cliente: Pick<ClienteConSaldo, 'nombre' | 'saldoCentavos' | 'vencidoCentavos'>,
  nombreNegocio: string,
): string {
  let texto = `Hola, ${cliente.nombre.trim()}. Te escribimos de ${nombreNegocio.trim()}: tu cuenta es de ${formatearPesos(cliente.saldoCentavos)}`;
  if (cliente.vencidoCentavos > 0) texto += ` y ya se pasó la fecha de pagar ${formatearPesos(cliente.vencidoCentavos)}`;
  return texto + '. ¡Gracias!';
}

/** Doce dígitos con la clave de México, o null si no se reconoce el número. */
export function normalizarTelefonoWhatsapp(texto: string | null | undefined): string | null {
  const d = soloDigitos(texto ?? '');
  if (d.length === 10) return '52' + d;
  if (d.length === 12 && d.startsWith('52')) return d;
  if (d.length === 13 && d.startsWith('521')) return '52' + d.slice(3);
  return null;
}
