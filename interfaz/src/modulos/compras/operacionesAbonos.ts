// Abonos a proveedores: cada uno baja la deuda con una fila negativa en su
// cuenta y, pagado con el cajón, saca el dinero de la sesión abierta. Anularlo
// regresa las dos cosas con filas nuevas; nada se borra.
import { armarRastro, ErrorDominio, esEnteroSeguro, exigirPermiso, type ContextoAccion } from '../../nucleo';
import { exigirCajaAbierta, limpiarNota } from './operacionesCompras';
import { CLAVE_PROVEEDORES, type DependenciasCompras } from './operacionesProveedores';
import type { FormaPagoAbono, MovimientoEfectivoCompra } from './tipos';

export interface EntradaAbonarProveedor extends ContextoAccion {
  proveedorId: string;
  montoCentavos: number;
  formaPago: FormaPagoAbono;
  saleDeCaja: boolean;
  nota: string | null;
}

export async function abonarProveedor(
  entrada: EntradaAbonarProveedor,
  d: DependenciasCompras,
): Promise<{ abonoId: string; saldoCentavos: number }> {
  await exigirPermiso(entrada, d.usuarios, CLAVE_PROVEEDORES);
  const forma = entrada.formaPago;
  if (forma !== 'efectivo' && forma !== 'transferencia') throw new Error(`Forma de pago no válida: ${String(forma)}`);
  if (typeof entrada.saleDeCaja !== 'boolean') throw new Error('Falta decir si sale de la caja');
  if (entrada.saleDeCaja && forma !== 'efectivo') throw new ErrorDominio('sale_de_caja_invalido', 'Solo el efectivo sale de la caja');
  const monto = entrada.montoCentavos;
  if (!esEnteroSeguro(monto) || monto <= 0) throw new ErrorDominio('monto_invalido', `Monto inválido: ${String(monto)}`);
  const proveedor = typeof entrada.proveedorId === 'string' ? await d.repositorio.buscarProveedor(entrada.negocioId, entrada.proveedorId) : null;
  if (!proveedor || proveedor.anuladoEn !== null) throw new ErrorDominio('proveedor_no_encontrado', `No hay proveedor ${String(entrada.proveedorId)}`);
  const saldo = await d.repositorio.leerSaldoProveedor(entrada.negocioId, proveedor.id);
  if (monto > saldo) throw new ErrorDominio('abono_excede_deuda', 'El abono pasa de la deuda');
  const nota = limpiarNota(entrada.nota);
  const ahora = d.reloj();
  const abonoId = d.generarId();
  let efectivo: MovimientoEfectivoCompra | null = null;
  if (entrada.saleDeCaja) {
    const sesion = await exigirCajaAbierta(d, entrada.negocioId, monto);
    efectivo = {
      id: d.generarId(),
      negocioId: entrada.negocioId,
      sesionCajaId: sesion.id,
      usuarioId: entrada.actorId,
      abonoProveedorId: abonoId,
      montoCentavos: -monto,
      tipo: 'salida',
      motivo: `Abono a ${proveedor.nombre}`,
      creadoEn: ahora,
    };
  }
  const saldoCentavos = saldo - monto;
  const rastro = armarRastro(entrada, d, {
    accion: 'abonar_proveedor',
    entidad: 'proveedor',
    entidadId: proveedor.id,
    valorNuevo: { montoCentavos: monto, formaPago: forma, saleDeCaja: entrada.saleDeCaja, saldoCentavos },
    soloCambios: [{ entidad: 'abono_proveedor', entidadId: abonoId, operacion: 'crear' }],
  });
  await d.repositorio.guardarAbonoProveedor({
    abono: {
      id: abonoId,
      negocioId: entrada.negocioId,
      proveedorId: proveedor.id,
      usuarioId: entrada.actorId,
      formaPago: forma,
      saleDeCaja: entrada.saleDeCaja,
      montoCentavos: monto,
      nota,
      anuladoEn: null,
      anuladoPor: null,
      motivoAnulacion: null,
      creadoEn: ahora,
    },
    esNuevo: true,
    deuda: {
      id: d.generarId(),
      negocioId: entrada.negocioId,
      proveedorId: proveedor.id,
      usuarioId: entrada.actorId,
      montoCentavos: -monto,
      tipo: 'abono',
      compraId: null,
      abonoProveedorId: abonoId,
      motivo: null,
      creadoEn: ahora,
    },
    efectivo,
    rastro,
  });
  return { abonoId, saldoCentavos };
}

export async function anularAbonoProveedor(entrada: ContextoAccion & { abonoId: string; motivo: string }, d: DependenciasCompras): Promise<void> {
  await exigirPermiso(entrada, d.usuarios, CLAVE_PROVEEDORES);
  const motivo = typeof entrada.motivo === 'string' ? entrada.motivo.trim() : '';
  if (motivo === '') throw new ErrorDominio('motivo_requerido', 'Falta el motivo');
  const abono = typeof entrada.abonoId === 'string' ? await d.repositorio.buscarAbonoProveedor(entrada.negocioId, entrada.abonoId) : null;
  if (!abono) throw new ErrorDominio('abono_no_encontrado', `No existe el abono ${String(entrada.abonoId)}`);
  if (abono.anuladoEn !== null) throw new ErrorDominio('abono_anulado', `El abono ${abono.id} ya está anulado`);
  const ahora = d.reloj();
  let efectivo: MovimientoEfectivoCompra | null = null;
  if (abono.saleDeCaja) {
    // Regresa a la sesión abierta ahora, aunque salió de otra ya cortada.
    const sesion = await exigirCajaAbierta(d, entrada.negocioId);
    const proveedor = await d.repositorio.buscarProveedor(entrada.negocioId, abono.proveedorId);
    efectivo = {
      id: d.generarId(),
      negocioId: entrada.negocioId,
      sesionCajaId: sesion.id,
      usuarioId: entrada.actorId,
      abonoProveedorId: abono.id,
      montoCentavos: abono.montoCentavos,
      tipo: 'entrada',
      motivo: `Anulación del abono a ${proveedor?.nombre ?? 'proveedor'}: ${motivo}`,
      creadoEn: ahora,
    };
  }
  const rastro = armarRastro(entrada, d, {
    accion: 'anular_abono_proveedor',
    entidad: 'proveedor',
    entidadId: abono.proveedorId,
    valorAnterior: { montoCentavos: abono.montoCentavos },
    motivo,
    soloCambios: [{ entidad: 'abono_proveedor', entidadId: abono.id, operacion: 'actualizar' }],
  });
  await d.repositorio.guardarAbonoProveedor({
    abono: { ...abono, anuladoEn: rastro.bitacora.creadoEn, anuladoPor: entrada.actorId, motivoAnulacion: motivo },
    esNuevo: false,
    deuda: {
      id: d.generarId(),
      negocioId: entrada.negocioId,
      proveedorId: abono.proveedorId,
      usuarioId: entrada.actorId,
      montoCentavos: abono.montoCentavos,
      tipo: 'anulacion',
      compraId: null,
      abonoProveedorId: abono.id,
      motivo,
      creadoEn: ahora,
    },
    efectivo,
    rastro,
  });
}
