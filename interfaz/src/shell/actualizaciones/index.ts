export * from './servicio';
export { PantallaActualizaciones, megas } from './PantallaActualizaciones';
export type { PropsPantallaActualizaciones } from './PantallaActualizaciones';
