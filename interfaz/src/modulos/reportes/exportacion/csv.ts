// CSV para cualquier programa: marca de orden de bytes para que se lea como
// UTF-8, fin de línea CR LF y textos protegidos para que no se tomen por fórmulas.
import type { CeldaReporte, TablaReporte, TipoColumna } from '../catalogo/tabla';
import { valorArchivo } from './valores';

function textoSeguro(texto: string): string {
  let t = texto.trim();
  // Una celda que empieza así la abriría una hoja de cálculo como fórmula.
  if (/^[=+\-@\t\r]/.test(t)) t = `'${t}`;
  if (/[",\r\n]/.test(t)) t = `"${t.replace(/"/g, '""')}"`;
  return t;
}

function celdaCsv(valor: CeldaReporte, tipo: TipoColumna): string {
  if (valor === null) return '';
  if (typeof valor === 'number') return valorArchivo(valor, tipo);
  return textoSeguro(valor);
}

export function textoCsv(tabla: TablaReporte): string {
  const tipos = tabla.columnas.map((c) => c.tipo);
  const linea = (celdas: CeldaReporte[]) => celdas.map((v, i) => celdaCsv(v, tipos[i] ?? 'texto')).join(',');
  const lineas = [tabla.columnas.map((c) => textoSeguro(c.titulo)).join(','), ...tabla.filas.map(linea)];
  if (tabla.total) lineas.push(linea(tabla.total));
  return `\uFEFF${lineas.map((l) => `${l}\r\n`).join('')}`;
}

export function bytesCsv(tabla: TablaReporte): Uint8Array {
  return new TextEncoder().encode(textoCsv(tabla));
}
