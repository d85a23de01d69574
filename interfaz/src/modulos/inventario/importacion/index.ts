// Importación de productos desde una hoja de cálculo.
export { BYTES_MAXIMOS, camposImportacion, contarProductos, ErrorArchivoImportacion, MUESTRA_ERRORES, MUESTRA_NUEVOS, normalizarNombreProducto, RENGLONES_MAXIMOS, textoErrorFila, textosErrorFila, textosFallaArchivo, type CampoImportacion, type CodigoErrorFila, type DefinicionCampo, type ErrorFila, type FallaArchivo } from './campos';
export { existentesQueCambian, importarProductos, type AvanceImportacion, type EntradaImportacion, type ResultadoImportacion } from './importar';
export { convertirCelda, decodificarTexto, detectarSeparador, extensionDe, leerArchivoProductos, leerTextoDelimitado, type Renglones } from './lectura';
export { generarPlantilla, NOMBRE_PLANTILLA } from './plantilla';
export { contarCategoriasNuevas, detectarEncabezado, interpretarPrecioImportado, juntarErrores, leerFilasImportacion, reconocerColumnas, resolverUnidad, revisarImportacion, validarFilaImportada, type Columnas, type Encabezado, type Existente, type FilaImportada, type LecturaFilas, type ProductoRevisado, type RevisionImportacion, type UnidadImportable } from './reglas';
export { leerDatosRevision, revisarArchivo, type ArchivoRevisado, type DatosRevision } from './flujo';
export { guardarPlantilla, mensajeErrorGuardarPlantilla } from './guardarPlantilla';
