// Guardar un reporte: el diálogo nativo propone el nombre, el archivo se arma
// entero en memoria y el host lo escribe. Los escritores de libro y PDF se
// cargan la primera vez que se usan.
import { elegirArchivoParaGuardar, invocar } from '../../../plataforma';
import type { TablaReporte } from '../catalogo/tabla';
import { bytesCsv } from './csv';
import type { OpcionesPdf } from './pdf';

export type FormatoExportacion = 'excel' | 'pdf' | 'csv';

export const formatosExportacion: readonly { clave: FormatoExportacion; nombre: string; extension: string; filtro: string }[] = [
  { clave: 'excel', nombre: 'Excel', extension: 'xlsx', filtro: 'Excel' },
  { clave: 'pdf', nombre: 'PDF', extension: 'pdf', filtro: 'PDF' },
  { clave: 'csv', nombre: 'CSV', extension: 'csv', filtro: 'CSV (se abre con Excel)' },
];

export type OpcionesExportacion = Omit<OpcionesPdf, 'generadoEn'>;

export type ResultadoExportacion = { tipo: 'cancelado' } | { tipo: 'guardado'; ruta: string };

async function bytesDe(tabla: TablaReporte, opciones: OpcionesExportacion, formato: FormatoExportacion): Promise<Uint8Array> {
  switch (formato) {
    case 'excel': {
      const { bytesXlsx } = await import('./xlsx');
      return bytesXlsx(tabla, opciones.negocio.nombre);
    }
    case 'pdf': {
      const { bytesPdf } = await import('./pdf');
      return bytesPdf(tabla, opciones);
    }
    case 'csv':
      return bytesCsv(tabla);
  }
}

export async function exportarReporte(
  tabla: TablaReporte,
  opciones: OpcionesExportacion,
  formato: FormatoExportacion,
): Promise<ResultadoExportacion> {
  const f = formatosExportacion.find((x) => x.clave === formato);
  if (!f) throw new Error(`Formato desconocido: ${String(formato)}`);
  const ruta = await elegirArchivoParaGuardar({
    title: 'Guardar reporte',
    defaultPath: `${tabla.nombreArchivo}.${f.extension}`,
    filters: [{ name: f.filtro, extensions: [f.extension] }],
  });
  if (ruta === null) return { tipo: 'cancelado' };
  // Sin la terminación el host no lo guarda: se le pone la del formato.
  const final = ruta.toLowerCase().endsWith(`.${f.extension}`) ? ruta : `${ruta}.${f.extension}`;
  const bytes = await bytesDe(tabla, opciones, formato);
  await invocar('guardar_archivo', { ruta: final, contenido: Array.from(bytes) });
  return { tipo: 'guardado', ruta: final };
}

function textoError(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return '';
}

export function mensajeErrorArchivo(error: unknown): string {
  const t = textoError(error);
  if (t === 'archivo_en_uso') return 'No se pudo guardar porque el archivo está abierto. Ciérralo e intenta de nuevo.';
  if (t === 'extension_no_permitida') return 'Guarda el reporte con la terminación que trae (.xlsx, .pdf o .csv).';
  return 'No se pudo guardar el reporte. Elige otra carpeta e intenta de nuevo.';
}
