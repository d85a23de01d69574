// Existencias: movimientos de inventario, correcciones a mano, lotes y caducidades.
export * from './tipos';
export * from './movimientos';
export * from './lotes';
export * from './repositorio';
export * from './operaciones';
export * from './dependencias';
export * from './contexto';
export * from './PantallaAjustesMermas';
export * from './PantallaConteoFisico';
export * from './PantallaLotes';
export * from './PantallaImpuestos';
export { pantallasExistencias } from './pantallas/registro';
