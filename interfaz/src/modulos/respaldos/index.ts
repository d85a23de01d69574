// Respaldos: copias locales, su limpieza, la copia a una USB y la restauración.
export { CLAVE_ULTIMA_COPIA_USB, guardarUltimaCopiaUsb, leerNegocioCopia, leerUltimaCopiaUsb, leerVentasCopia, type AdaptadorRespaldos, type VentasCopia } from './repositorio';
export { ARCHIVO_BASE, comandosCopias, type ComandosCopias, type FilaCopia } from './comandos';
export { DIAS_ENTRE_COPIAS_USB, HORAS_ENTRE_COPIAS, LARGO_NOMBRE_EXPORTADO, MS_DIA, MS_HORA, clasificarCopia, copiaMasReciente, diaDeFecha, elegirCopiasABorrar, nombreCopiaExportada, numeroSemana, tocaCopia, tocaCopiaUsb } from './politica';
export { auditarRestauracion, inspeccionarCopia, restaurarCopiaPreparada, revisarCopia, sentenciasRestauracion, type CopiaRevisada, type DependenciasRestauracion } from './restauracion';
export { crearServicioRespaldos, pedirCopiaSinEsperar, type OpcionesServicio, type OyenteRespaldos, type ServicioRespaldos } from './servicio';
export { esquemaCopia, esquemaPreparacion, type Copia, type CopiaConDia, type EstadoRespaldos, type InspeccionCopia, type OrigenCopia, type Preparacion, type ResultadoCopia, type RevisionCopia, type TipoRevision } from './tipos';
export { CLAVE_RESPALDOS, PantallaRespaldos, type DialogosArchivos } from './pantallas/PantallaRespaldos';
export { pantallasRespaldos } from './pantallas/registro';
