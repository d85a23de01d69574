// La búsqueda de la barra superior: pantallas, productos y clientes en grupos
// de a lo más 6, lo que empieza con el texto primero.
import { normalizarBusqueda } from '../../nucleo';

export interface FuentePantalla {
  moduloId: string;
  modulo: string;
  opcion: string;
}

export interface FuenteProducto {
  id: string;
  nombre: string;
  codigo: string | null;
  precioCentavos: number | null;
  existenciaMilesimas: number;
  unidadAbreviatura: string | null;
}

export interface FuenteCliente {
  id: string;
  nombre: string;
  telefono: string | null;
  saldoCentavos: number;
}

export interface FuentesBusqueda {
  pantallas: readonly FuentePantalla[];
  productos: readonly FuenteProducto[];
  clientes: readonly FuenteCliente[];
}

export type ResultadoBusqueda =
  | ({ tipo: 'pantalla'; clave: string } & FuentePantalla)
  | ({ tipo: 'producto'; clave: string } & FuenteProducto)
  | ({ tipo: 'cliente'; clave: string } & FuenteCliente);

export interface GrupoBusqueda {
  titulo: 'Pantallas' | 'Productos' | 'Clientes';
  resultados: ResultadoBusqueda[];
}

export const POR_GRUPO = 6;

const colador = new Intl.Collator('es-MX', { sensitivity: 'base' });

// Cada fuente se indexa una sola vez (sus textos normalizados y su lugar en el
// orden alfabético es-MX); cada tecla después solo recorre arreglos planos.
interface Indexado<T> {
  x: T;
  texto: string;
  nombre: string;
  rango: number;
}
const indices = new WeakMap<readonly object[], Indexado<object>[]>();
function indice<T extends object>(lista: readonly T[], texto: (x: T) => string, nombre: (x: T) => string): Indexado<T>[] {
  let r = indices.get(lista) as Indexado<T>[] | undefined;
  if (!r) {
    const ordenados = lista.map((x, i) => ({ x, i })).sort((a, b) => colador.compare(nombre(a.x), nombre(b.x)));
    const rango = new Array<number>(lista.length);
    ordenados.forEach((o, lugar) => (rango[o.i] = lugar));
    r = lista.map((x, i) => ({ x, texto: normalizarBusqueda(texto(x)), nombre: normalizarBusqueda(nombre(x)), rango: rango[i] ?? 0 }));
    indices.set(lista, r as Indexado<object>[]);
  }
  return r;
}

/** Los primeros `k` que tienen todas las palabras: lo que empieza con el texto, luego por nombre. */
function mejores<T>(entradas: readonly Indexado<T>[], palabras: readonly string[], texto: string, k: number): T[] {
  const elegidos: { x: T; empieza: boolean; r: number }[] = [];
  const antes = (ae: boolean, ar: number, b: { empieza: boolean; r: number }) => (ae !== b.empieza ? ae : ar < b.r);
  for (const e of entradas) {
    let todas = true;
    for (const p of palabras)
      if (!e.texto.includes(p)) {
        todas = false;
        break;
      }
    if (!todas) continue;
    const empieza = e.nombre.startsWith(texto);
    const ultimo = elegidos[elegidos.length - 1];
    if (elegidos.length === k && ultimo && !antes(empieza, e.rango, ultimo)) continue;
    let i = elegidos.length;
    while (i > 0 && antes(empieza, e.rango, elegidos[i - 1]!)) i--;
    elegidos.splice(i, 0, { x: e.x, empieza, r: e.rango });
    if (elegidos.length > k) elegidos.pop();
  }
  return elegidos.map((c) => c.x);
}

export function buscarEnTodo(fuentes: FuentesBusqueda, buscado: string): GrupoBusqueda[] {
  const texto = normalizarBusqueda(buscado);
  const palabras = texto.split(/\s+/).filter((p) => p !== '');
  if (palabras.length === 0) return [];

  const pantallas = mejores(
    indice(fuentes.pantallas, (p) => `${p.opcion} ${p.modulo}`, (p) => p.opcion),
    palabras,
    texto,
    POR_GRUPO,
  );

  const exacto = buscado.trim();
  const porCodigo = exacto === '' ? [] : fuentes.productos.filter((p) => p.codigo !== null && p.codigo === exacto);
  const indiceProductos = indice(fuentes.productos, (p) => `${p.nombre} ${p.codigo ?? ''}`, (p) => p.nombre);
  const productos =
    porCodigo.length > 0
      ? mejores(
          indiceProductos.filter((e) => porCodigo.includes(e.x)),
          [],
          texto,
          POR_GRUPO,
        )
      : mejores(indiceProductos, palabras, texto, POR_GRUPO);

  const clientes = mejores(
    indice(fuentes.clientes, (c) => `${c.nombre} ${c.telefono ?? ''}`, (c) => c.nombre),
    palabras,
    texto,
    POR_GRUPO,
  );

  const grupos: GrupoBusqueda[] = [
    { titulo: 'Pantallas', resultados: pantallas.map((p) => ({ tipo: 'pantalla', clave: `pantalla:${p.moduloId}.${p.opcion}`, ...p })) },
    { titulo: 'Productos', resultados: productos.map((p) => ({ tipo: 'producto', clave: `producto:${p.id}`, ...p })) },
    { titulo: 'Clientes', resultados: clientes.map((c) => ({ tipo: 'cliente', clave: `cliente:${c.id}`, ...c })) },
  ];
  return grupos.filter((g) => g.resultados.length > 0);
}

/** El siguiente resaltado con las flechas, sobre todos los grupos y dando la vuelta. */
export function moverResaltado(actual: number | null, total: number, tecla: 'ArrowDown' | 'ArrowUp'): number | null {
  if (total === 0) return null;
  if (actual === null) return tecla === 'ArrowDown' ? 0 : total - 1;
  return tecla === 'ArrowDown' ? (actual + 1) % total : (actual - 1 + total) % total;
}

/** Deja indexadas las fuentes de antemano, para que la primera tecla no pague el índice. */
export function indexarFuentes(fuentes: FuentesBusqueda): void {
  indice(fuentes.pantallas, (p) => `${p.opcion} ${p.modulo}`, (p) => p.opcion);
  indice(fuentes.productos, (p) => `${p.nombre} ${p.codigo ?? ''}`, (p) => p.nombre);
  indice(fuentes.clientes, (c) => `${c.nombre} ${c.telefono ?? ''}`, (c) => c.nombre);
}
