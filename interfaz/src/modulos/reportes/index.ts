// Reportes: lectores de un periodo, agregaciones puras de sus filas, el
// catálogo de vistas, sus pantallas y la exportación a archivos.
export * from './tipos';
export * from './periodo';
export * from './lecturas';
export * from './agregaciones';
export * from './mes';
export * from './inventario';
export * from './periodos';
export * from './sumas';
export * from './catalogo';
export * from './exportacion';
export { pantallasReportes } from './pantallas/registro';
export { PantallaReporte, TablaDeReporte, type ContextoReportes, type PropsPantallaReporte } from './pantallas/PantallaReporte';
export { PantallaResumenContable, type ContextoResumenContable } from './pantallas/PantallaResumenContable';
