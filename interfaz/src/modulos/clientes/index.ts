// Clientes y crédito: fichas, regla de crédito, abonos, ajustes, antigüedad de la deuda y estados de cuenta.
export { dependenciasClientes, type DependenciasClientes } from './dependencias';
export { ajustarSaldo, anularAbono, crearCliente, darDeBajaCliente, editarCliente, registrarAbono, revisarCredito } from './operaciones';
export { sentenciaMovimientoFiado, type FilaMovimientoFiado, buscarCliente, leerClientesConSaldo, leerMovimientosCliente, leerSaldoCliente } from './repositorio';
export { type Cliente, type DatosCliente } from './tipos';
export { type ContextoPantallasClientes } from './pantallas/contexto';
export { PantallaClientes } from './pantallas/PantallaClientes';
export { PantallaFiadoAbonos } from './pantallas/PantallaFiadoAbonos';
export { pantallasClientes } from './pantallas/registro';
