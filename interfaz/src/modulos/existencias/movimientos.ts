// Movimientos de inventario: cómo se arman y cómo se muestran sus tipos.
import type { GeneradorId, Reloj } from '../../nucleo';
import type { Tono } from '../../kit/tonos';
import type { MovimientoInventario, TipoMovimientoInventario } from './tipos';

export const CLAVE_AJUSTES_MERMAS = 'inventario.ajustes-mermas';
export const CLAVE_CONTEO_FISICO = 'inventario.conteo-fisico';
export const CLAVE_IMPUESTOS = 'configuracion.impuestos';
export const CLAVE_LOTES = 'inventario.lotes';
export const CLAVE_REPORTES_INVENTARIO = 'inventario.reportes';
export const CLAVE_RECIBO_COMPRA = 'compras.recibo-compra';

export function armarMovimientoInventario(
  contexto: { negocioId: string; actorId: string },
  d: { generarId: GeneradorId; reloj: Reloj },
  datos: { articuloId: string; cantidadMilesimas: number; tipo: TipoMovimientoInventario; motivo: string | null },
): MovimientoInventario {
  return {
    id: d.generarId(),
    negocioId: contexto.negocioId,
    usuarioId: contexto.actorId,
    creadoEn: d.reloj(),
    articuloId: datos.articuloId,
    cantidadMilesimas: datos.cantidadMilesimas,
    tipo: datos.tipo,
    motivo: datos.motivo,
  };
}

export const etiquetasMovimientoInventario: Readonly<Partial<Record<TipoMovimientoInventario, { texto: string; tono: Tono }>>> =
  Object.freeze({
    entrada_inicial: { texto: 'Existencia inicial', tono: 'gris' },
    ajuste: { texto: 'Ajuste', tono: 'azul' },
    merma: { texto: 'Merma', tono: 'rojo' },
    conteo: { texto: 'Conteo físico', tono: 'violeta' },
  });

/** La etiqueta de un tipo; uno sin etiqueta se muestra con su código en gris. */
export function etiquetaMovimiento(tipo: string): { texto: string; tono: Tono } {
  const propia = Object.hasOwn(etiquetasMovimientoInventario, tipo)
    ? etiquetasMovimientoInventario[tipo as TipoMovimientoInventario]
    : undefined;
  return propia ?? { texto: tipo, tono: 'gris' };
}
