// Cancelaciones y devoluciones de ventas guardadas.
export { dependenciasVentasDelDia, type DependenciasVentasDelDia } from './dependencias';
export { leerResumenVentas, leerUltimaVentaId, leerVentaCompleta, leerVentasDelPeriodo, leerVentasPorFolio } from './lecturas';
export { anularVenta, devolverVenta, reimprimirTicket, type EntradaAnularVenta, type EntradaDevolverVenta } from './operaciones';
export { pantallasDevoluciones } from './pantallas/registro';
