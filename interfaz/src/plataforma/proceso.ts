import { operacion } from './canal';

/** Reinicia la aplicación (la única operación de proceso concedida). */
export async function reiniciar(): Promise<void> {
  await operacion('proceso:reiniciar');
}
