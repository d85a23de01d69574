// Caja: regla de corte, sesiones, movimientos de efectivo y el aviso de corte.
export * from './tipos';
export * from './reglaCorte';
export * from './conteo';
export * from './repositorio';
export * from './dependencias';
export * from './operaciones';
export * from './guardado';
export * from './corte';
export * from './perfil';
export * from './pantallas/AvisoCorteRequerido';
export * from './pantallas/impresionCorte';
export * from './pantallas';
export { pantallasCaja } from './pantallas/registro';
