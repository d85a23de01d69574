// Un lienzo mínimo para Node: mide con las métricas de Liberation Sans y pinta rectángulos (las
// barras del código y el fondo) en un búfer RGBA. El texto no se pinta: basta para seguir el
// camino completo de un ticket hasta la impresora.
import { medirLiberation } from './medidorFuente';
import type { PesoFuente } from '../../src/modulos/impresion/documento';

class ContextoFalso {
  font = '10px sans-serif';
  fillStyle: unknown = '#000000';
  strokeStyle: unknown = '#000000';
  lineWidth = 1;
  textBaseline = 'alphabetic';
  textAlign = 'start';
  private readonly datos: Uint8ClampedArray;

  constructor(private readonly lienzo: { width: number; height: number }) {
    this.datos = new Uint8ClampedArray(lienzo.width * lienzo.height * 4);
  }

  measureText(texto: string): { width: number } {
    const m = /^(\d+) ([\d.]+)px/.exec(this.font);
    const peso = Number(m?.[1] ?? 400) as PesoFuente;
    return { width: medirLiberation(texto, peso, Number(m?.[2] ?? 10)) };
  }

  fillRect(x: number, y: number, w: number, h: number): void {
    const color = this.fillStyle === '#ffffff' ? 255 : 0;
    const { width, height } = this.lienzo;
    for (let j = Math.max(0, Math.floor(y)); j < Math.min(height, Math.ceil(y + h)); j++) {
      for (let i = Math.max(0, Math.floor(x)); i < Math.min(width, Math.ceil(x + w)); i++) {
        const k = (j * width + i) * 4;
        this.datos.set([color, color, color, 255], k);
      }
    }
  }

  fillText(): void {}
  beginPath(): void {}
  moveTo(): void {}
  lineTo(): void {}
  stroke(): void {}
  setLineDash(): void {}

  getImageData(_x: number, _y: number, w: number, h: number) {
    return { width: w, height: h, data: this.datos };
  }
}

/** Pone un `document` con lienzo falso mientras dure la prueba; devuelve cómo quitarlo. */
export function instalarLienzoFalso(): () => void {
  const global = globalThis as { document?: unknown };
  const anterior = global.document;
  global.document = {
    createElement() {
      const lienzo = {
        width: 0,
        height: 0,
        contexto: null as ContextoFalso | null,
        getContext() {
          lienzo.contexto ??= new ContextoFalso(lienzo);
          return lienzo.contexto;
        },
      };
      return lienzo;
    },
  };
  return () => {
    global.document = anterior;
  };
}
