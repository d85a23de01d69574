// Restauración desde la nube: bajar los documentos del negocio y acomodarlos en este equipo.
export { DOCUMENTOS_POR_ACOMODO, almacenRestauracion, leerNecesidadRestauracion, versionSumada, type AdaptadorRestauracion, type AlmacenRestauracion, type EstadoRestauracion, type NecesidadRestauracion, type Persona, type UsuarioSesion } from './almacen';
export { nombreRepetido, sentenciaFila, sentenciasDocumento } from './filas';
export { restaurarDesdeNube, type MotivoFallo, type OpcionesRestauracion, type ResultadoRestauracion } from './restaurar';
