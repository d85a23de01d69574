// Reglas puras de la restauración. Los instantes que llegan de la nube con
// desfase ("…-06:00") se guardan como los escribe este equipo ("…sssZ"): el
// orden y los periodos comparan texto.
import type { DocumentoSync } from '../nube';

const CON_ZONA = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:?\d{2})$/;

/** El instante en la forma UTC del equipo, o el mismo texto si no es un instante. */
export function instanteEnUtc(texto: string): string {
  if (!CON_ZONA.test(texto)) return texto;
  const ms = Date.parse(texto);
  return Number.isNaN(ms) ? texto : new Date(ms).toISOString();
}

// Solo los campos de instante (creadoEn, anuladoEn, abiertaEn…); las fechas sin hora no cambian.
const esCampoInstante = (clave: string) => /[a-z](En)$/.test(clave);

function normalizar(valor: unknown): unknown {
  if (Array.isArray(valor)) return valor.map(normalizar);
  if (valor === null || typeof valor !== 'object') return valor;
  const salida: Record<string, unknown> = {};
  for (const [clave, v] of Object.entries(valor as Record<string, unknown>)) {
    salida[clave] = typeof v === 'string' && esCampoInstante(clave) ? instanteEnUtc(v) : normalizar(v);
  }
  return salida;
}

export function instantesEnUtc(documento: DocumentoSync): DocumentoSync {
  return { ...documento, datos: normalizar(documento.datos) } as DocumentoSync;
}

/** El sufijo de un nombre que choca con otro vivo: cabe en el máximo con los 4 últimos caracteres del id. */
export function nombreRepetido(nombre: string, id: string, maximo: number): string {
  const sufijo = ` (repetido ${[...id].slice(-4).join('')})`;
  return [...nombre].slice(0, Math.max(0, maximo - sufijo.length)).join('') + sufijo;
}
