// Restauración desde la nube: bajar los documentos del negocio y acomodarlos en este equipo.
export { DOCUMENTOS_POR_ACOMODO, almacenRestauracion, leerNecesidadRestauracion, type AdaptadorRestauracion, type AlmacenRestauracion, type EstadoRestauracion, type NecesidadRestauracion, type Persona, type UsuarioSesion } from './repositorio';
export { instantesEnUtc, nombreRepetido } from './reglas';
export { sentenciaFila, sentenciasDocumento } from './repositorioFilas';
export { restaurarDesdeNube, type MotivoFallo, type OpcionesRestauracion, type ResultadoRestauracion } from './operaciones';
