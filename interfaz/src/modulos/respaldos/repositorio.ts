// Lo que las copias leen y escriben: la última copia a una USB en los ajustes
// de esta computadora (la tabla es del dueño de los ajustes) y lo que trae
// dentro una copia preparada, leído con la consulta de la copia.
import type { AdaptadorBase } from '../../plataforma/baseDatos';
import { CLAVE_NEGOCIO_ID, consultaAjusteDispositivo, leerAjusteDispositivo, sentenciaAjusteDispositivo } from '../equipo';
import type { ComandosCopias } from './comandos';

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

const SQL_VENTAS =
  'SELECT (SELECT count(*) FROM venta WHERE negocio_id = ?1) AS ventas, ' +
  '(SELECT folio FROM venta WHERE negocio_id = ?1 ORDER BY folio DESC LIMIT 1) AS folio, ' +
  '(SELECT creado_en FROM venta WHERE negocio_id = ?1 ORDER BY folio DESC LIMIT 1) AS creado_en';

export interface VentasCopia {
  ventas: number;
  ultimaVenta: { folio: number; creadaEn: string } | null;
}

/** El negocio de una copia preparada, o null si no lo dice. */
export async function leerNegocioCopia(comandos: ComandosCopias): Promise<string | null> {
  const consulta = consultaAjusteDispositivo(CLAVE_NEGOCIO_ID);
  const [ajuste] = await comandos.consultarCopia(consulta.sql, consulta.parametros);
  const negocioId = ajuste?.['valor'];
  return typeof negocioId === 'string' ? negocioId : null;
}

/** Cuántas ventas del negocio trae una copia preparada y cuál fue la última. */
export async function leerVentasCopia(comandos: ComandosCopias, negocioId: string): Promise<VentasCopia> {
  const [fila] = await comandos.consultarCopia(SQL_VENTAS, [negocioId]);
  const ventas = typeof fila?.['ventas'] === 'number' ? fila['ventas'] : 0;
  const folio = fila?.['folio'];
  const creadaEn = fila?.['creado_en'];
  return { ventas, ultimaVenta: typeof folio === 'number' && typeof creadaEn === 'string' ? { folio, creadaEn } : null };
}
