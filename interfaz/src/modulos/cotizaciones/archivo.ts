// Guardar la cotización en PDF: el diálogo nativo propone el nombre, el PDF se
// arma entero en memoria y el host lo escribe con `guardar_archivo`.
import { elegirArchivoParaGuardar, invocar } from '../../plataforma';
import { nombreArchivoCotizacion, type DatosDocumentoCotizacion } from './documentos';

export type ResultadoPdfCotizacion = { tipo: 'cancelado' } | { tipo: 'guardado'; ruta: string };

export async function guardarPdfCotizacion(datos: DatosDocumentoCotizacion): Promise<ResultadoPdfCotizacion> {
  const ruta = await elegirArchivoParaGuardar({
    title: 'Guardar cotización',
    defaultPath: `${nombreArchivoCotizacion(datos.folio, datos.cliente)}.pdf`,
    filters: [{ name: 'PDF', extensions: ['pdf'] }],
  });
  if (ruta === null) return { tipo: 'cancelado' };
  // Sin la terminación el host no lo guarda: se le pone.
  const final = ruta.toLowerCase().endsWith('.pdf') ? ruta : `${ruta}.pdf`;
  const { armarPdfCotizacion } = await import('./pdf');
  const bytes = armarPdfCotizacion(datos);
  await invocar('guardar_archivo', { ruta: final, contenido: Array.from(bytes) });
  return { tipo: 'guardado', ruta: final };
}
