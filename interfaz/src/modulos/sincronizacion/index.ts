// Sincronización con la nube: la sesión de la cuenta y la subida de la cola de cambios.
export * from './sesion';
export * from './cola';
export * from './envio';
export * from './programador';
export * from './aviso';
export * from './enlace';
export * from './usarSincronizacion';
export { pantallasSincronizacion } from './pantallas/registro';
