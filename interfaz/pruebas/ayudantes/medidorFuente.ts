// Medidor de texto para las pruebas en Node: los avances de las fuentes Liberation Sans que usa
// la vista web en Debian (Arial se resuelve a ellas), leídos de las tablas del archivo TrueType.
// Sin interletraje: suma de avances, como el lienzo con su ajuste de fábrica para estas fuentes.
import { existsSync, readFileSync } from 'node:fs';
import type { MedirTexto } from '../../src/modulos/impresion/dibujo';
import type { PesoFuente } from '../../src/modulos/impresion/documento';

const CARPETA = '/usr/share/fonts/truetype/liberation';

interface Metricas {
  unidadesPorEm: number;
  avances: Uint16Array;
  glifo: (codigo: number) => number;
}

function leerFuente(ruta: string): Metricas {
  const b = readFileSync(ruta);
  const v = new DataView(b.buffer, b.byteOffset, b.byteLength);
  const tablas = new Map<string, number>();
  const n = v.getUint16(4);
  for (let i = 0; i < n; i++) {
    const r = 12 + i * 16;
    tablas.set(b.toString('latin1', r, r + 4), v.getUint32(r + 8));
  }
  const tabla = (nombre: string): number => {
    const t = tablas.get(nombre);
    if (t === undefined) throw new Error(`Falta la tabla ${nombre} en ${ruta}`);
    return t;
  };
  const unidadesPorEm = v.getUint16(tabla('head') + 18);
  const metricasH = v.getUint16(tabla('hhea') + 34);
  const glifos = v.getUint16(tabla('maxp') + 4);
  const hmtx = tabla('hmtx');
  const avances = new Uint16Array(glifos);
  for (let g = 0; g < glifos; g++) avances[g] = v.getUint16(hmtx + 4 * Math.min(g, metricasH - 1));

  // cmap formato 4 (plataforma 3, Unicode BMP).
  const cmap = tabla('cmap');
  let sub = -1;
  for (let i = 0; i < v.getUint16(cmap + 2); i++) {
    const r = cmap + 4 + i * 8;
    if (v.getUint16(r) === 3 && v.getUint16(r + 2) === 1) sub = cmap + v.getUint32(r + 4);
  }
  if (sub < 0 || v.getUint16(sub) !== 4) throw new Error(`Sin cmap 3/1 formato 4 en ${ruta}`);
  const segmentos = v.getUint16(sub + 6) / 2;
  const finales = sub + 14;
  const iniciales = finales + segmentos * 2 + 2;
  const deltas = iniciales + segmentos * 2;
  const rangos = deltas + segmentos * 2;
  const glifo = (c: number): number => {
    for (let s = 0; s < segmentos; s++) {
      if (c > v.getUint16(finales + s * 2)) continue;
      const inicio = v.getUint16(iniciales + s * 2);
      if (c < inicio) return 0;
      const delta = v.getInt16(deltas + s * 2);
      const rango = v.getUint16(rangos + s * 2);
      if (rango === 0) return (c + delta) & 0xffff;
      const g = v.getUint16(rangos + s * 2 + rango + (c - inicio) * 2);
      return g === 0 ? 0 : (g + delta) & 0xffff;
    }
    return 0;
  };
  return { unidadesPorEm, avances, glifo };
}

export const hayFuentesLiberation =
  existsSync(`${CARPETA}/LiberationSans-Regular.ttf`) && existsSync(`${CARPETA}/LiberationSans-Bold.ttf`);

let regular: Metricas | undefined;
let negrita: Metricas | undefined;

/** 700 y 800 salen en la negrita: la familia no tiene más pesos. */
export const medirLiberation: MedirTexto = (texto: string, peso: PesoFuente, tamanoPx: number) => {
  regular ??= leerFuente(`${CARPETA}/LiberationSans-Regular.ttf`);
  negrita ??= leerFuente(`${CARPETA}/LiberationSans-Bold.ttf`);
  const f = peso >= 600 ? negrita : regular;
  let unidades = 0;
  for (const c of texto) unidades += f.avances[f.glifo(c.codePointAt(0) ?? 0)] ?? 0;
  return (unidades * tamanoPx) / f.unidadesPorEm;
};

/** Medidor fijo para las pruebas de maquetación: cada carácter mide la mitad del tamaño. */
export const medirFijo: MedirTexto = (texto, _peso, tamanoPx) => [...texto].length * tamanoPx * 0.5;
