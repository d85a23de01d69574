// Respaldos: copias locales, su limpieza, la copia a una USB y la restauración.
export { guardarUltimaCopiaUsb, leerUltimaCopiaUsb } from './ajustes';
export { comandosCopias, type ComandosCopias } from './comandos';
export { MS_HORA } from './politica';
export { inspeccionarCopia, restaurarCopiaPreparada, revisarCopia, type DependenciasRestauracion } from './restauracion';
export { crearServicioRespaldos, type ServicioRespaldos } from './servicio';
export { type EstadoRespaldos } from './tipos';
export { PantallaRespaldos, type ContextoRespaldos, type DialogosArchivos } from './pantallas/PantallaRespaldos';
export { pantallasRespaldos } from './pantallas/registro';
