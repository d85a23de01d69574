// Cancelaciones y devoluciones de ventas guardadas.
export { dependenciasVentasDelDia, type DependenciasVentasDelDia } from './dependencias';
export { leerResumenVentas, leerVentaCompleta, leerVentasDelPeriodo, leerVentasPorFolio, type RangoInstantes, type ResumenVentas, type VentaCompleta, type VentaDelPeriodo } from './lecturas';
export { anularVenta, devolverVenta, type EntradaAnularVenta, type EntradaDevolverVenta, type RenglonADevolver } from './operaciones';
export { CLAVE_DEVOLUCIONES, CLAVE_VENTAS_DEL_DIA, calcularDevolucion, montoDevolucionRenglon, puedeAnularVentas, validarMontoManual, type CalculoDevolucion, type ParteDevolucion, type RenglonPedido } from './reglas';
export { leerVentaParaCambio, repositorioDevoluciones, type AdaptadorDevoluciones, type RepositorioDevoluciones } from './repositorio';
export { formasDevolucion, type AnulacionVenta, type DetalleParaCambio, type Devolucion, type FormaDevolucion, type MovimientoEfectivoCambio, type MovimientoFiadoCambio, type MovimientoInventarioCambio, type RenglonDevuelto, type VentaParaCambio } from './tipos';
// La última venta la lee ventas, que la necesita para reimprimir; aquí solo se pasa.
export { leerUltimaVentaId } from '../ventas';
export { pantallasDevoluciones } from './pantallas/registro';
export { PantallaDevoluciones } from './pantallas/PantallaDevoluciones';
export { PantallaVentasDelDia, leerDiaDeVentas } from './pantallas/PantallaVentasDelDia';
