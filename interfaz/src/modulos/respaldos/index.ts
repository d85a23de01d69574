// Respaldos: copias locales, su limpieza, la copia a una USB y la restauración.
export * from './tipos';
export * from './politica';
export * from './comandos';
export * from './ajustes';
export * from './servicio';
export * from './restauracion';
export * from './pantallas/PantallaRespaldos';
export { pantallasRespaldos } from './pantallas/registro';
