// Nube: el contrato de los documentos que se sincronizan, su armado desde las
// tablas y el cliente del servicio de cuentas.
export { bytesUtf8, crearClienteApi, textoErrorNube, type ClienteApi, type ErrorCliente, type FalloNube, type ResultadoApi } from './cliente';
export { esquemaConsultaCambios, rolesCuenta, rutasApi, solicitudes, type Dispositivo, type MetodoApi, type PaginaCambios, type RespuestaLote, type TokensSesion } from './contratoApi';
export { entidadesSync, esEntidadSync, mutabilidadPorEntidad, ordenRestauracion, validarDocumentoSync, type DocumentoSync, type EntidadSync, type ProblemaDocumento } from './documentos';
export { leerDocumentoSync, type DocumentoArmado } from './repositorio';
