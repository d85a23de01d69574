import { describe, expect, it } from 'vitest';
import { convertirAMapaDeBits, type MapaDeBits } from './dibujo';
import { ComandosEscPos, bytesAbrirCajon, bytesTicket } from './escpos';

function mapa(ancho: number, alto: number, relleno: (i: number) => number = (i) => i & 0xff): MapaDeBits {
  const bits = new Uint8Array((ancho / 8) * alto);
  for (let i = 0; i < bits.length; i++) bits[i] = relleno(i);
  return { ancho, alto, bits };
}

describe('flujo ESC/POS', () => {
  it('un mapa chico, con y sin pulso de cajón, byte por byte', () => {
    const m = mapa(16, 2, (i) => [0x80, 0x01, 0xff, 0x00][i] ?? 0);
    const raster = [29, 118, 48, 0, 2, 0, 2, 0, 0x80, 0x01, 0xff, 0x00];
    const fin = [27, 100, 4, 29, 86, 66, 0];
    expect([...bytesTicket(m, null)]).toEqual([27, 64, ...raster, ...fin]);
    expect([...bytesTicket(m, 2)]).toEqual([27, 64, 27, 112, 0, 25, 250, ...raster, ...fin]);
    expect([...bytesTicket(m, 5)]).toEqual([27, 64, 27, 112, 1, 25, 250, ...raster, ...fin]);
  });

  it('el cajón solo: reiniciar y el pulso, nada más', () => {
    expect([...bytesAbrirCajon(2)]).toEqual([27, 64, 27, 112, 0, 25, 250]);
    expect([...bytesAbrirCajon(5)]).toEqual([27, 64, 27, 112, 1, 25, 250]);
  });

  it('parte la imagen en bandas de 255 filas, cada una con su encabezado', () => {
    const m = mapa(576, 600);
    const b = new ComandosEscPos().imagen(m).aBytes();
    const porFila = 72;
    let p = 2;
    for (const filas of [255, 255, 90]) {
      expect([...b.subarray(p, p + 8)]).toEqual([29, 118, 48, 0, porFila, 0, filas, 0]);
      const inicio = (p === 2 ? 0 : p === 2 + 8 + 255 * porFila ? 255 : 510) * porFila;
      expect(b.subarray(p + 8, p + 8 + filas * porFila)).toEqual(m.bits.subarray(inicio, inicio + filas * porFila));
      p += 8 + filas * porFila;
    }
    expect(p).toBe(b.length);
  });

  it('el largo del flujo sigue la fórmula', () => {
    for (const [ancho, alto] of [
      [384, 1],
      [512, 255],
      [576, 256],
      [576, 1531],
    ] as const) {
      for (const conector of [null, 2, 5] as const) {
        const largo = bytesTicket(mapa(ancho, alto), conector).length;
        const esperado = 2 + (conector ? 5 : 0) + 8 * Math.ceil(alto / 255) + (alto * ancho) / 8 + 3 + 4;
        expect(largo, `${ancho}x${alto} ${String(conector)}`).toBe(esperado);
      }
    }
  });

  it('el constructor encadena y siempre empieza reiniciando', () => {
    const b = new ComandosEscPos().abrirCajon(5).avanzar(2).cortar().aBytes();
    expect([...b]).toEqual([27, 64, 27, 112, 1, 25, 250, 27, 100, 2, 29, 86, 66, 0]);
  });
});

describe('convertirAMapaDeBits', () => {
  const px = (r: number, g: number, b: number, a: number): number[] => [r, g, b, a];

  it('umbral de negro: alfa ≥ 128 y luminancia < 128; bit alto a la izquierda', () => {
    const fila = [
      px(0, 0, 0, 255), // negro
      px(255, 255, 255, 255), // blanco
      px(0, 0, 0, 127), // transparente
      px(0, 0, 0, 128), // negro justo
      px(127, 128, 128, 255), // luminancia 127.7: negro
      px(128, 128, 128, 255), // 128: blanco
      px(255, 0, 0, 255), // rojo: 76.2, negro
      px(0, 255, 0, 255), // verde: 149.7, blanco
    ].flat();
    const m = convertirAMapaDeBits({ width: 8, height: 1, data: fila });
    expect(m).toEqual({ ancho: 8, alto: 1, bits: new Uint8Array([0b10011010]) });
  });

  it('lo que falta cuenta como blanco sin alfa, y el ancho debe ser múltiplo de 8', () => {
    const m = convertirAMapaDeBits({ width: 8, height: 2, data: [0, 0, 0, 255] });
    expect([...m.bits]).toEqual([0x80, 0]);
    expect(() => convertirAMapaDeBits({ width: 12, height: 1, data: [] })).toThrow('El ancho debe ser múltiplo de 8: 12');
  });
});
