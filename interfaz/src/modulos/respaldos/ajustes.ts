// Ajustes de esta computadora que tocan las copias: la última copia a una USB y el
// aviso de que al arrancar hay que bajar de la nube lo que el negocio ya había subido.
import type { Sentencia } from '../../nucleo';
import type { AdaptadorBase } from '../../plataforma/baseDatos';

export type AdaptadorRespaldos = Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>;

export const CLAVE_ULTIMA_COPIA_USB = 'ultima_copia_usb';
export const CLAVE_PONERSE_AL_DIA = 'ponerse_al_dia';

const SQL_AJUSTE =
  'INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES (?, ?, ?) ' +
  'ON CONFLICT (clave) DO UPDATE SET valor = excluded.valor, actualizado_en = excluded.actualizado_en';

export function sentenciaAjuste(clave: string, valor: string, actualizadoEn: string): Sentencia {
  return { sql: SQL_AJUSTE, parametros: [clave, valor, actualizadoEn] };
}

export function sentenciaPonerseAlDia(negocioId: string, instante: string): Sentencia {
  return sentenciaAjuste(CLAVE_PONERSE_AL_DIA, negocioId, instante);
}

async function leerAjuste(adaptador: AdaptadorRespaldos, clave: string): Promise<string | null> {
  const [fila] = await adaptador.consultar('SELECT valor FROM ajuste_dispositivo WHERE clave = ?', [clave]);
  const valor = fila?.['valor'];
  return typeof valor === 'string' ? valor : null;
}

/** Milisegundos de la última copia a una USB; un valor que no se entiende cuenta como ninguno. */
export async function leerUltimaCopiaUsb(adaptador: AdaptadorRespaldos): Promise<number | null> {
  const texto = await leerAjuste(adaptador, CLAVE_ULTIMA_COPIA_USB);
  if (texto === null || texto.trim() === '') return null;
  const ms = Number(texto);
  return Number.isFinite(ms) && ms > 0 ? ms : null;
}

export async function guardarUltimaCopiaUsb(adaptador: AdaptadorRespaldos, instante: Date): Promise<void> {
  await adaptador.ejecutarLote([sentenciaAjuste(CLAVE_ULTIMA_COPIA_USB, String(instante.getTime()), instante.toISOString())]);
}

export function leerPonerseAlDia(adaptador: AdaptadorRespaldos): Promise<string | null> {
  return leerAjuste(adaptador, CLAVE_PONERSE_AL_DIA);
}

export async function borrarPonerseAlDia(adaptador: AdaptadorRespaldos): Promise<void> {
  await adaptador.ejecutarLote([{ sql: 'DELETE FROM ajuste_dispositivo WHERE clave = ?', parametros: [CLAVE_PONERSE_AL_DIA] }]);
}
