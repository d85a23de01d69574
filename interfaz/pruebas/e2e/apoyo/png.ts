// Lector mínimo de PNG (8 bits por canal, sin entrelazar) para revisar colores de las capturas.
import { inflateSync } from 'node:zlib';

export interface Imagen {
  ancho: number;
  alto: number;
  /** RGBA, fila por fila. */
  pixeles: Uint8Array;
}

const canalesPorTipo: Record<number, number> = { 0: 1, 2: 3, 4: 2, 6: 4 };

export function leerPng(datos: Buffer): Imagen {
  if (datos.subarray(0, 8).toString('hex') !== '89504e470d0a1a0a') throw new Error('no es un PNG');
  let ancho = 0;
  let alto = 0;
  let canales = 0;
  const partes: Buffer[] = [];
  for (let p = 8; p < datos.length; ) {
    const largo = datos.readUInt32BE(p);
    const tipo = datos.toString('latin1', p + 4, p + 8);
    const cuerpo = datos.subarray(p + 8, p + 8 + largo);
    if (tipo === 'IHDR') {
      ancho = cuerpo.readUInt32BE(0);
      alto = cuerpo.readUInt32BE(4);
      const [bits, color, , , entrelazado] = cuerpo.subarray(8, 13);
      canales = canalesPorTipo[color ?? -1] ?? 0;
      if (bits !== 8 || canales === 0 || entrelazado !== 0) throw new Error(`PNG no soportado: ${bits} bits, tipo ${color}`);
    } else if (tipo === 'IDAT') partes.push(cuerpo);
    else if (tipo === 'IEND') break;
    p += 12 + largo;
  }
  const crudo = inflateSync(Buffer.concat(partes));
  const fila = ancho * canales;
  const previa = new Uint8Array(fila);
  const actual = new Uint8Array(fila);
  const pixeles = new Uint8Array(ancho * alto * 4);
  for (let y = 0; y < alto; y++) {
    const inicio = y * (fila + 1);
    const filtro = crudo[inicio];
    for (let i = 0; i < fila; i++) {
      const x = crudo[inicio + 1 + i] ?? 0;
      const a = i >= canales ? (actual[i - canales] ?? 0) : 0;
      const b = previa[i] ?? 0;
      const c = i >= canales ? (previa[i - canales] ?? 0) : 0;
      let predicho = 0;
      if (filtro === 1) predicho = a;
      else if (filtro === 2) predicho = b;
      else if (filtro === 3) predicho = (a + b) >> 1;
      else if (filtro === 4) {
        const q = a + b - c;
        const da = Math.abs(q - a);
        const db = Math.abs(q - b);
        const dc = Math.abs(q - c);
        predicho = da <= db && da <= dc ? a : db <= dc ? b : c;
      }
      actual[i] = (x + predicho) & 0xff;
    }
    for (let xPix = 0; xPix < ancho; xPix++) {
      const o = (y * ancho + xPix) * 4;
      const s = xPix * canales;
      const gris = canales <= 2;
      pixeles[o] = actual[s] ?? 0;
      pixeles[o + 1] = gris ? (actual[s] ?? 0) : (actual[s + 1] ?? 0);
      pixeles[o + 2] = gris ? (actual[s] ?? 0) : (actual[s + 2] ?? 0);
      pixeles[o + 3] = canales === 4 ? (actual[s + 3] ?? 0) : canales === 2 ? (actual[s + 1] ?? 0) : 255;
    }
    previa.set(actual);
  }
  return { ancho, alto, pixeles };
}

/** El color de un punto como "#rrggbb" (sin alfa). */
export function colorEn(imagen: Imagen, x: number, y: number): string {
  const o = (y * imagen.ancho + x) * 4;
  return `#${[0, 1, 2].map((i) => (imagen.pixeles[o + i] ?? 0).toString(16).padStart(2, '0')).join('')}`;
}
