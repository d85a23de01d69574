// Registrar una venta: la operación, su repositorio y sus dependencias.
export * from './tipos';
export * from './repositorio';
export * from './dependencias';
export * from './operacion';
export * from './detalle';
