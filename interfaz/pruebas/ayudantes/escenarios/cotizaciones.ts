// Cotizaciones sobre el negocio de la venta: el mismo catálogo, clientes y
// listas, con sus dependencias en el reloj de la caja.
import { dependenciasCotizaciones, type DependenciasCotizaciones, type RenglonPedido } from '../../../src/modulos/cotizaciones';
import { zonaHorariaNegocio } from '../../../src/nucleo';
import { abrirEscenarioVenta, type EscenarioVenta } from './venta';
import type { Fila } from './usuarios';

export interface EscenarioCotizaciones extends EscenarioVenta {
  cot: DependenciasCotizaciones;
  /** Lo que una operación de cotizaciones puede tocar, para ver que un rechazo no escribió nada. */
  huellaCotizaciones(): Promise<Fila>;
}

export const INICIO = '2025-03-03T15:00:00.000Z';

export const pieza = (articuloId: string, cantidadMilesimas: number, id: string | null = null): RenglonPedido => ({
  id,
  articuloId,
  presentacionId: null,
  cantidad: cantidadMilesimas,
});
export const caja = (articuloId: string, presentacionId: string, paquetes: number, id: string | null = null): RenglonPedido => ({
  id,
  articuloId,
  presentacionId,
  cantidad: paquetes,
});

export async function abrirEscenarioCotizaciones(): Promise<EscenarioCotizaciones> {
  const e = await abrirEscenarioVenta();
  const cot: DependenciasCotizaciones = {
    ...dependenciasCotizaciones(e.adaptador),
    reloj: e.relojCaja,
    generarId: e.deps.generarId,
    zonaHoraria: zonaHorariaNegocio,
  };
  return {
    ...e,
    cot,
    async huellaCotizaciones() {
      const [f] = await e.filas(`
        SELECT (SELECT count(*) FROM bitacora_auditoria) AS bitacora,
               (SELECT count(*) FROM cola_cambios) AS cola,
               (SELECT count(*) FROM venta) AS ventas,
               (SELECT group_concat(id || ':' || folio || ':' || version || ':' || vigente_hasta || ':' || total_centavos || ':' ||
                       coalesce(nota, '-') || ':' || coalesce(anulado_en, '-'), ',') FROM cotizacion) AS cotizaciones,
               (SELECT group_concat(id || ':' || version || ':' || cantidad_milesimas || ':' || precio_unitario_centavos || ':' ||
                       coalesce(anulado_en, '-'), ',') FROM renglon_cotizacion) AS renglones`);
      return f!;
    },
  };
}
