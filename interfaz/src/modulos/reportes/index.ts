// Reportes: lectores de un periodo y agregaciones puras de sus filas.
export { abonosDeClientes, agruparGastosPorCategoria, comprasPorProveedor, gananciaDelPeriodo, ivaPorTasa, productosSinVenta, rentabilidadPorProducto, valorarAjustes, valorarExistencias, ventasPorCajero, ventasPorCliente, ventasPorDia, ventasPorPromocion } from './agregaciones';
export { conVentas, leerFilasInventario } from './inventario';
export { leerAbonosDelPeriodo, leerAjustesInventario, leerComprasDelPeriodo, leerGastosDelPeriodo, leerIvaDelPeriodo, leerRenglonesVendidos, leerVentasConCajero, leerVentasConCliente, leerVentasConPromocion, leerVentasPorArticulo, leerVentasYDevoluciones } from './lecturas';
export { gananciaDelMes } from './mes';
export { rangoInstantes } from './periodo';
export { type PeriodoReporte } from './tipos';
export { pantallasReportes } from './pantallas/registro';
