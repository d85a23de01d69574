// Clientes y crédito: fichas, regla de crédito, abonos, ajustes, antigüedad de la deuda y estados de cuenta.
export * from './tipos';
export * from './reglas';
export * from './repositorio';
export * from './dependencias';
export * from './operaciones';
export * from './tickets';
export * from './whatsapp';
export * from './pantallas/dialogos';
export * from './pantallas/PantallaClientes';
export * from './pantallas/PantallaFiadoAbonos';
export { pantallasClientes } from './pantallas/registro';
