// Compras y gastos: reglas, repositorios y operaciones de gastos y proveedores.
export { dependenciasGastos, type DependenciasGastos } from './dependencias';
export { CLAVE_GASTOS, anularGasto, crearCategoriaGasto, darDeBajaCategoriaGasto, editarGasto, registrarGasto, renombrarCategoriaGasto, type EntradaEditarGasto, type EntradaRegistrarGasto } from './operacionesGastos';
export { CLAVE_PROVEEDORES, CLAVE_RECIBO_COMPRA, crearProveedor, darDeBajaProveedor, dependenciasCompras, editarProveedor, type DatosProveedor, type DependenciasCompras } from './operacionesProveedores';
export { DIAS_ATRAS_COMPRA, MOTIVO_COMPRA, MOTIVO_CORRECCION_COMPRA, MOTIVO_RENGLON_QUITADO, calcularRenglonCompra, categoriasGastoIniciales, descripcionMovimientoProveedor, esUltimaCompra, gastosPorCategoria, hoyDelNegocio, limitesCompras, limitesGasto, textoFormaPagoCompra, textoFormaPagoGasto, textoPedido, textoProductosCompra, validarFechaCompra, type SumaCategoria } from './reglas';
export { buscarAbonoProveedor, buscarCompra, buscarProveedor, leerComprasDelMes, leerLotesPorArticulo, leerMovimientosProveedor, leerProveedoresConSaldo, leerSaldoProveedor, leerSugerenciaCompra, leerUltimosCostos, repositorioCompras, type GuardadoAbono, type GuardadoCompra, type RepositorioCompras } from './repositorioCompras';
export { actualizarCostosDeCompra, anularCompra, armarRenglonesCompra, editarCompra, exigirCajaAbierta, registrarCompra, type EntradaEditarCompra, type EntradaRegistrarCompra } from './operacionesCompras';
export { abonarProveedor, anularAbonoProveedor, type EntradaAbonarProveedor } from './operacionesAbonos';
export { buscarCategoriaGasto, buscarGasto, claveNombreCategoria, leerCategoriasGasto, leerGastosDelMes, repositorioGastos, sembrarCategoriasGasto, type AdaptadorCompras, type RepositorioGastos } from './repositorioGastos';
export { formasPagoCompra, formasPagoGasto, type AbonoProveedor, type Compra, type CompraDelMes, type ComprasDelMes, type FormaPagoAbono, type FormaPagoCompra, type LugarCompra, type MovimientoCuentaProveedor, type MovimientoProveedor, type PaqueteComprado, type PrecioNuevo, type RenglonCompra, type RenglonPedido, type UltimoCosto, type AnulacionRegistro, type CategoriaGasto, type FormaPagoGasto, type Gasto, type GastoDelMes, type GastosDelMes, type MovimientoEfectivoGasto, type Proveedor, type ProveedorConSaldo } from './tipos';
export { ErrorCamposCompra, leerFormularioCompra, proveedorPorNombre, type CompraLeida, type EstadoFormularioCompra, type LineaFormularioCompra } from './formularioCompra';
export { PantallaGastos } from './pantallas/PantallaGastos';
export { PantallaCuentasPorPagar, PantallaProveedores, textoAbonoGuardado } from './pantallas/PantallaProveedores';
export { PantallaRecibirCompra, textoAnularCompra } from './pantallas/PantallaRecibirCompra';
export { PantallaSugerenciaCompra, productosDelPedido, textoLugar } from './pantallas/PantallaSugerenciaCompra';
export { FormularioCompra, lineaNueva } from './pantallas/FormularioCompra';
export { pantallasCompras } from './pantallas/registro';
