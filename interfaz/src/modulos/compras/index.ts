// Compras y gastos: reglas, repositorio y operaciones de gastos.
export * from './tipos';
export * from './reglas';
export * from './repositorioGastos';
export * from './dependencias';
export * from './operacionesGastos';
export * from './pantallas/contexto';
export * from './pantallas/PantallaGastos';
