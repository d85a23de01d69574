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

// Cada texto se normaliza una sola vez por objeto de la fuente: las teclas
// siguientes sobre los mismos productos ya no lo repiten.
const textos = new WeakMap<object, string>();
const nombres = new WeakMap<object, string>();
function normalizadoDe(cache: WeakMap<object, string>, objeto: object, armar: () => string): string {
  let t = cache.get(objeto);
  if (t === undefined) {
    t = normalizarBusqueda(armar());
    cache.set(objeto, t);
  }
  return t;
}

/** Los primeros `k` en orden (lo que empieza con el texto, luego por nombre), sin ordenar todo. */
function mejores<T extends object>(lista: readonly T[], nombre: (x: T) => string, texto: string, k: number): T[] {
  const elegidos: { x: T; empieza: boolean; n: string }[] = [];
  const antes = (a: { empieza: boolean; n: string }, b: { empieza: boolean; n: string }) =>
    a.empieza !== b.empieza ? a.empieza : colador.compare(a.n, b.n) < 0;
  for (const x of lista) {
    const c = { x, empieza: normalizadoDe(nombres, x, () => nombre(x)).startsWith(texto), n: nombre(x) };
    const ultimo = elegidos[elegidos.length - 1];
    if (elegidos.length === k && ultimo && !antes(c, ultimo)) continue;
    let i = elegidos.length;
    while (i > 0 && antes(c, elegidos[i - 1]!)) i--;
    elegidos.splice(i, 0, c);
    if (elegidos.length > k) elegidos.pop();
  }
  return elegidos.map((c) => c.x);
}

const tieneTodas = (texto: string, palabras: readonly string[]) => palabras.every((p) => texto.includes(p));

export function buscarEnTodo(fuentes: FuentesBusqueda, buscado: string): GrupoBusqueda[] {
  const texto = normalizarBusqueda(buscado);
  const palabras = texto.split(/\s+/).filter((p) => p !== '');
  if (palabras.length === 0) return [];

  const pantallas = fuentes.pantallas.filter((p) =>
    tieneTodas(normalizadoDe(textos, p, () => `${p.opcion} ${p.modulo}`), palabras),
  );

  const exacto = buscado.trim();
  const porCodigo = exacto === '' ? [] : fuentes.productos.filter((p) => p.codigo !== null && p.codigo === exacto);
  const productos =
    porCodigo.length > 0
      ? porCodigo
      : fuentes.productos.filter((p) => tieneTodas(normalizadoDe(textos, p, () => `${p.nombre} ${p.codigo ?? ''}`), palabras));

  const clientes = fuentes.clientes.filter((c) => tieneTodas(normalizadoDe(textos, c, () => `${c.nombre} ${c.telefono ?? ''}`), palabras));

  const grupos: GrupoBusqueda[] = [
    {
      titulo: 'Pantallas',
      resultados: mejores(pantallas, (p) => p.opcion, texto, POR_GRUPO)
        .map((p) => ({ tipo: 'pantalla', clave: `pantalla:${p.moduloId}.${p.opcion}`, ...p })),
    },
    {
      titulo: 'Productos',
      resultados: mejores(productos, (p) => p.nombre, texto, POR_GRUPO)
        .map((p) => ({ tipo: 'producto', clave: `producto:${p.id}`, ...p })),
    },
    {
      titulo: 'Clientes',
      resultados: mejores(clientes, (c) => c.nombre, texto, POR_GRUPO)
        .map((c) => ({ tipo: 'cliente', clave: `cliente:${c.id}`, ...c })),
    },
  ];
  return grupos.filter((g) => g.resultados.length > 0);
}

/** El siguiente resaltado con las flechas, sobre todos los grupos y dando la vuelta. */
export function moverResaltado(actual: number | null, total: number, tecla: 'ArrowDown' | 'ArrowUp'): number | null {
  if (total === 0) return null;
  if (actual === null) return tecla === 'ArrowDown' ? 0 : total - 1;
  return tecla === 'ArrowDown' ? (actual + 1) % total : (actual - 1 + total) % total;
}
