// El índice de búsqueda de una lista recién leída se arma justo después de pintarla (no retrasa
// la pantalla) o, si alguien busca antes, en ese momento; en los dos casos una sola vez por lista.
import { useCallback, useEffect, useRef } from 'react';
import { indiceBusqueda, type IndiceBusqueda } from '../indiceBusqueda';

export function usarIndiceBusqueda(lista: readonly { nombre: string; codigo: string | null }[]): () => IndiceBusqueda {
  const hecho = useRef<{ lista: typeof lista; indice: IndiceBusqueda } | null>(null);
  const leer = useCallback(() => {
    if (hecho.current?.lista !== lista) hecho.current = { lista, indice: indiceBusqueda(lista) };
    return hecho.current.indice;
  }, [lista]);
  useEffect(() => {
    if (lista.length === 0) return;
    // Tras dos cuadros: la lista ya quedó pintada y en pantalla, y armar el índice no retrasa ese cuadro.
    let espera: ReturnType<typeof setTimeout> | undefined;
    let cuadro = requestAnimationFrame(() => {
      cuadro = requestAnimationFrame(() => {
        espera = setTimeout(leer, 0);
      });
    });
    return () => {
      cancelAnimationFrame(cuadro);
      clearTimeout(espera);
    };
  }, [lista, leer]);
  return leer;
}
