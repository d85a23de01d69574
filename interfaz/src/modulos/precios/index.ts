// Listas de precios y promociones: la cara pública del módulo.
export * from './tipos';
export * from './reglasPromociones';
export * from './repositorioListas';
export * from './repositorioPromociones';
export * from './dependencias';
export * from './listas';
export * from './promociones';
export * from './formularioPromocion';
export * from './pantallas/PantallaListasPrecios';
export * from './pantallas/FormularioPromocion';
export * from './pantallas/PantallaPromociones';
export { pantallasPrecios } from './pantallas/registro';
