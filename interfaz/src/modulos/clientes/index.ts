// Clientes y crédito: fichas, regla de crédito, abonos, ajustes, antigüedad de la deuda y estados de cuenta.
export { dependenciasClientes, type DependenciasClientes } from './dependencias';
export { ajustarSaldo, anularAbono, buscarClienteVigente, crearCliente, darDeBajaCliente, editarCliente, registrarAbono, revisarCredito, revisarListaDeCliente, type EntradaAjustarSaldo, type EntradaAnularAbono, type EntradaBajaCliente, type EntradaCrearCliente, type EntradaEditarCliente, type EntradaRegistrarAbono, type EntradaRevisarCredito, type ResultadoAbono } from './operaciones';
export { CLAVE_CLIENTES, CLAVE_ESTADO_CUENTA, CLAVE_FIADO_ABONOS, LARGO_NOMBRE_CLIENTE, calcularAbono, descripcionMovimientoCliente, deudores, dias, envejecerSaldo, esFormaAbono, estadoCliente, filtrarPorNombreOTelefono, normalizarTelefonoWhatsapp, ordenarPorDeuda, textoPlazo, textoRecordatorio, validarCliente, type EstadoCliente, type RenglonDescrito } from './reglas';
export { abonoAnulado, buscarCliente, leerClientesConSaldo, leerMovimientoFiado, leerMovimientosCliente, leerSaldoCliente, repositorioClientes, sentenciaMovimientoFiado, type AdaptadorClientes, type BajaCliente, type FilaMovimientoFiado, type RepositorioClientes } from './repositorio';
export { armarEstadoCuenta, armarReciboAbono, pesosConSigno, type EstadoCuenta, type ReciboAbono } from './tickets';
export { tiposMovimientoFiado, type CalculoAbono, type Cliente, type ClienteConSaldo, type DatosCliente, type DatosClienteValidos, type FormaAbono, type MovimientoCuenta, type MovimientoFiado, type RenglonSaldo, type SaldoEnvejecido, type TipoMovimientoFiado } from './tipos';
export { LARGO_MAXIMO_ENLACE, abrirWhatsApp, enlaceWhatsapp, textoEnlaceLargo, textoFalloWhatsapp } from './whatsapp';
export { DialogoAbono, DialogoAjuste, DialogoAnularAbono, DialogoBajaCliente, FormularioCliente, leerDiasCredito, vistaAbono, type AbonoHecho } from './pantallas/dialogos';
export { InsigniaDeuda, InsigniaEstado, PantallaClientes, recordar } from './pantallas/PantallaClientes';
export { MODULO_CLIENTES, OPCION_CLIENTES, PantallaFiadoAbonos, textoAtrasados, textoClientesDeudores } from './pantallas/PantallaFiadoAbonos';
export { pantallasClientes } from './pantallas/registro';
