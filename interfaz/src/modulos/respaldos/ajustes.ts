// Ajustes de esta computadora que tocan las copias: la última copia a una USB.
// El aviso de ponerse al día y las escrituras de la tabla son del dueño de los ajustes.
import type { AdaptadorBase } from '../../plataforma/baseDatos';
import { leerAjusteDispositivo, sentenciaAjusteDispositivo } from '../equipo';

export type AdaptadorRespaldos = Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>;

export const CLAVE_ULTIMA_COPIA_USB = 'ultima_copia_usb';

/** Milisegundos de la última copia a una USB; un valor que no se entiende cuenta como ninguno. */
export async function leerUltimaCopiaUsb(adaptador: AdaptadorRespaldos): Promise<number | null> {
  const texto = await leerAjusteDispositivo(adaptador, CLAVE_ULTIMA_COPIA_USB);
  if (texto === null || texto.trim() === '') return null;
  const ms = Number(texto);
  return Number.isFinite(ms) && ms > 0 ? ms : null;
}

export async function guardarUltimaCopiaUsb(adaptador: AdaptadorRespaldos, instante: Date): Promise<void> {
  await adaptador.ejecutarLote([sentenciaAjusteDispositivo(CLAVE_ULTIMA_COPIA_USB, String(instante.getTime()), instante.toISOString())]);
}
