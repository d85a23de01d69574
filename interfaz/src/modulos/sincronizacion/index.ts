// Sincronización con la nube: la sesión de la cuenta y la subida de la cola de cambios.
export { avisoSincronizacion, type AvisoSincronizacion } from './aviso';
export { DOCUMENTOS_POR_LOTE, FILAS_POR_LECTURA, GRUPOS_DE_RECHAZO, IDS_POR_SENTENCIA, crearLectorCola, leerResumenCola, type AdaptadorCola, type Descarte, type DocumentoTomado, type GrupoRechazo, type LectorCola, type LoteTomado, type Marcas, type ResumenCola } from './repositorio';
export { ENTRE_DISPAROS_MS, INTERVALO_RESUMEN_MS, crearEnlaceSincronizacion, type EnlaceSincronizacion, type EscucharVentana, type OpcionesEnlace } from './enlace';
export { ESPERA_OCUPADO_MS, MAXIMO_BYTES_LOTE, enviarLote, type CanalSync, type OpcionesEnvio, type ResultadoEnvio } from './envio';
export { ESPERA_OCUPADO_MAXIMA_MS, crearProgramadorSync, type EstadoSincronizacion, type OpcionesProgramador, type ProgramadorSync } from './programador';
export { ANTICIPO_RENOVACION_MS, MAYOR_ESPERA_RENOVACION_MS, NOMBRE_SECRETO_SESION, PRIMERA_ESPERA_RENOVACION_MS, almacenSeguro, crearGestorSesion, esquemaSesionGuardada, llamarConAcceso, temporizadoresReales, type AlmacenSeguro, type EstadoSesion, type GestorSesion, type NegocioCuenta, type OpcionesGestorSesion, type SesionGuardada, type Temporizadores, type UsuarioCuenta } from './sesion';
export { usarSincronizacion, type Sincronizacion } from './usarSincronizacion';
export { pantallasSincronizacion } from './pantallas/registro';
