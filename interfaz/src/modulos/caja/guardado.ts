// Dinero guardado fuera del cajón: su libro con saldo corrido y los
// movimientos a mano para sacar o agregar. El saldo nunca se guarda: es la
// suma de los movimientos del negocio.
import { armarRastro, ErrorDominio, esEnteroSeguro, exigirPermiso, type ContextoAccion } from '../../nucleo';
import type { DependenciasCaja } from './dependencias';
import type { RenglonGuardado } from './repositorio';
import type { MovimientoGuardado } from './tipos';

export const CLAVE_DINERO_GUARDADO = 'caja.dinero-guardado';

export { listarMovimientosGuardado, type RenglonGuardado } from './repositorio';

export function textoMovimientoGuardado(m: Pick<RenglonGuardado, 'tipo' | 'montoCentavos' | 'motivo'>): string {
  switch (m.tipo) {
    case 'corte':
      return 'Se guardó en el corte';
    case 'apertura':
      return m.montoCentavos > 0 ? 'Regresó al abrir la caja con menos fondo' : 'Se tomó para el fondo al abrir la caja';
    default:
      return m.motivo ?? '';
  }
}

export interface EntradaDineroGuardado extends ContextoAccion {
  tipo: 'sacar' | 'agregar';
  montoCentavos: number;
  motivo: string;
}

export async function moverDineroGuardado(
  entrada: EntradaDineroGuardado,
  dependencias: DependenciasCaja,
): Promise<{ saldoCentavos: number }> {
  await exigirPermiso(entrada, dependencias.usuarios, CLAVE_DINERO_GUARDADO);
  if (entrada.tipo !== 'sacar' && entrada.tipo !== 'agregar') throw new Error(`Tipo de movimiento no válido: ${String(entrada.tipo)}`);
  const monto: unknown = entrada.montoCentavos;
  if (!esEnteroSeguro(monto) || monto <= 0) throw new ErrorDominio('monto_invalido', `Monto inválido: ${String(monto)}`);
  const motivo = typeof entrada.motivo === 'string' ? entrada.motivo.trim() : '';
  if (motivo === '') throw new ErrorDominio('motivo_requerido', 'Falta el motivo');
  const saldo = await dependencias.repositorio.leerSaldoGuardado(entrada.negocioId);
  if (entrada.tipo === 'sacar' && monto > saldo) throw new ErrorDominio('guardado_insuficiente', 'No hay tanto dinero guardado');

  const montoConSigno = entrada.tipo === 'sacar' ? -monto : monto;
  const movimiento: MovimientoGuardado = {
    id: dependencias.generarId(),
    negocioId: entrada.negocioId,
    usuarioId: entrada.actorId,
    montoCentavos: montoConSigno,
    tipo: entrada.tipo,
    sesionCajaId: null,
    motivo,
    creadoEn: dependencias.reloj(),
  };
  const saldoCentavos = saldo + montoConSigno;
  const rastro = armarRastro(entrada, dependencias, {
    accion: entrada.tipo === 'sacar' ? 'sacar_guardado' : 'agregar_guardado',
    entidad: 'movimiento_guardado',
    entidadId: movimiento.id,
    operacion: 'crear',
    valorNuevo: { montoCentavos: montoConSigno, saldoCentavos },
    motivo,
  });
  await dependencias.repositorio.guardarMovimientoGuardado(movimiento, rastro);
  return { saldoCentavos };
}
