// Cancelaciones y devoluciones de ventas guardadas.
export * from './tipos';
export * from './reglas';
export * from './repositorio';
export * from './dependencias';
export * from './operaciones';
export * from './lecturas';
export { pantallasDevoluciones } from './pantallas/registro';
