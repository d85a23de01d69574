// Compras y gastos: reglas, repositorios y operaciones de gastos y proveedores.
export { dependenciasGastos, type DependenciasGastos } from './dependencias';
export { CLAVE_GASTOS, anularGasto, crearCategoriaGasto, darDeBajaCategoriaGasto, editarGasto, registrarGasto, renombrarCategoriaGasto, type EntradaEditarGasto, type EntradaRegistrarGasto } from './operacionesGastos';
export { CLAVE_PROVEEDORES, CLAVE_RECIBO_COMPRA, crearProveedor, darDeBajaProveedor, dependenciasCompras, editarProveedor, type DatosProveedor, type DependenciasCompras } from './operacionesProveedores';
export { DIAS_ATRAS_COMPRA, categoriasGastoIniciales, gastosPorCategoria, hoyDelNegocio, limitesCompras, limitesGasto, textoFormaPagoGasto, validarFechaCompra, type SumaCategoria } from './reglas';
export { buscarProveedor, leerProveedoresConSaldo, leerSaldoProveedor, repositorioCompras, type RepositorioCompras } from './repositorioCompras';
export { buscarCategoriaGasto, buscarGasto, claveNombreCategoria, leerCategoriasGasto, leerGastosDelMes, repositorioGastos, sembrarCategoriasGasto, type AdaptadorCompras, type RepositorioGastos } from './repositorioGastos';
export { formasPagoGasto, type AnulacionRegistro, type CategoriaGasto, type FormaPagoGasto, type Gasto, type GastoDelMes, type GastosDelMes, type MovimientoEfectivoGasto, type Proveedor, type ProveedorConSaldo } from './tipos';
export { PantallaGastos } from './pantallas/PantallaGastos';
export { pantallasCompras } from './pantallas/registro';
