// Correcciones a mano del inventario (ajuste, merma, conteo físico) y la tasa
// de IVA del negocio. Todo se revisa antes del lote: si algo falla no se
// escribe nada.
import { armarRastro, errorSinPermiso, esEnteroSeguro, exigirPermiso, puedeHacer, ErrorDominio, type ContextoAccion, type Dependencias, validarCantidadDeArticulo } from '../../nucleo';
import { armarMovimientoInventario, CLAVE_AJUSTES_MERMAS, CLAVE_CONTEO_FISICO, CLAVE_IMPUESTOS } from './movimientos';
import type { RepositorioExistencias } from './repositorio';
import type { ArticuloExistencia, MovimientoInventario } from './tipos';

export type DependenciasExistencias = Dependencias<RepositorioExistencias>;

export const IVA_MAXIMO = 10_000;

async function exigirAjustar(entrada: ContextoAccion, d: DependenciasExistencias, clave: string): Promise<void> {
  const permisos = await exigirPermiso(entrada, d.usuarios, clave);
  if (!puedeHacer(permisos, 'ajustar_inventario')) throw errorSinPermiso();
}

async function articuloVigente(d: DependenciasExistencias, negocioId: string, id: string): Promise<ArticuloExistencia> {
  const articulo = await d.repositorio.buscarArticulo(negocioId, id);
  if (!articulo || articulo.anuladoEn !== null) throw new ErrorDominio('producto_no_encontrado', 'Producto no encontrado');
  return articulo;
}

export async function ajustarInventario(
  entrada: ContextoAccion & { articuloId: string; cantidadMilesimas: number; tipo: 'ajuste' | 'merma'; motivo: string },
  d: DependenciasExistencias,
): Promise<void> {
  await exigirAjustar(entrada, d, CLAVE_AJUSTES_MERMAS);
  const motivo = typeof entrada.motivo === 'string' ? entrada.motivo.trim() : '';
  if (motivo === '') throw new ErrorDominio('motivo_requerido', 'Falta el motivo del ajuste');
  const cantidad = entrada.cantidadMilesimas;
  if (!esEnteroSeguro(cantidad) || cantidad === 0) throw new ErrorDominio('cantidad_invalida', `Cantidad inválida: ${String(cantidad)}`);
  if (entrada.tipo !== 'ajuste' && entrada.tipo !== 'merma') throw new ErrorDominio('cantidad_invalida', `Tipo inválido: ${String(entrada.tipo)}`);
  if (entrada.tipo === 'merma' && cantidad > 0) throw new ErrorDominio('cantidad_invalida', 'Una merma siempre saca mercancía');
  const articulo = await articuloVigente(d, entrada.negocioId, entrada.articuloId);
  validarCantidadDeArticulo(cantidad, articulo.unidad);

  const movimiento = armarMovimientoInventario(entrada, d, { articuloId: articulo.id, cantidadMilesimas: cantidad, tipo: entrada.tipo, motivo });
  const rastro = armarRastro(entrada, d, {
    accion: entrada.tipo === 'merma' ? 'registrar_merma' : 'ajustar_inventario',
    entidad: 'articulo',
    entidadId: articulo.id,
    valorNuevo: { cantidadMilesimas: cantidad },
    motivo,
    soloCambios: [{ entidad: 'movimiento_inventario', entidadId: movimiento.id, operacion: 'crear' }],
  });
  await d.repositorio.guardarMovimientos([movimiento], rastro);
}

export async function registrarConteoFisico(
  entrada: ContextoAccion & { lineas: readonly { articuloId: string; contadoMilesimas: number }[] },
  d: DependenciasExistencias,
): Promise<{ diferencias: number }> {
  await exigirAjustar(entrada, d, CLAVE_CONTEO_FISICO);
  const vistos = new Set<string>();
  const movimientos: MovimientoInventario[] = [];
  for (const linea of entrada.lineas) {
    if (vistos.has(linea.articuloId)) throw new ErrorDominio('producto_repetido', `Producto repetido: ${linea.articuloId}`);
    vistos.add(linea.articuloId);
    const contado = linea.contadoMilesimas;
    if (!esEnteroSeguro(contado) || contado < 0) throw new ErrorDominio('cantidad_invalida', `Conteo inválido: ${String(contado)}`);
    const articulo = await articuloVigente(d, entrada.negocioId, linea.articuloId);
    validarCantidadDeArticulo(contado, articulo.unidad);
    const diferencia = contado - (await d.repositorio.leerExistencia(entrada.negocioId, articulo.id));
    if (diferencia !== 0) {
      movimientos.push(armarMovimientoInventario(entrada, d, { articuloId: articulo.id, cantidadMilesimas: diferencia, tipo: 'conteo', motivo: null }));
    }
  }
  if (movimientos.length === 0) return { diferencias: 0 };
  const rastro = armarRastro(entrada, d, {
    accion: 'conteo_fisico',
    entidad: 'articulo',
    valorNuevo: { productosContados: entrada.lineas.length, diferencias: movimientos.length },
    soloCambios: movimientos.map((m) => ({ entidad: 'movimiento_inventario', entidadId: m.id, operacion: 'crear' as const })),
  });
  await d.repositorio.guardarMovimientos(movimientos, rastro);
  return { diferencias: movimientos.length };
}

export async function cambiarIva(entrada: ContextoAccion & { ivaPuntosBase: number }, d: DependenciasExistencias): Promise<void> {
  await exigirPermiso(entrada, d.usuarios, CLAVE_IMPUESTOS);
  const tasa = entrada.ivaPuntosBase;
  if (!esEnteroSeguro(tasa) || tasa < 0 || tasa > IVA_MAXIMO) throw new ErrorDominio('iva_invalido', `Tasa de IVA inválida: ${String(tasa)}`);
  const anterior = await d.repositorio.leerIva(entrada.negocioId);
  if (anterior === tasa) return;
  const rastro = armarRastro(entrada, d, {
    accion: 'cambiar_iva',
    entidad: 'negocio',
    entidadId: entrada.negocioId,
    operacion: 'actualizar',
    valorAnterior: { ivaPuntosBase: anterior },
    valorNuevo: { ivaPuntosBase: tasa },
  });
  await d.repositorio.guardarIva(entrada.negocioId, tasa, rastro);
}
