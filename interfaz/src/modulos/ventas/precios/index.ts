// Precios de la venta: la resolución del precio de cada renglón y el motor de promociones.
export * from './resolucion';
export * from './motor';
