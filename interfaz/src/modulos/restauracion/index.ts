// Restauración desde la nube: bajar los documentos del negocio y acomodarlos en este equipo.
export { almacenRestauracion, leerNecesidadRestauracion, type AdaptadorRestauracion } from './almacen';
export { sentenciasDocumento, tablas } from './filas';
export { restaurarDesdeNube, type ResultadoRestauracion } from './restaurar';
