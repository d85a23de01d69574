// Existencias: movimientos de inventario, correcciones a mano, lotes y caducidades.
export * from './tipos';
export * from './movimientos';
export * from './lotes';
export * from './repositorio';
export * from './operaciones';
export * from './dependencias';
export * from './pantallas/PantallaAjustesMermas';
export * from './pantallas/PantallaConteoFisico';
export * from './pantallas/PantallaLotes';
export * from './pantallas/PantallaImpuestos';
export { pantallasExistencias } from './pantallas/registro';
