// Etiquetas de código de barras: una tira por copia con el nombre, el precio y
// el código, dibujadas e impresas con el mismo camino que los tickets.
import { formatearPesos, normalizarBusqueda } from '../../nucleo';
import {
  ComandosEscPos,
  SEPARADOR,
  convertirAMapaDeBits,
  dibujarTicket,
  filaCentrada,
  imprimirCrudo,
  leerImpresoraTickets,
  type AdaptadorDatos,
  type DocumentoTicket,
  type ResultadoImpresion,
} from '../impresion';

export interface DatosEtiqueta {
  nombre: string;
  precioCentavos: number;
  codigo: string;
}

export interface PedidoEtiqueta {
  datos: DatosEtiqueta;
  copias: number;
}

export const COPIAS_MAXIMAS = 50;

/** Las copias de un producto, separadas por una línea para cortar entre una y otra. */
export function armarEtiqueta(datos: DatosEtiqueta, copias: number): DocumentoTicket {
  if (!Number.isSafeInteger(copias) || copias < 1) throw new Error(`Copias no válidas: ${String(copias)}`);
  const documento: DocumentoTicket = [];
  for (let i = 0; i < copias; i++) {
    if (i > 0) documento.push(SEPARADOR);
    documento.push(filaCentrada(datos.nombre, 14, 700), filaCentrada(formatearPesos(datos.precioCentavos), 22, 800), {
      tipo: 'codigoBarras',
      datos: datos.codigo,
    });
  }
  return documento;
}

export function armarEtiquetas(lista: readonly PedidoEtiqueta[]): DocumentoTicket {
  if (lista.length === 0) throw new Error('No hay etiquetas que imprimir');
  const documento: DocumentoTicket = [];
  lista.forEach(({ datos, copias }, i) => {
    if (i > 0) documento.push(SEPARADOR);
    documento.push(...armarEtiqueta(datos, copias));
  });
  return documento;
}

/** El flujo ESC/POS de las etiquetas: nunca lleva el pulso del cajón. */
export async function bytesEtiquetas(lista: readonly PedidoEtiqueta[], anchoPuntos = 576): Promise<Uint8Array> {
  const mapa = convertirAMapaDeBits(await dibujarTicket(armarEtiquetas(lista), anchoPuntos));
  return new ComandosEscPos().imagen(mapa).avanzar(4).cortar().aBytes();
}

/** Manda las etiquetas a la impresora de tickets de este equipo. Nunca lanza: toda falla es un resultado. */
export async function imprimirEtiquetas(adaptador: AdaptadorDatos, lista: readonly PedidoEtiqueta[]): Promise<ResultadoImpresion> {
  try {
    const impresora = await leerImpresoraTickets(adaptador);
    if (!impresora) return 'sin_impresora';
    await imprimirCrudo(impresora.nombre, await bytesEtiquetas(lista, impresora.anchoPuntos));
    return 'impreso';
  } catch (error) {
    console.error('No se pudieron imprimir las etiquetas', error);
    return 'fallo';
  }
}

// -------------------------------------------------- lo que muestra la pantalla

export const SUGERENCIAS_MAXIMAS = 6;
/** Siete días antes de ahora: los cambios de precio "de esta semana". */
export const MS_SEMANA = 604_800_000;

interface Etiquetable {
  id: string;
  nombre: string;
  codigo: string | null;
}

/** Productos con código, aún no elegidos, cuyo nombre y código contienen cada palabra buscada. */
export function sugerenciasEtiqueta<T extends Etiquetable>(productos: readonly T[], buscado: string, elegidos: ReadonlySet<string>): T[] {
  const palabras = normalizarBusqueda(buscado).split(/\s+/).filter((p) => p !== '');
  if (palabras.length === 0) return [];
  const encontrados: T[] = [];
  for (const p of productos) {
    if (p.codigo === null || elegidos.has(p.id)) continue;
    const texto = normalizarBusqueda(`${p.nombre} ${p.codigo}`);
    if (palabras.every((w) => texto.includes(w))) encontrados.push(p);
    if (encontrados.length === SUGERENCIAS_MAXIMAS) break;
  }
  return encontrados;
}

/** Enter: el producto cuyo código es exactamente lo escrito (como lo deja el lector), o la primera sugerencia. */
export function productoConEnter<T extends Etiquetable>(productos: readonly T[], buscado: string, elegidos: ReadonlySet<string>): T | null {
  const exacto = buscado.trim();
  const porCodigo = exacto === '' ? undefined : productos.find((p) => p.codigo === exacto && !elegidos.has(p.id));
  return porCodigo ?? sugerenciasEtiqueta(productos, buscado, elegidos)[0] ?? null;
}

/** Las copias escritas, o null si no son un entero de 1 a 50. */
export function leerCopias(texto: string): number | null {
  const t = texto.trim();
  if (!/^\d{1,3}$/.test(t)) return null;
  const n = Number(t);
  return n >= 1 && n <= COPIAS_MAXIMAS ? n : null;
}

export function textoBotonImprimir(total: number): string {
  if (total === 0) return 'Imprimir';
  return `Imprimir ${String(total)} ${total === 1 ? 'etiqueta' : 'etiquetas'}`;
}

export function textoCambiaronEstaSemana(n: number): string {
  return n === 1 ? '1 producto cambió de precio esta semana.' : `${String(n)} productos cambiaron de precio esta semana.`;
}
