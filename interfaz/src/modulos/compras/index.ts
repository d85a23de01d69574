// Compras y gastos: reglas, repositorios y operaciones de gastos y proveedores.
export { dependenciasGastos, type DependenciasGastos } from './dependencias';
export { anularGasto, crearCategoriaGasto, darDeBajaCategoriaGasto, editarGasto, registrarGasto, renombrarCategoriaGasto, type EntradaRegistrarGasto } from './operacionesGastos';
export { crearProveedor, darDeBajaProveedor, dependenciasCompras, editarProveedor, type DependenciasCompras } from './operacionesProveedores';
export { leerProveedoresConSaldo } from './repositorioCompras';
export { leerCategoriasGasto, leerGastosDelMes, sembrarCategoriasGasto } from './repositorioGastos';
export { type ContextoPantallasCompras } from './pantallas/contexto';
export { PantallaGastos } from './pantallas/PantallaGastos';
export { pantallasCompras } from './pantallas/registro';
