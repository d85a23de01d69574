export { PantallaAcceso, type PropsPantallaAcceso, type UsuarioConPin } from './pantallas/acceso';
export { pantallasCuenta } from './pantallas/registro';
export { abrirVentanaRegistro, TEXTO_FALLO_ABRIR_REGISTRO } from './ventanaRegistro';
export { ContextoPlataformaAcceso, type PlataformaAcceso } from './pantallas/acceso/comunes';
export * from './reglas';
