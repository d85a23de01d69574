// Marcas del DOM que comparten el kit, el marco de la aplicación y las pantallas.
// Se buscan con selectores, así que viven en un solo lugar.

/** Contenedor de las acciones del encabezado de la pantalla. */
export const marcaAccionesPantalla = 'data-acciones-pantalla';
/** Cuerpo de un diálogo: Ctrl+S envía el primer formulario que contiene. */
export const marcaCuerpo = 'data-cuerpo';
/** Bloque de "sin datos": Ctrl+N pulsa su botón principal. */
export const marcaVacio = 'data-vacio';
/** Campo etiquetado. */
export const marcaCampo = 'data-campo';
/** Diálogo de página que cubre el área de la pantalla. */
export const marcaVentanaPagina = 'data-ventana-pagina';
/** Formulario de página que ya define sus propias columnas. */
export const marcaColumnasPropias = 'data-columnas';
/** Botón principal (el que Ctrl+N pulsa). */
export const marcaBotonPrincipal = 'data-principal';
/** Elemento que las flechas no deben tomar al moverse. */
export const marcaSinFlechas = 'data-sin-flechas';
/** Barra superior de la aplicación: zona de arrastre con sus propios botones de ventana. */
export const marcaAreaArrastre = 'data-area-arrastre';
/** Pantallas de acceso y de registro (botones de ventana en blanco). */
export const marcaPantallaAcceso = 'data-pantalla-acceso';
/** Terminal de venta en pantalla (los avisos rápidos se apartan de su panel). */
export const marcaTerminalVenta = 'data-terminal-venta';

/** Id del elemento del área de pantalla donde se colocan los diálogos de página. */
export const idAreaPagina = 'area-pagina';
/** Id del contenedor de los avisos rápidos. */
export const idAvisosRapidos = 'avisos-rapidos';
