// Bitácora: las acciones que se auditan, cómo se cuenta cada fila y la pantalla de actividad.
export * from './tipos';
export * from './acciones';
export * from './detalle';
export * from './repositorio';
export * from './pantallas/PantallaActividad';
export { pantallasBitacora } from './pantallas/registro';
