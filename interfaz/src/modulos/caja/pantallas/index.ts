// Pantallas de la caja.
export * from './contexto';
export * from './PantallaDineroGuardado';
