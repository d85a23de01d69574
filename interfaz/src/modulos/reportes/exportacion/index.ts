// Exportar: el CSV va aquí mismo; el libro y el PDF se cargan al usarse.
export { textoCsv, bytesCsv } from './csv';
export { valorArchivo, textoCelda, textoParaPdf } from './valores';
export {
  exportarReporte,
  formatosExportacion,
  mensajeErrorArchivo,
  type FormatoExportacion,
  type OpcionesExportacion,
  type ResultadoExportacion,
} from './exportar';
export type { OpcionesPdf } from './pdf';
