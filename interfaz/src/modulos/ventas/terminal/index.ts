// La terminal en funciones puras y sus lecturas: carrito, catálogo, ticket en vivo, cobro y teclas.
export * from './tipos';
export * from './carrito';
export * from './catalogo';
export * from './ticket';
export * from './teclas';
export * from './pago';
export * from './espera';
export * from './datos';
export * from './impresionVenta';
export * from './reimpresion';
