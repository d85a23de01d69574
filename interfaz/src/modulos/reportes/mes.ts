// Ganancia de un mes para el tablero: sus días del primero al último.
import { agruparGastosPorCategoria, gananciaDelPeriodo, rentabilidadPorProducto } from './agregaciones';
import { leerGastosDelPeriodo, leerRenglonesVendidos, type AdaptadorReportes } from './lecturas';
import { periodoDelMes } from './periodo';
import type { GananciaDelMes } from './tipos';

export async function gananciaDelMes(adaptador: AdaptadorReportes, negocioId: string, mes: string): Promise<GananciaDelMes> {
  const periodo = periodoDelMes(mes);
  const renglones = await leerRenglonesVendidos(adaptador, negocioId, periodo);
  const gastos = agruparGastosPorCategoria(await leerGastosDelPeriodo(adaptador, negocioId, periodo));
  const productos = rentabilidadPorProducto(renglones).total;
  return {
    mes,
    gastos,
    ganancia: gananciaDelPeriodo({ productos, gastosCentavos: gastos.total.totalCentavos, comprasCentavos: 0 }),
  };
}
