export * from './tabla';
export * from './vistas';
