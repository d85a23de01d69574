// Sincronización con la nube: la sesión de la cuenta y la subida de la cola de cambios.
export { crearLectorCola, leerResumenCola, type LectorCola } from './cola';
export { crearEnlaceSincronizacion, type EnlaceSincronizacion, type EscucharVentana } from './enlace';
export { enviarLote, type CanalSync, type ResultadoEnvio } from './envio';
export { type EstadoSincronizacion } from './programador';
export { NOMBRE_SECRETO_SESION, almacenSeguro, crearGestorSesion, llamarConAcceso, type AlmacenSeguro, type EstadoSesion, type GestorSesion, type Temporizadores } from './sesion';
export { usarSincronizacion } from './usarSincronizacion';
export { pantallasSincronizacion } from './pantallas/registro';
