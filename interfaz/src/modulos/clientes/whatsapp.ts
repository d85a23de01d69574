// Enlace para abrir un chat de mensajería con el texto ya escrito. El host solo
// deja abrir HTTPS al anfitrión de mensajería de los ajustes.
import { ajustes } from '../../ajustes';
import { abrirUrl } from '../../plataforma/abridor';
import { normalizarTelefonoWhatsapp } from './reglas';

export const LARGO_MAXIMO_ENLACE = 2000;
export const textoEnlaceLargo = 'Son muchos productos para un solo mensaje. Quita algunos y mándalos en otro.';
export const textoFalloWhatsapp = 'No se pudo abrir WhatsApp. Revisa que tengas internet e intenta de nuevo.';

/** Sin número reconocible el enlace no lleva destinatario y la aplicación lo pregunta. */
export function enlaceWhatsapp(telefono: string | null | undefined, texto: string): string | null {
  const numero = normalizarTelefonoWhatsapp(telefono) ?? '';
  const enlace = `https://${ajustes.mensajeria}/${numero}?text=${encodeURIComponent(texto)}`;
  return enlace.length > LARGO_MAXIMO_ENLACE ? null : enlace;
}

/** null si se abrió; si no, el texto para el usuario. */
export async function abrirWhatsApp(
  telefono: string | null | undefined,
  texto: string,
  abrir: (url: string) => Promise<void> = abrirUrl,
): Promise<string | null> {
  const enlace = enlaceWhatsapp(telefono, texto);
  if (enlace === null) return textoEnlaceLargo;
  try {
    await abrir(enlace);
    return null;
  } catch (error) {
    console.error('No se pudo abrir WhatsApp', error);
    return textoFalloWhatsapp;
  }
}
