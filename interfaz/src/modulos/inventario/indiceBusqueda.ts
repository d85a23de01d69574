// Búsqueda por nombre o código sobre una lista ya leída. Los nombres y códigos se
// normalizan una sola vez al cargar la lista; cada tecla solo normaliza lo escrito
// y compara textos (con miles de productos normalizar en cada tecla es lo caro).
import { normalizarBusqueda } from '../../nucleo';
import { normalizarTexto } from './catalogo';

export interface IndiceBusqueda {
  /** En el mismo orden que la lista de la que salió. */
  readonly nombres: readonly string[];
  readonly codigos: readonly (string | null)[];
}

export function indiceBusqueda(lista: readonly { nombre: string; codigo: string | null }[]): IndiceBusqueda {
  const nombres = new Array<string>(lista.length);
  const codigos = new Array<string | null>(lista.length);
  for (let i = 0; i < lista.length; i++) {
    const a = lista[i]!;
    nombres[i] = normalizarTexto(a.nombre);
    codigos[i] = a.codigo === null ? null : normalizarTexto(a.codigo);
  }
  return { nombres, codigos };
}

/** Lo escrito en la búsqueda tal como se compara; '' es que no se busca nada. */
export const textoParaBuscar = normalizarBusqueda;

/** Si el `i`-ésimo contiene `texto` (ya normalizado) en el nombre o su código empieza con él. */
export function coincide(indice: IndiceBusqueda, i: number, texto: string): boolean {
  if (texto === '') return true;
  const codigo = indice.codigos[i];
  return indice.nombres[i]!.includes(texto) || (codigo != null && codigo.startsWith(texto));
}
