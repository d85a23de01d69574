// Cotizaciones: reglas, repositorio, operaciones, documentos y paso a venta.
export * from './tipos';
export * from './reglas';
export * from './repositorio';
export * from './dependencias';
export * from './operaciones';
export * from './documentos';
export * from './venta';
export { pantallasCotizaciones } from './pantallas/registro';
