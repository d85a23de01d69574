// Restauración desde la nube: bajar los documentos del negocio y acomodarlos en este equipo.
export { almacenRestauracion, borrarPonerseAlDia, leerNecesidadRestauracion, leerPonerseAlDia, sentenciaPonerseAlDia, type AdaptadorRestauracion } from './almacen';
export { sentenciasDocumento, tablas } from './filas';
export { restaurarDesdeNube, type ResultadoRestauracion } from './restaurar';
