// Cancelar una venta y devolver parte de ella. Una venta guardada nunca se
// cambia: se le agregan movimientos que revierten los suyos. Todo se revisa
// antes de escribir y se guarda en un solo lote; un rechazo no deja nada.
import {
  armarRastro,
  ErrorDominio,
  errorSinPermiso,
  exigirPermiso,
  puedeVer,
  type ContextoAccion,
  type DocumentoCambiado,
  type ValorAuditable,
} from '../../nucleo';
import { autorizarAccion } from '../usuarios';
import type { DependenciasVentasDelDia } from './dependencias';
import { calcularDevolucion, CLAVE_DEVOLUCIONES, CLAVE_VENTAS_DEL_DIA, validarMontoManual } from './reglas';
import type {
  Devolucion,
  FormaDevolucion,
  MovimientoEfectivoCambio,
  MovimientoFiadoCambio,
  MovimientoInventarioCambio,
  VentaParaCambio,
} from './tipos';

export interface EntradaAnularVenta extends ContextoAccion {
  ventaId: string;
  motivo: string;
  /** El supervisor que escribió su PIN. */
  autorizaId?: string | null;
}

export interface RenglonADevolver {
  detalleId: string;
  cantidadMilesimas: number;
  motivo?: string | null;
}

export interface EntradaDevolverVenta extends ContextoAccion {
  ventaId: string;
  renglones: readonly RenglonADevolver[];
  forma: FormaDevolucion;
  motivo?: string | null;
  montoManualCentavos?: number | null;
}

async function leerVentaVigente(d: DependenciasVentasDelDia, negocioId: string, ventaId: string): Promise<VentaParaCambio> {
  const venta = await d.repositorio.leerVentaParaCambio(negocioId, ventaId);
  if (!venta) throw new ErrorDominio('venta_no_encontrada', 'No existe esa venta');
  if (venta.anuladoEn !== null) throw new ErrorDominio('venta_anulada', 'La venta ya está cancelada');
  return venta;
}

/** La sesión abierta cuyo efectivo esperado cubre lo que sale. */
async function sesionQueCubre(d: DependenciasVentasDelDia, negocioId: string, montoCentavos: number): Promise<string> {
  const sesion = await d.repositorio.leerSesionAbierta(negocioId);
  if (!sesion) throw new ErrorDominio('caja_cerrada', 'La caja está cerrada');
  const esperado = await d.repositorio.leerEfectivoEsperado(negocioId, sesion.id);
  if (esperado < montoCentavos) throw new ErrorDominio('efectivo_insuficiente', `En la caja hay ${String(esperado)} centavos`);
  return sesion.id;
}

function cambiosDeMovimientos(inventario: readonly MovimientoInventarioCambio[], efectivo: MovimientoEfectivoCambio | null): DocumentoCambiado[] {
  const cambios: DocumentoCambiado[] = inventario.map((m) => ({ entidad: 'movimiento_inventario', entidadId: m.id, operacion: 'crear' }));
  if (efectivo) cambios.push({ entidad: 'movimiento_efectivo', entidadId: efectivo.id, operacion: 'crear' });
  return cambios;
}

export async function anularVenta(entrada: EntradaAnularVenta, d: DependenciasVentasDelDia): Promise<void> {
  const actor: ContextoAccion = { negocioId: entrada.negocioId, actorId: entrada.actorId, dispositivoId: entrada.dispositivoId };
  const { negocioId } = actor;
  const usuario = await d.usuarios.buscarUsuario(negocioId, actor.actorId);
  if (!usuario || usuario.anuladoEn != null) throw errorSinPermiso();
  const permisos = await d.usuarios.leerPermisos(negocioId, actor.actorId);
  if (!puedeVer(permisos, CLAVE_VENTAS_DEL_DIA)) throw errorSinPermiso();
  const autorizacion = await autorizarAccion('anulacion', actor, permisos, entrada.autorizaId, d.usuarios);

  const motivo = (entrada.motivo ?? '').trim();
  if (motivo === '') throw new ErrorDominio('motivo_requerido', 'Falta el motivo');
  const venta = await leerVentaVigente(d, negocioId, entrada.ventaId);
  if (venta.detalles.some((x) => x.devueltaMilesimas > 0)) throw new ErrorDominio('venta_con_devolucion', 'La venta ya tiene devoluciones');

  const ahora = d.reloj();
  const inventario = venta.detalles.map(
    (x): MovimientoInventarioCambio => ({
      id: d.generarId(),
      negocioId,
      creadoEn: ahora,
      articuloId: x.articuloId,
      cantidadMilesimas: x.cantidadMilesimas,
      tipo: 'anulacion',
      ventaId: venta.id,
      usuarioId: actor.actorId,
      motivo,
    }),
  );

  let efectivo: MovimientoEfectivoCambio | null = null;
  if (venta.efectivoCentavos > 0) {
    const sesionCajaId = await sesionQueCubre(d, negocioId, venta.efectivoCentavos);
    efectivo = {
      id: d.generarId(),
      negocioId,
      creadoEn: ahora,
      sesionCajaId,
      usuarioId: actor.actorId,
      montoCentavos: -venta.efectivoCentavos,
      tipo: 'anulacion',
      ventaId: venta.id,
      motivo,
    };
  }

  let fiado: MovimientoFiadoCambio | null = null;
  if (venta.fiadoCentavos > 0 && venta.clienteId !== null) {
    const saldo = await d.repositorio.leerSaldoCliente(negocioId, venta.clienteId);
    if (saldo < venta.fiadoCentavos) throw new ErrorDominio('venta_fiada_con_abonos', 'El cliente ya abonó a esa deuda');
    fiado = {
      id: d.generarId(),
      negocioId,
      creadoEn: ahora,
      clienteId: venta.clienteId,
      usuarioId: actor.actorId,
      montoCentavos: -venta.fiadoCentavos,
      tipo: 'anulacion',
      ventaId: venta.id,
      sesionCajaId: null,
      motivo,
      formaPago: null,
      redondeoEfectivoCentavos: 0,
      anulaId: null,
    };
  }

  const valorNuevo: Record<string, ValorAuditable> = { folio: venta.folio, totalCentavos: venta.totalCentavos };
  if (autorizacion.atendio !== null) valorNuevo.atendio = autorizacion.atendio;
  const rastro = armarRastro({ ...actor, actorId: autorizacion.usuarioId }, d, {
    accion: 'anular_venta',
    entidad: 'venta',
    entidadId: venta.id,
    operacion: 'actualizar',
    valorNuevo,
    motivo,
    otrosCambios: cambiosDeMovimientos(inventario, efectivo),
  });
  await d.repositorio.guardarAnulacion(
    { ventaId: venta.id, negocioId, anuladoEn: ahora, anuladoPor: actor.actorId, motivo },
    inventario,
    efectivo,
    fiado,
    rastro,
  );
}

export async function devolverVenta(
  entrada: EntradaDevolverVenta,
  d: DependenciasVentasDelDia,
): Promise<{ montoCentavos: number; cuentaCentavos: number }> {
  const actor: ContextoAccion = { negocioId: entrada.negocioId, actorId: entrada.actorId, dispositivoId: entrada.dispositivoId };
  const { negocioId } = actor;
  await exigirPermiso(actor, d.usuarios, CLAVE_DEVOLUCIONES);
  const venta = await leerVentaVigente(d, negocioId, entrada.ventaId);
  const calculo = calcularDevolucion(venta, entrada.renglones, entrada.forma);
  const manual = entrada.montoManualCentavos ?? null;
  // Si el dinero pagado ya se regresó todo, lo que queda solo baja la cuenta.
  const soloCuenta = manual === null && entrada.forma !== 'fiado' && calculo.montoCentavos <= 0;
  const forma: FormaDevolucion = soloCuenta ? 'fiado' : entrada.forma;
  const calculado = soloCuenta ? calculo.cuentaCentavos : calculo.montoCentavos;
  const monto = manual === null ? calculado : validarMontoManual(venta, forma, manual);

  const propios = entrada.renglones.map((r) => (r.motivo ?? '').trim());
  const general = (entrada.motivo ?? '').trim();
  const motivo = general !== '' ? general : propios.filter((m) => m !== '').join('; ') || 'Sin motivo';

  let efectivo: MovimientoEfectivoCambio | null = null;
  let fiado: MovimientoFiadoCambio | null = null;
  const ahora = d.reloj();
  const bajarCuenta = (clienteId: string, centavos: number): MovimientoFiadoCambio => ({
    id: '',
    negocioId,
    creadoEn: ahora,
    clienteId,
    usuarioId: actor.actorId,
    montoCentavos: -centavos,
    tipo: 'ajuste',
    ventaId: venta.id,
    sesionCajaId: null,
    motivo,
    formaPago: null,
    redondeoEfectivoCentavos: 0,
    anulaId: null,
  });
  if (forma === 'efectivo') {
    const sesionCajaId = await sesionQueCubre(d, negocioId, monto);
    efectivo = {
      id: '',
      negocioId,
      creadoEn: ahora,
      sesionCajaId,
      usuarioId: actor.actorId,
      montoCentavos: -monto,
      tipo: 'devolucion',
      ventaId: venta.id,
      motivo,
    };
  }
  let cuenta = 0;
  if (forma === 'fiado') {
    // Una venta fiada siempre tiene cliente; sin él no hay cuenta que abonar.
    const clienteId = venta.clienteId;
    const saldo = clienteId === null ? 0 : await d.repositorio.leerSaldoCliente(negocioId, clienteId);
    if (clienteId === null || monto > saldo) throw new ErrorDominio('devolucion_excede_saldo', `El cliente debe ${String(saldo)} centavos`);
    fiado = bajarCuenta(clienteId, monto);
  } else if (calculo.cuentaCentavos > 0 && venta.clienteId !== null) {
    // La cuenta nunca queda en negativo: lo que ya abonó no se vuelve a bajar.
    const saldo = await d.repositorio.leerSaldoCliente(negocioId, venta.clienteId);
    cuenta = Math.min(calculo.cuentaCentavos, Math.max(0, saldo));
    if (cuenta > 0) fiado = bajarCuenta(venta.clienteId, cuenta);
  }

  const devolucion: Devolucion = {
    id: d.generarId(),
    negocioId,
    creadoEn: ahora,
    ventaId: venta.id,
    usuarioId: actor.actorId,
    forma,
    montoCentavos: monto,
    motivo,
    renglones: calculo.partes.map((p, i) => ({
      id: d.generarId(),
      detalleVentaId: p.detalle.id,
      cantidadMilesimas: p.cantidadMilesimas,
      montoCentavos: p.montoCentavos,
      motivo: propios[i] || null,
    })),
  };
  const inventario = calculo.partes.map(
    (p, i): MovimientoInventarioCambio => ({
      id: d.generarId(),
      negocioId,
      creadoEn: ahora,
      articuloId: p.detalle.articuloId,
      cantidadMilesimas: p.cantidadMilesimas,
      tipo: 'devolucion',
      ventaId: venta.id,
      usuarioId: actor.actorId,
      motivo: propios[i] || motivo,
    }),
  );
  if (efectivo) efectivo.id = d.generarId();
  if (fiado) fiado.id = d.generarId();

  const valorNuevo: Record<string, ValorAuditable> = { folio: venta.folio, montoCentavos: monto, forma };
  if (manual !== null && manual !== calculado) valorNuevo.calculadoCentavos = calculado;
  if (cuenta > 0) valorNuevo.cuentaCentavos = cuenta;
  const rastro = armarRastro(actor, d, {
    accion: 'devolver_venta',
    entidad: 'devolucion',
    entidadId: devolucion.id,
    operacion: 'crear',
    valorNuevo,
    motivo,
    otrosCambios: cambiosDeMovimientos(inventario, efectivo),
  });
  await d.repositorio.guardarDevolucion(devolucion, inventario, efectivo, fiado, rastro);
  return { montoCentavos: forma === entrada.forma ? monto : 0, cuentaCentavos: forma === entrada.forma ? cuenta : monto };
}
