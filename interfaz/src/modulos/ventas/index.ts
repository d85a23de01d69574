export { pantallasVentas } from './pantallas/registro';
