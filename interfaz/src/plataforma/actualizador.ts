// El actualizador de la plataforma. Mientras no esté construido del lado del host, cada operación
// rechaza con un texto.
import { operacion } from './canal';

export interface ActualizacionEncontrada {
  version: string;
  notas: string | null;
  fecha: string | null;
}

export function buscarActualizacion(): Promise<ActualizacionEncontrada | null> {
  return operacion<ActualizacionEncontrada | null>('actualizador:buscar');
}

export async function descargarActualizacion(): Promise<void> {
  await operacion('actualizador:descargar');
}

export async function instalarActualizacion(): Promise<void> {
  await operacion('actualizador:instalar');
}
