// Reportes: lectores de un periodo y agregaciones puras de sus filas.
export * from './tipos';
export * from './periodo';
export * from './lecturas';
export * from './agregaciones';
export * from './mes';
export * from './inventario';
export { pantallasReportes } from './pantallas/registro';
