// Reglas puras de las listas de precios: su permiso, el largo y la forma del
// nombre y el texto de la bitácora cuando un producto no tiene precio en la lista.
import { ErrorDominio, largoTexto } from '../../nucleo';

export const CLAVE_LISTAS_PRECIOS = 'clientes.listas-precios';
export const LARGO_NOMBRE_LISTA = 60;
/** Lo que se lee en la bitácora cuando el producto no tiene precio en la lista. */
export const textoSinPrecio = 'sin precio';

/** El nombre recortado, de 1 a 60 caracteres. */
export function validarNombreLista(nombre: unknown): string {
  const recortado = typeof nombre === 'string' ? nombre.trim() : '';
  if (recortado === '' || largoTexto(recortado) > LARGO_NOMBRE_LISTA)
    throw new ErrorDominio('nombre_invalido', 'Nombre de lista inválido');
  return recortado;
}
