// Errores de las reglas de la venta: el código para comparar y un texto técnico
// para el registro, casi siempre con el valor que no sirvió.
import { ErrorDominio, type CodigoError } from './errores';

export function falla(codigo: CodigoError, mensaje: string): ErrorDominio {
  return new ErrorDominio(codigo, mensaje);
}

/** El valor tal cual, legible en el registro aunque no sea número ni texto. */
export function textoValor(valor: unknown): string {
  if (typeof valor === 'string') return valor;
  if (valor === null || typeof valor !== 'object') return String(valor);
  try {
    return JSON.stringify(valor);
  } catch {
    return String(valor);
  }
}
