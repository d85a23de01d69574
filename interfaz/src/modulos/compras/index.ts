// Compras y gastos: reglas, repositorios y operaciones de gastos y proveedores.
export * from './tipos';
export * from './reglas';
export * from './repositorioGastos';
export * from './dependencias';
export * from './operacionesGastos';
export * from './repositorioCompras';
export * from './operacionesProveedores';
export * from './pantallas/PantallaGastos';
export { pantallasCompras } from './pantallas/registro';
