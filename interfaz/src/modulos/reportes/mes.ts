// Ganancia de un mes para el tablero: sus días del primero al último.
import { agruparGastosPorCategoria, gananciaDelPeriodo } from './agregaciones';
import { leerGastosDelPeriodo, type AdaptadorReportes } from './lecturas';
import { leerRentabilidad } from './sumas';
import { periodoDelMes } from './periodo';
import type { GananciaDelMes } from './tipos';

export async function gananciaDelMes(adaptador: AdaptadorReportes, negocioId: string, mes: string): Promise<GananciaDelMes> {
  const periodo = periodoDelMes(mes);
  const gastos = agruparGastosPorCategoria(await leerGastosDelPeriodo(adaptador, negocioId, periodo));
  const productos = (await leerRentabilidad(adaptador, negocioId, periodo)).total;
  return {
    mes,
    gastos,
    ganancia: gananciaDelPeriodo({ productos, gastosCentavos: gastos.total.totalCentavos, comprasCentavos: 0 }),
  };
}
