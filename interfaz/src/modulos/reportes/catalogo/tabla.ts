// La tabla y el resumen de un reporte: lo mismo alimenta la pantalla y los
// tres archivos, así que lo que se guarda es exactamente lo que se ve.
import { fechaNumerica, formatearPesos } from '../../../nucleo';
import type { AdaptadorBase } from '../../../plataforma/baseDatos';
import type { PeriodoReporte } from '../tipos';

export type TipoColumna = 'texto' | 'cantidad' | 'pesos' | 'entero' | 'porcentaje';

export interface ColumnaReporte {
  titulo: string;
  tipo: TipoColumna;
}

/** Un texto, un entero en la unidad de la columna, o null ("—"). */
export type CeldaReporte = string | number | null;

export interface TablaReporte {
  titulo: string;
  periodo: string;
  nombreArchivo: string;
  columnas: ColumnaReporte[];
  filas: CeldaReporte[][];
  total: CeldaReporte[] | null;
  notas: string[];
}

export type TonoNota = 'gris' | 'verde' | 'rojo';

export interface CifraResumen {
  titulo: string;
  valor: string;
  nota?: string;
  tonoNota?: TonoNota;
  destacada?: boolean;
}

export interface PuntoDia {
  clave: string;
  etiqueta: string;
  titulo: string;
  valor: number;
  detalle: string;
}

export interface FilaNombre {
  clave: string;
  nombre: string;
  valor: number;
}

export interface ParteResumen {
  clave: string;
  nombre: string;
  valor: number;
  color: string;
}

export interface EscalonResumen {
  clave: string;
  nombre: string;
  valor: number;
  esTotal: boolean;
  color: string;
}

export type GraficaResumen =
  | { tipo: 'dias'; titulo: string; puntos: PuntoDia[]; promedio: number }
  | { tipo: 'nombres'; titulo: string; filas: FilaNombre[] }
  | { tipo: 'partes'; titulo: string; partes: ParteResumen[] }
  | { tipo: 'cascada'; titulo: string; escalones: EscalonResumen[] };

export interface ResumenReporte {
  aviso?: string;
  cifras: CifraResumen[];
  graficas: GraficaResumen[];
}

/** Lo que una vista puede saber además del periodo: el instante de ahora. */
export interface OpcionesArmar {
  ahora?: Date;
}

export interface VistaReporte {
  id: string;
  nombre: string;
  armar: (adaptador: AdaptadorBase, negocioId: string, periodo: PeriodoReporte, opciones?: OpcionesArmar) => Promise<TablaReporte>;
  resumir: (tabla: TablaReporte) => ResumenReporte;
  /** Muestra el estado de hoy y no toma periodo. */
  alDia: boolean;
}

// ---------------------------------------------------------------- periodo y archivo

/** Un día como DD/MM/AAAA; un rango como "Del … al …". */
export function textoPeriodo(periodo: PeriodoReporte): string {
  if (periodo.desdeDia === periodo.hastaDia) return fechaNumerica(periodo.desdeDia);
  return `Del ${fechaNumerica(periodo.desdeDia)} al ${fechaNumerica(periodo.hastaDia)}`;
}

export function textoAlDia(hoy: string): string {
  return `Al ${fechaNumerica(hoy)}`;
}

export function nombreArchivoReporte(raiz: string, periodo: PeriodoReporte): string {
  if (periodo.desdeDia === periodo.hastaDia) return `${raiz}-${periodo.desdeDia}`;
  return `${raiz}-${periodo.desdeDia}-al-${periodo.hastaDia}`;
}

// ---------------------------------------------------------------- ayudas del resumen

function indiceColumna(tabla: TablaReporte, titulo: string): number {
  const i = tabla.columnas.findIndex((c) => c.titulo === titulo);
  if (i < 0) throw new Error(`El reporte no tiene "${titulo}"`);
  return i;
}

/** La celda del total cuando hay fila de total; si no, la suma de la columna. */
export function totalColumna(tabla: TablaReporte, titulo: string): number {
  const i = indiceColumna(tabla, titulo);
  if (tabla.total) {
    const v = tabla.total[i];
    return typeof v === 'number' ? v : 0;
  }
  let suma = 0;
  for (const f of tabla.filas) {
    const v = f[i];
    if (typeof v === 'number') suma += v;
  }
  return suma;
}

/** Cada nombre (sin el " *" del costo estimado) con la suma de su valor; solo los positivos, de mayor a menor. */
export function rankingPorNombre(
  tabla: TablaReporte,
  columnaNombre: string,
  columnaValor: string,
  o: { vacio?: string; signo?: 1 | -1 } = {},
): FilaNombre[] {
  const n = indiceColumna(tabla, columnaNombre);
  const v = indiceColumna(tabla, columnaValor);
  const vacio = o.vacio ?? 'Sin anotar';
  const signo = o.signo ?? 1;
  const sumas = new Map<string, number>();
  for (const f of tabla.filas) {
    const celda = f[n];
    let nombre = (typeof celda === 'string' ? celda : celda === null ? '' : String(celda)).replace(/ \*$/, '');
    if (nombre === '') nombre = vacio;
    const valor = f[v];
    sumas.set(nombre, (sumas.get(nombre) ?? 0) + (typeof valor === 'number' ? valor * signo : 0));
  }
  // El orden de llegada desempata: sort es estable.
  return [...sumas.entries()]
    .filter(([, s]) => s > 0)
    .sort((a, b) => b[1] - a[1])
    .map(([nombre, valor]) => ({ clave: nombre, nombre, valor }));
}

export function graficaNombres(titulo: string, filas: FilaNombre[]): GraficaResumen {
  return { tipo: 'nombres', titulo, filas: filas.slice(0, 8) };
}

export function pesos(centavos: number): string {
  return formatearPesos(centavos);
}

/** "1 ticket", "3 tickets". */
export function cuenta(n: number, singular: string, plural: string): string {
  return `${n} ${n === 1 ? singular : plural}`;
}
