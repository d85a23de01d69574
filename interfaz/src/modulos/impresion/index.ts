// Tickets e impresión: lo que usan los demás módulos.
export * from './documento';
export * from './ticketVenta';
export * from './code128';
export * from './dibujo';
export * from './escpos';
export * from './repositorio';
export * from './negocio';
export * from './acciones';
export * from './ticketPrueba';
export * from './pantallas/usarImpresion';
export * from './pantallas/PantallaImpresoras';
export * from './pantallas/PantallasNegocio';
export { pulsoCajon } from './pantallas/cajon';
export { pantallasImpresion } from './pantallas/registro';
