// Núcleo de dominio de la interfaz: lo comparten todos los módulos.
export * from './errores';
export * from './permisos';
export * from './rastro';
export * from './ids';
export * from './reloj';
export * from './dinero';
export * from './cantidades';
export * from './fechas';
export * from './texto';
export * from './importes';
export * from './fallas';
export * from './guardas';
export * from './navegacion';
export * from './anulacion';
export * from './erroresSistema';
