// Usuarios, PIN, roles y autorización por PIN: la cara pública del módulo.
export * from './tipos';
export * from './reglasPin';
export * from './catalogo';
export * from './repositorio';
export * from './dependencias';
export * from './guardias';
export * from './operaciones';
export * from './roles';
export * from './autorizacion';
export * from './pantallas/AutorizacionConPin';
export * from './pantallas';
export { pantallasUsuarios } from './pantallas/registro';
