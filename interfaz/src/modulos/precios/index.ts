// Listas de precios y promociones: la cara pública del módulo.
export { dependenciasListasPrecios, dependenciasPromociones, type DependenciasListasPrecios, type DependenciasPromociones } from './dependencias';
export { cambiarPrecioEnLista, crearListaPrecios, darDeBajaListaPrecios, editarListaPrecios } from './listas';
export { anularPromocion, crearPromocion, editarPromocion, pausarPromocion } from './promociones';
export { estadoPromocion, precioDeDescuento, type FechasPromocion, type PromocionParaPrecio } from './reglasPromociones';
export { buscarListaPrecios, leerListasConConteo, leerListasPrecios, leerPreciosCantidad, leerPreciosDeLista, leerPreciosListaDeArticulo } from './repositorioListas';
export { leerNombresPromociones, leerPromociones, leerPromocionesConDetalle, leerVentasConPromocion, ventasPorPromocion } from './repositorioPromociones';
export { type DatosPromocion, type ListaPrecios, type MiembroCombo, type Promocion } from './tipos';
export { type ContextoPantallasPrecios } from './pantallas/contexto';
export { PantallaListasPrecios } from './pantallas/PantallaListasPrecios';
export { PantallaPromociones } from './pantallas/PantallaPromociones';
export { pantallasPrecios } from './pantallas/registro';
