export type { PropsPantallaAcceso, UsuarioConPin } from './pantallas/acceso';
export { pantallasCuenta } from './pantallas/registro';
