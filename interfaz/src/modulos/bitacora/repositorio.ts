// Lectura de la bitácora para la pantalla de actividad. Solo lee: las filas
// las escribe cada operación en su propio lote.
import { z } from 'zod';
import type { AdaptadorBase } from '../../plataforma/baseDatos';
import type { ParametroSentencia } from '../../nucleo';
import type { ConsultaActividad, EntradaActividad, ValoresActividad } from './tipos';

/** Lo que este módulo usa del adaptador de la base. */
export type AdaptadorBitacora = Pick<AdaptadorBase, 'consultar'>;

/** Nunca se leen más filas que estas en una consulta. */
export const limiteActividad = 200;

export const usuarioDesconocido = 'Desconocido';

const filaActividad = z.object({
  id: z.string(),
  creado_en: z.string(),
  usuario: z.string(),
  accion: z.string(),
  valor_anterior: z.string().nullable(),
  valor_nuevo: z.string().nullable(),
  motivo: z.string().nullable(),
});

// Los valores se guardan como un objeto JSON de textos. Un texto que no es JSON
// tumba la lectura; un miembro que no es texto se deja fuera, y la frase de
// esa fila solo se acorta.
function valores(texto: string | null, fila: string): ValoresActividad | null {
  if (texto === null) return null;
  let dato: unknown;
  try {
    dato = JSON.parse(texto);
  } catch {
    throw new Error(`La bitácora ${fila} tiene valores que no se pueden leer`);
  }
  if (typeof dato !== 'object' || dato === null || Array.isArray(dato)) {
    throw new Error(`La bitácora ${fila} tiene valores que no son un mapa`);
  }
  // fromEntries crea propiedades propias: un campo "__proto__" queda como campo.
  return Object.fromEntries(Object.entries(dato).filter((par): par is [string, string] => typeof par[1] === 'string'));
}

/**
 * Las filas del negocio entre `desde` (incluido) y `hasta` (excluido), de la
 * persona y la acción pedidas si las hay: la más nueva primero, a lo más 200.
 * El rango va por el índice (`negocio_id`, `creado_en`).
 */
export async function leerActividad(
  adaptador: AdaptadorBitacora,
  negocioId: string,
  consulta: ConsultaActividad,
): Promise<EntradaActividad[]> {
  let sql =
    `SELECT b.id, b.creado_en, coalesce(u.nombre, '${usuarioDesconocido}') AS usuario, b.accion, b.valor_anterior, ` +
    'b.valor_nuevo, b.motivo FROM bitacora_auditoria b ' +
    'LEFT JOIN usuario u ON u.negocio_id = b.negocio_id AND u.id = b.usuario_id ' +
    'WHERE b.negocio_id = ? AND b.creado_en >= ? AND b.creado_en < ?';
  const parametros: ParametroSentencia[] = [negocioId, consulta.desde, consulta.hasta];
  if (consulta.usuarioId !== null) {
    sql += ' AND b.usuario_id = ?';
    parametros.push(consulta.usuarioId);
  }
  if (consulta.accion !== null) {
    sql += ' AND b.accion = ?';
    parametros.push(consulta.accion);
  }
  sql += ` ORDER BY b.creado_en DESC, b.id DESC LIMIT ${limiteActividad}`;

  const crudas = await adaptador.consultar(sql, parametros);
  return crudas.map((cruda) => {
    const f = filaActividad.parse(cruda);
    return {
      id: f.id,
      creadoEn: f.creado_en,
      usuario: f.usuario,
      accion: f.accion,
      valorAnterior: valores(f.valor_anterior, f.id),
      valorNuevo: valores(f.valor_nuevo, f.id),
      motivo: f.motivo,
    };
  });
}
