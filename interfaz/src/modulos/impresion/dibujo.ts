// Del documento a una imagen del ancho exacto del cabezal, y de ahí a un mapa de bits de 1 bit.
// La maquetación (filas, cortes de línea, posiciones) es pura y solo necesita medir texto; el
// lienzo solo pinta lo que ella decidió.
import { modulosCode128 } from './code128';
import type { Alineacion, BloqueTicket, CeldaTicket, DocumentoTicket, PesoFuente } from './documento';

export const anchosPuntosValidos = [576, 512, 384] as const;
/** Puntos por punto tipográfico: igual en todo papel (el angosto lleva menos letras, no más chicas). */
export const ESCALA = 576 / 272;
export const FUENTE_TICKET = 'Arial, "Liberation Sans", Arimo, Helvetica, sans-serif';
export const PESOS_CARGADOS: readonly PesoFuente[] = [400, 700, 800];
export const ALTO_LINEA = 1.3;
export const HUECO_CELDAS = 6;
export const ESPACIO_SEPARADOR = 6;
export const TRAZO_SEPARADOR = 4;
export const HUECO_SEPARADOR = 3;
export const GROSOR_SEPARADOR = Math.max(2, Math.round(ESCALA));
export const ESPACIO_CODIGO = 8;
export const ALTO_BARRAS = Math.round(40 * ESCALA);
export const TAMANO_LEYENDA = 12;
export const ALTO_BLOQUE_CODIGO = 55.6;

/** Ancho en puntos de imagen de un texto con ese peso y ese tamaño (en puntos de imagen). */
export type MedirTexto = (texto: string, peso: PesoFuente, tamanoPx: number) => number;

export interface TramoTexto {
  texto: string;
  peso: PesoFuente;
  x: number;
}

export type Trazo =
  | { tipo: 'texto'; tamanoPx: number; yCentro: number; tramos: TramoTexto[] }
  | { tipo: 'barra'; x: number; y: number; ancho: number; alto: number }
  | { tipo: 'separador'; y: number; grosor: number; trazo: number; hueco: number };

export interface TicketMaquetado {
  ancho: number;
  alto: number;
  trazos: Trazo[];
}

/** Imagen RGBA fila tras fila, como la que da un lienzo. */
export interface ImagenRgba {
  width: number;
  height: number;
  data: ArrayLike<number>;
}

/** Ráster de 1 bit: `alto` × `ancho`/8 bytes; el bit más alto es el punto de la izquierda; 1 es negro. */
export interface MapaDeBits {
  ancho: number;
  alto: number;
  bits: Uint8Array;
}

function exigirAncho(ancho: number): void {
  if (!Number.isInteger(ancho) || ancho <= 0 || ancho % 8 !== 0) {
    throw new Error(`El ancho debe ser múltiplo de 8: ${String(ancho)}`);
  }
}

interface Token {
  texto: string;
  peso: PesoFuente;
}

// Palabra con los blancos que la siguen, o una racha de blancos sola.
const TOKENS = /\S+\s*|\s+/gu;

function tokensDe(celda: CeldaTicket): Token[] {
  const tokens: Token[] = [];
  for (const f of celda.fragmentos) {
    const peso = f.peso ?? 400;
    for (const m of f.texto.matchAll(TOKENS)) tokens.push({ texto: m[0], peso });
  }
  return tokens;
}

/** Corte codicioso: una palabra más larga que la celda nunca se parte, se sale. */
export function cortarLineas(celda: CeldaTicket, anchoCelda: number, tamanoPx: number, medir: MedirTexto): Token[][] {
  const lineas: Token[][] = [[]];
  let usado = 0;
  for (const t of tokensDe(celda)) {
    let linea = lineas[lineas.length - 1] as Token[];
    const sinBlancos = medir(t.texto.trimEnd(), t.peso, tamanoPx);
    if (linea.length > 0 && usado + sinBlancos > anchoCelda) {
      linea = [];
      lineas.push(linea);
      usado = 0;
    }
    linea.push(t);
    usado += medir(t.texto, t.peso, tamanoPx);
  }
  return lineas;
}

/** Anchos de las celdas de una fila: lo fijo por su parte, lo demás repartido, nunca negativo. */
export function anchosCeldas(celdas: readonly CeldaTicket[], anchoPapel: number): number[] {
  const hueco = HUECO_CELDAS * ESCALA;
  const util = anchoPapel - hueco * Math.max(0, celdas.length - 1);
  let fijo = 0;
  let libres = 0;
  for (const c of celdas) {
    if (c.ancho !== undefined) fijo += c.ancho * util;
    else libres++;
  }
  const resto = libres > 0 ? Math.max(0, util - fijo) / libres : 0;
  return celdas.map((c) => (c.ancho !== undefined ? c.ancho * util : resto));
}

function inicioLinea(alineacion: Alineacion | undefined, x: number, anchoCelda: number, anchoLinea: number): number {
  if (alineacion === 'derecha') return x + anchoCelda - anchoLinea;
  if (alineacion === 'centro') return x + (anchoCelda - anchoLinea) / 2;
  return x;
}

function maquetarBloque(b: BloqueTicket, ancho: number, y: number, medir: MedirTexto, trazos: Trazo[]): number {
  if (b.tipo === 'codigoBarras') {
    const modulos = modulosCode128(b.datos);
    y += ESPACIO_CODIGO * ESCALA;
    const arriba = Math.round(y);
    const total = modulos.reduce((s, m) => s + m, 0);
    const modulo = (total + 20) * 2 <= ancho ? 2 : 1;
    let x = Math.floor((ancho - total * modulo) / 2);
    modulos.forEach((m, i) => {
      if (i % 2 === 0) trazos.push({ tipo: 'barra', x, y: arriba, ancho: m * modulo, alto: ALTO_BARRAS });
      x += m * modulo;
    });
    const tamanoPx = TAMANO_LEYENDA * ESCALA;
    const w = medir(b.datos, 400, tamanoPx);
    trazos.push({
      tipo: 'texto',
      tamanoPx,
      yCentro: arriba + ALTO_BARRAS + ALTO_LINEA * tamanoPx * 0.5,
      tramos: [{ texto: b.datos, peso: 400, x: (ancho - w) / 2 }],
    });
    return y + ALTO_BLOQUE_CODIGO * ESCALA;
  }
  if (b.tipo === 'separador') {
    y += ESPACIO_SEPARADOR * ESCALA;
    trazos.push({
      tipo: 'separador',
      y,
      grosor: GROSOR_SEPARADOR,
      trazo: TRAZO_SEPARADOR * ESCALA,
      hueco: HUECO_SEPARADOR * ESCALA,
    });
    return y + ESPACIO_SEPARADOR * ESCALA;
  }
  y += (b.margenArriba ?? 0) * ESCALA;
  const tamanoPx = b.tamano * ESCALA;
  const altoLinea = ALTO_LINEA * tamanoPx;
  const anchos = anchosCeldas(b.celdas, ancho);
  const hueco = HUECO_CELDAS * ESCALA;
  let x = 0;
  let maxLineas = 1;
  b.celdas.forEach((celda, i) => {
    const anchoCelda = anchos[i] ?? 0;
    const lineas = cortarLineas(celda, anchoCelda, tamanoPx, medir);
    maxLineas = Math.max(maxLineas, lineas.length);
    lineas.forEach((linea, k) => {
      if (linea.length === 0) return;
      const textos = linea.map((t, j) => (j === linea.length - 1 ? t.texto.trimEnd() : t.texto));
      const medidas = textos.map((t, j) => medir(t, (linea[j] as Token).peso, tamanoPx));
      const anchoLinea = medidas.reduce((s, m) => s + m, 0);
      let xt = inicioLinea(celda.alineacion, x, anchoCelda, anchoLinea);
      // Los trozos seguidos del mismo peso van juntos: una llamada de pintado en vez de una por palabra.
      const tramos: TramoTexto[] = [];
      textos.forEach((t, j) => {
        const peso = (linea[j] as Token).peso;
        const previo = tramos[tramos.length - 1];
        if (previo && previo.peso === peso) previo.texto += t;
        else if (t !== '') tramos.push({ texto: t, peso, x: xt });
        xt += medidas[j] ?? 0;
      });
      if (tramos.length > 0) trazos.push({ tipo: 'texto', tamanoPx, yCentro: y + (k + 0.5) * altoLinea, tramos });
    });
    x += anchoCelda + hueco;
  });
  return y + altoLinea * maxLineas;
}

/** Dónde va cada cosa, sin lienzo: la parte que se puede probar con cualquier medidor de texto. */
export function maquetarTicket(documento: DocumentoTicket, ancho: number, medir: MedirTexto): TicketMaquetado {
  exigirAncho(ancho);
  const trazos: Trazo[] = [];
  let y = 0;
  for (const b of documento) y = maquetarBloque(b, ancho, y, medir, trazos);
  // Las sumas de puntos con decimales no deben ganar una fila de más por redondeo.
  return { ancho, alto: Math.max(1, Math.ceil(y - 1e-6)), trazos };
}

export function fuenteCanvas(peso: PesoFuente, tamanoPx: number): string {
  return `${peso} ${tamanoPx}px ${FUENTE_TICKET}`;
}

/** Lo que se usa de un contexto 2D: así también sirve uno de pruebas. */
export interface Contexto2D {
  font: string;
  fillStyle: string | CanvasGradient | CanvasPattern;
  strokeStyle: string | CanvasGradient | CanvasPattern;
  lineWidth: number;
  textBaseline: CanvasTextBaseline;
  textAlign: CanvasTextAlign;
  measureText(texto: string): { width: number };
  fillRect(x: number, y: number, w: number, h: number): void;
  fillText(texto: string, x: number, y: number): void;
  beginPath(): void;
  moveTo(x: number, y: number): void;
  lineTo(x: number, y: number): void;
  stroke(): void;
  setLineDash(segmentos: number[]): void;
  getImageData(x: number, y: number, w: number, h: number): ImagenRgba;
}

export function medidorDeContexto(ctx: Pick<Contexto2D, 'font' | 'measureText'>): MedirTexto {
  // Cada texto se mide muchas veces al maquetar: se guarda por fuente y texto.
  const cache = new Map<string, number>();
  return (texto, peso, tamanoPx) => {
    const fuente = fuenteCanvas(peso, tamanoPx);
    const clave = `${fuente}\u0000${texto}`;
    let w = cache.get(clave);
    if (w === undefined) {
      if (ctx.font !== fuente) ctx.font = fuente;
      w = ctx.measureText(texto).width;
      cache.set(clave, w);
    }
    return w;
  };
}

export function pintarTicket(ctx: Contexto2D, t: TicketMaquetado): void {
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(0, 0, t.ancho, t.alto);
  ctx.fillStyle = '#000000';
  ctx.strokeStyle = '#000000';
  ctx.textBaseline = 'middle';
  ctx.textAlign = 'left';
  let fuenteActual = '';
  for (const tr of t.trazos) {
    if (tr.tipo === 'barra') {
      ctx.fillRect(tr.x, tr.y, tr.ancho, tr.alto);
    } else if (tr.tipo === 'separador') {
      ctx.lineWidth = tr.grosor;
      ctx.setLineDash([tr.trazo, tr.hueco]);
      ctx.beginPath();
      ctx.moveTo(0, tr.y);
      ctx.lineTo(t.ancho, tr.y);
      ctx.stroke();
      ctx.setLineDash([]);
    } else {
      for (const tramo of tr.tramos) {
        // Cambiar la fuente obliga al lienzo a interpretarla: solo cuando de verdad cambia.
        const fuente = fuenteCanvas(tramo.peso, tr.tamanoPx);
        if (fuente !== fuenteActual) {
          ctx.font = fuente;
          fuenteActual = fuente;
        }
        ctx.fillText(tramo.texto, tramo.x, tr.yCentro);
      }
    }
  }
}

interface Lienzo {
  width: number;
  height: number;
  getContext(tipo: '2d', opciones?: { willReadFrequently: boolean }): unknown;
}

function crearLienzo(ancho: number, alto: number): Lienzo {
  // El lienzo de la página primero: es el que ve las fuentes ya cargadas del documento.
  if (typeof document !== 'undefined') {
    const c = document.createElement('canvas');
    c.width = ancho;
    c.height = alto;
    return c;
  }
  if (typeof OffscreenCanvas !== 'undefined') return new OffscreenCanvas(ancho, alto) as unknown as Lienzo;
  throw new Error('No se pudo crear el lienzo para dibujar el ticket');
}

function contextoDe(lienzo: Lienzo): Contexto2D {
  // Se lee de vuelta una vez por ticket: un lienzo en memoria evita copiarlo desde la tarjeta gráfica.
  const ctx = lienzo.getContext('2d', { willReadFrequently: true }) as Contexto2D | null;
  if (!ctx) throw new Error('No se pudo crear el lienzo para dibujar el ticket');
  return ctx;
}

let fuentesCargadas: Promise<void> | null = null;

/** Las tres variantes de la fuente, antes del primer ticket, para que no salga en otra letra. */
export function cargarFuentesTicket(): Promise<void> {
  if (!fuentesCargadas) {
    const fuentes = typeof document !== 'undefined' ? document.fonts : undefined;
    fuentesCargadas = fuentes
      ? Promise.all(PESOS_CARGADOS.map((p) => fuentes.load(fuenteCanvas(p, 12)))).then(
          () => undefined,
          () => undefined,
        )
      : Promise.resolve();
  }
  return fuentesCargadas;
}

/** El documento dibujado al ancho del papel: píxeles RGBA. */
export async function dibujarTicket(documento: DocumentoTicket, ancho = 576): Promise<ImagenRgba> {
  exigirAncho(ancho);
  await cargarFuentesTicket();
  // Un lienzo chico para medir; el definitivo se hace una vez, ya con su alto.
  const medidor = contextoDe(crearLienzo(ancho, 1));
  const maquetado = maquetarTicket(documento, ancho, medidorDeContexto(medidor));
  const ctx = contextoDe(crearLienzo(ancho, maquetado.alto));
  pintarTicket(ctx, maquetado);
  return ctx.getImageData(0, 0, ancho, maquetado.alto);
}

/** Negro cuando es opaco (alfa ≥ 128) y oscuro (luminancia < 128); lo que falte cuenta 255, el alfa 0. */
export function convertirAMapaDeBits(imagen: ImagenRgba): MapaDeBits {
  const { width: ancho, height: alto, data } = imagen;
  exigirAncho(ancho);
  const porFila = ancho / 8;
  const bits = new Uint8Array(porFila * alto);
  const n = data.length;
  if (n >= ancho * alto * 4 && (data instanceof Uint8ClampedArray || data instanceof Uint8Array) && data.byteOffset % 4 === 0) {
    // Camino de siempre (la imagen de un lienzo): un punto por lectura de 32 bits; el blanco
    // opaco, que es casi todo el ticket, se descarta con una comparación.
    const puntos = new Uint32Array(data.buffer, data.byteOffset, ancho * alto);
    const BLANCO = 0xffffffff;
    let p = 0;
    for (let o = 0; o < bits.length; o++) {
      let byte = 0;
      for (let bit = 0x80; bit !== 0; bit >>= 1, p++) {
        const v = puntos[p] as number;
        if (v === BLANCO) continue;
        // RGBA en memoria: en un entero de orden little-endian el rojo es el byte bajo.
        if (v >>> 24 >= 128 && 299 * (v & 0xff) + 587 * ((v >>> 8) & 0xff) + 114 * ((v >>> 16) & 0xff) < 128_000) byte |= bit;
      }
      bits[o] = byte;
    }
    return { ancho, alto, bits };
  }
  if (n >= ancho * alto * 4) {
    // Imagen completa sin vista de 32 bits: una pasada, un byte cada 8 puntos.
    let i = 0;
    for (let o = 0; o < bits.length; o++) {
      let byte = 0;
      for (let bit = 0x80; bit !== 0; bit >>= 1, i += 4) {
        if ((data[i + 3] as number) >= 128 && 299 * (data[i] as number) + 587 * (data[i + 1] as number) + 114 * (data[i + 2] as number) < 128_000) {
          byte |= bit;
        }
      }
      bits[o] = byte;
    }
    return { ancho, alto, bits };
  }
  let i = 0;
  for (let y = 0; y < alto; y++) {
    const base = y * porFila;
    for (let x = 0; x < ancho; x++, i += 4) {
      const r = i < n ? (data[i] as number) : 255;
      const g = i + 1 < n ? (data[i + 1] as number) : 255;
      const b = i + 2 < n ? (data[i + 2] as number) : 255;
      const a = i + 3 < n ? (data[i + 3] as number) : 0;
      if (a >= 128 && 299 * r + 587 * g + 114 * b < 128_000) {
        const indice = base + (x >> 3);
        bits[indice] = (bits[indice] as number) | (0x80 >> (x & 7));
      }
    }
  }
  return { ancho, alto, bits };
}
