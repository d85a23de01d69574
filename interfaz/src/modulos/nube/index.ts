// Nube: el contrato de los documentos que se sincronizan, su armado desde las
// tablas y el cliente del servicio de cuentas.
export * from './documentos';
export * from './repositorio';
export * from './contratoApi';
export * from './cliente';
