// El diálogo nativo de guardar, manejado como lo haría el usuario: se espera la
// ventana por su título, se escribe la ruta en el campo del nombre y se pulsa
// Intro. WebDriver no alcanza los diálogos de GTK; xdotool sí, con el teclado
// de XTEST (GTK no hace caso a las teclas enviadas a una ventana en particular).
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const ejecutar = promisify(execFile);

async function xdotool(pantalla: string, ...args: string[]): Promise<string> {
  const { stdout } = await ejecutar('xdotool', args, { env: { ...process.env, DISPLAY: pantalla }, timeout: 20000 });
  return stdout.trim();
}

/** Espera el diálogo titulado `titulo` y lo contesta con `ruta`. */
export async function escribirEnDialogo(pantalla: string, titulo: string, ruta: string): Promise<void> {
  const [ventana] = (await xdotool(pantalla, 'search', '--sync', '--onlyvisible', '--name', `^${titulo}$`)).split('\n');
  if (!ventana) throw new Error(`no apareció el diálogo ${titulo}`);
  await xdotool(pantalla, 'windowactivate', '--sync', ventana);
  // El campo del nombre tiene el foco con el nombre propuesto: se reemplaza por la ruta completa.
  await xdotool(pantalla, 'key', '--clearmodifiers', 'ctrl+a');
  await xdotool(pantalla, 'type', '--delay', '5', ruta);
  await xdotool(pantalla, 'key', '--clearmodifiers', 'Return');
}
