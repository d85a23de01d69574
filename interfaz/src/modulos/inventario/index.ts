// Catálogo: categorías, unidades, productos, empaques y precios por cantidad.
export * from './tipos';
export * from './reglas';
export * from './repositorio';
export * from './dependencias';
export * from './categorias';
export * from './articulos';
export * from './productoEditado';
export * from './pantallas/PantallaCategorias';
export * from './catalogo';
export * from './formularioProducto';
export * from './pantallas/FormularioProducto';
export * from './pantallas/existencia';
export * from './pantallas/PantallaExistencias';
export * from './pantallas/PantallaProductos';
export { pantallasInventario } from './pantallas/registro';
