// Catálogo: categorías, unidades, productos, empaques y precios por cantidad.
export { crearArticulo, darDeBajaArticulo, editarArticulo } from './articulos';
export { estadoExistencia, filtrarPorNombreOCodigo, listarCatalogo, normalizarTexto, textoExistenciaEnPaquetes, type ArticuloCatalogo } from './catalogo';
export { crearCategoria, crearUnidad, darDeBajaCategoria, darDeBajaUnidad, editarCategoria, editarUnidad } from './categorias';
export { dependenciasCatalogo, dependenciasProducto, type DependenciasCatalogo, type DependenciasProducto } from './dependencias';
export { creadorDeClaves, datosDeFormularioProducto, estadoInicialProducto, pluralUnidad, resumenFormularioProducto, textoErrorImporte, unidadPorOmision, type EstadoFormularioProducto } from './formularioProducto';
export { guardarProductoEditado, type EntradaProductoEditado, type PresentacionEditada } from './productoEditado';
export { validarPreciosLista } from './reglas';
export { crearUnidadesBase, leerListasVigentes, leerPreciosPorArticulo, listarCategorias, listarUnidades, preciosDeArticulo, sentenciasDePrecios, sinCambiosPrecios } from './repositorio';
export { type DatosArticulo, type EscalonPrecio, type PrecioEnLista, type PreciosArticulo } from './tipos';
export { FormularioProducto, type CatalogosEditor, type ContextoEditorProducto } from './pantallas/FormularioProducto';
export { PantallaCategorias, type ContextoCatalogo } from './pantallas/PantallaCategorias';
export { PantallaExistencias } from './pantallas/PantallaExistencias';
export { PantallaProductos, type ContextoProductos, type IntencionProductos } from './pantallas/PantallaProductos';
export { pantallasInventario } from './pantallas/registro';
