// El actualizador de la plataforma. El host revisa el manifiesto, baja el paquete y comprueba su
// firma antes de dejarlo instalar; el avance de la descarga llega como evento a esta ventana.
import { operacion } from './canal';
import { escuchar } from './eventos';

export interface ActualizacionEncontrada {
  version: string;
  notas: string | null;
  fecha: string | null;
}

/** Avance de una descarga: (0, total) al empezar y luego el largo de cada trozo; total null si no se anunció. */
export type ProgresoDescarga = (bytes: number, total: number | null) => void;

export const EVENTO_PROGRESO = 'actualizador:progreso';

export function buscarActualizacion(): Promise<ActualizacionEncontrada | null> {
  return operacion<ActualizacionEncontrada | null>('actualizador:buscar');
}

export async function descargarActualizacion(alProgresar?: ProgresoDescarga): Promise<void> {
  const dejar = alProgresar
    ? await escuchar<{ bytes?: unknown; total?: unknown }>(EVENTO_PROGRESO, (d) => {
        const bytes = typeof d?.bytes === 'number' ? d.bytes : 0;
        const total = typeof d?.total === 'number' ? d.total : null;
        alProgresar(bytes, total);
      })
    : null;
  try {
    await operacion('actualizador:descargar');
  } finally {
    dejar?.();
  }
}

export async function instalarActualizacion(): Promise<void> {
  await operacion('actualizador:instalar');
}
