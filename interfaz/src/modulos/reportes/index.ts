// Reportes: lectores de un periodo, agregaciones puras de sus filas, el
// catálogo de vistas, sus pantallas y la exportación a archivos.
export { PUBLICO_EN_GENERAL, rentabilidadDeGrupos, type GrupoArticulo, abonosDeClientes, agruparGastosPorCategoria, comprasPorProveedor, gananciaDelPeriodo, ivaPorTasa, productosSinVenta, rentabilidadPorProducto, saldosDeFiado, valorarAjustes, valorarExistencias, ventasPorCajero, ventasPorCliente, ventasPorDia, ventasPorPromocion } from './agregaciones';
export { conVentas, leerFilasInventario, leerSinVenta, type FilaInventarioArticulo } from './inventario';
export { leerAbonosDelPeriodo, leerAjustesInventario, leerComprasDelPeriodo, leerGastosDelPeriodo, leerIvaDelPeriodo, leerRenglonesVendidos, leerVentasConCajero, leerVentasConCliente, leerVentasConPromocion, leerVentasPorArticulo, leerVentasYDevoluciones, type AdaptadorReportes } from './lecturas';
export { gananciaDelMes } from './mes';
export { compararNombres, compararSinAcentos, diaDeInstante, periodoDelMes, rangoInstantes } from './periodo';
export { type AbonoDelPeriodo, type AbonosDeClientes, type AjusteInventario, type AjusteValorado, type AjustesValorados, type CifrasCajero, type CifrasCliente, type CifrasDia, type CifrasIva, type CifrasPromocion, type CifrasProveedor, type ClienteSaldo, type CobroVenta, type CompraDelPeriodo, type ComprasDelPeriodo, type ComprasPorProveedor, type DevolucionDelPeriodo, type FilaInventario, type FilaSinVenta, type FilaValorada, type GananciaDelMes, type GananciaDelPeriodo, type GastoDelPeriodo, type GastosPorCategoria, type IvaDelPeriodo, type IvaPorTasa, type MetodoPago, type PeriodoReporte, type RangoInstantes, type RenglonVendido, type Rentabilidad, type RentabilidadProducto, type SaldosDeFiado, type TipoAjuste, type TotalRentabilidad, type ValorExistencias, type VentaConCajero, type VentaConCliente, type VentaConPromocion, type VentaDeArticulo, type VentaDelPeriodo, type VentasPorCajero, type VentasPorCliente, type VentasPorDia, type VentasPorPromocion, type VentasYDevoluciones } from './tipos';
export { dineroCorto, diasMaximosPeriodo, hoyNegocio, periodosReporte, rangoDePeriodo, validarFechas, type IdPeriodo } from './periodos';
export { leerIvaSumado, leerRentabilidad, leerVentasPorCajero, leerVentasPorCliente, leerVentasPorDia } from './sumas';
export {
  cuenta,
  graficaNombres,
  nombreArchivoReporte,
  rankingPorNombre,
  textoAlDia,
  textoPeriodo,
  totalColumna,
  type CeldaReporte,
  type CifraResumen,
  type ColumnaReporte,
  type EscalonResumen,
  type FilaNombre,
  type GraficaResumen,
  type OpcionesArmar,
  type ParteResumen,
  type PuntoDia,
  type ResumenReporte,
  type TablaReporte,
  type TipoColumna,
  type TonoNota,
  type VistaReporte,
} from './catalogo/tabla';
export {
  vistaAbonos,
  vistaCompras,
  vistaExistencias,
  vistaGanancia,
  vistaGastos,
  vistaIva,
  vistaMermas,
  vistaPorCajero,
  vistaPorCliente,
  vistaPorDia,
  vistaPorProducto,
  vistaPorPromocion,
  vistaSaldos,
  vistaSinVenta,
  vistasCuentasPorCobrar,
  vistasReporte,
  vistasReporteClientes,
  vistasReporteCompras,
  vistasReporteGeneral,
  vistasReporteImpuestos,
  vistasReporteInventario,
  vistasReporteVentas,
} from './catalogo/vistas';
export {
  bytesCsv,
  exportarReporte,
  formatosExportacion,
  mensajeErrorArchivo,
  textoCelda,
  textoCsv,
  textoParaPdf,
  valorArchivo,
  type FormatoExportacion,
  type OpcionesExportacion,
  type OpcionesPdf,
  type ResultadoExportacion,
} from './exportacion';
export { pantallasReportes } from './pantallas/registro';
export { PantallaReporte, TablaDeReporte, type ContextoReportes, type PropsPantallaReporte } from './pantallas/PantallaReporte';
export { PantallaResumenContable, type ContextoResumenContable } from './pantallas/PantallaResumenContable';
