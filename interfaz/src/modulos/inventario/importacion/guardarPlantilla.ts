// Guardar la plantilla donde el usuario diga, con el diálogo nativo y el
// comando del host que escribe archivos.
import { elegirArchivoParaGuardar, invocar } from '../../../plataforma';
import { generarPlantilla, NOMBRE_PLANTILLA } from './plantilla';

/** La ruta donde quedó, o null si el usuario canceló. */
export async function guardarPlantilla(): Promise<string | null> {
  const ruta = await elegirArchivoParaGuardar({
    title: 'Guardar plantilla',
    defaultPath: NOMBRE_PLANTILLA,
    filters: [{ name: 'Excel', extensions: ['xlsx'] }],
  });
  if (ruta === null) return null;
  // Sin la terminación el host no lo guarda.
  const final = ruta.toLowerCase().endsWith('.xlsx') ? ruta : `${ruta}.xlsx`;
  await invocar('guardar_archivo', { ruta: final, contenido: Array.from(generarPlantilla()) });
  return final;
}

function textoError(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return '';
}

/** Los mismos textos que al guardar un reporte (sin depender del módulo de reportes). */
export function mensajeErrorGuardarPlantilla(error: unknown): string {
  const t = textoError(error);
  if (t === 'archivo_en_uso') return 'No se pudo guardar porque el archivo está abierto. Ciérralo e intenta de nuevo.';
  if (t === 'extension_no_permitida') return 'Guarda el reporte con la terminación que trae (.xlsx, .pdf o .csv).';
  return 'No se pudo guardar el reporte. Elige otra carpeta e intenta de nuevo.';
}
