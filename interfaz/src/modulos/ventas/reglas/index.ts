// Reglas puras de la venta: importes, descuento, IVA, cobros y los registros que se guardan.
export * from './cobros';
export * from './registros';
export * from './sentencias';
