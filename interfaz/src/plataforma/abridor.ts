// Abre una dirección con el programa del escritorio. El host solo admite HTTPS al anfitrión de
// mensajería; cualquier otra dirección se rechaza con un texto.
import { operacion } from './canal';

export async function abrirUrl(url: string): Promise<void> {
  await operacion('abridor:abrir_url', { url });
}
