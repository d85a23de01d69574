// Sincronización con la nube: la sesión de la cuenta y la subida de la cola de cambios.
export * from './sesion';
