export { type PropsPantallaAcceso, type UsuarioConPin } from './pantallas/acceso';
export { pantallasCuenta } from './pantallas/registro';
