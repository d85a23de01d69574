// Ventas: el registro de la venta, sus precios, la terminal y el cobro.
export { aplicarPromociones, type RenglonMotor } from './precios/motor';
export { ahorroPromocion, mejorPrecioPromocion, resolverPrecio, respetarPrecioCotizado, sumarSueltasPorArticulo, type ParPrecios } from './precios/resolucion';
export { dependenciasVenta, type DependenciasVenta } from './registrar/dependencias';
export { columnasPresentacionDetalle, presentacionDeDetalle } from './registrar/detalle';
export { CLAVE_VENTA, registrarVenta, ventaQuedoGuardada } from './registrar/operacion';
export { estaVendida, leerArticulosParaVenta, leerIva, VentaGuardadaSinFolio } from './registrar/repositorio';
export { type ArticuloParaVenta, type EntradaRegistrarVenta, type RenglonVenta } from './registrar/tipos';
export { calcularCobros, metodosPago, type Pago } from './reglas/cobros';
export { armarRegistrosVenta, guardarRegistrosVenta, type Cobro, type DetalleVenta, type EntradaVenta, type GuardadorVenta, type RegistrosVenta, type RenglonEntradaVenta, type Venta } from './reglas/registros';
export { SQL_FOLIO_VENTA, loteVenta, sentenciasVenta } from './reglas/sentencias';
export { imprimirTicketPrueba, opcionesTicketPrueba, registrosVentaPrueba } from './ticketPrueba';
export { pantallasVentas } from './pantallas/registro';
export { PantallaTerminal, segundosAvisoTerminal, type PropsTerminal } from './pantallas/PantallaTerminal';
export { PantallaCobro, type ResultadoCobro } from './pantallas/PantallaCobro';
export { VentanaVentaGuardada } from './pantallas/VentanaVentaGuardada';
export { VentanaSimple } from './pantallas/VentanaSimple';
export * from './terminal';
