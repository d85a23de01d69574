// La búsqueda de productos del editor de cotizaciones: la misma de la terminal,
// con unos cuantos botones a la vista. Como en sus mosaicos, solo se arman los
// que se muestran; de los demás basta saber cuántos son.
import { buscarMosaicos, buscarPorCodigo, type CatalogoTerminal, type Encontrado } from '../ventas';

/** A lo más tantos productos a la vista bajo la búsqueda. */
export const maxCoincidenciasCotizacion = 8;

/** Los que se muestran para ese texto; sin texto, ninguno. */
export function coincidenciasCotizacion(catalogo: CatalogoTerminal, texto: string): Encontrado[] {
  if (texto.trim() === '') return [];
  return buscarMosaicos(catalogo, texto, null, maxCoincidenciasCotizacion).encontrados;
}

/** Enter en la búsqueda: el código exacto, o el único que coincide; si no, cuántos hay. */
export function elegirConEnter(catalogo: CatalogoTerminal, texto: string): Encontrado | 'ninguno' | 'varios' | null {
  const limpio = texto.trim();
  if (limpio === '') return null;
  const exacto = buscarPorCodigo(catalogo, limpio);
  if (exacto) return exacto;
  const { encontrados, total } = buscarMosaicos(catalogo, limpio, null, 1);
  if (total === 1 && encontrados[0]) return encontrados[0];
  return total === 0 ? 'ninguno' : 'varios';
}
