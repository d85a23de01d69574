// Bitácora: las acciones que se auditan, cómo se cuenta cada fila y la pantalla de actividad.
export { leerActividad, type AdaptadorBitacora } from './repositorio';
export { type ConsultaActividad, type EntradaActividad } from './tipos';
export { PantallaActividad, type ContextoActividad } from './pantallas/PantallaActividad';
export { pantallasBitacora } from './pantallas/registro';
