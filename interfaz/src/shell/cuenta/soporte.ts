// El enlace al chat de soporte por el abridor del host (solo HTTPS al anfitrión de mensajería).
import { ajustes } from '../../ajustes';
import { abrirUrl } from '../../plataforma';

/** El número de soporte en forma internacional (para el enlace) y nacional (para mostrarlo). */
export const SOPORTE = { internacional: '5215512345678', nacional: '55 1234 5678' } as const;

export const TEXTO_SOPORTE = 'Hola%2C%20necesito%20ayuda%20con%20Quelma.';

export function textoFalloSoporte(): string {
  return `No se pudo abrir WhatsApp. Escríbenos al ${SOPORTE.nacional} desde tu celular.`;
}

export function enlaceSoporte(anfitrion: string = ajustes.mensajeria): string {
  return `https://${anfitrion}/${SOPORTE.internacional}?text=${TEXTO_SOPORTE}`;
}

/**
 * Entrega la dirección al abridor del host; falla cuando el host la rechaza o no
 * la puede abrir. El abridor de este host elige solo el programa del escritorio.
 */
export async function abrirEnlace(direccion: string, abrir: (url: string) => Promise<void> = abrirUrl): Promise<void> {
  await abrir(direccion);
}

export function abrirSoporte(abrir?: (url: string) => Promise<void>): Promise<void> {
  return abrirEnlace(enlaceSoporte(), abrir);
}
