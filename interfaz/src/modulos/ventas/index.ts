// Ventas: el registro de la venta, sus precios, la terminal y el cobro.
export { pantallasVentas } from './pantallas/registro';
export { PantallaTerminal, segundosAvisoTerminal, type PropsTerminal } from './pantallas/PantallaTerminal';
export { PantallaCobro, type ResultadoCobro } from './pantallas/PantallaCobro';
export { VentanaVentaGuardada } from './pantallas/VentanaVentaGuardada';
export { VentanaSimple } from './pantallas/VentanaSimple';
export * from './terminal';
