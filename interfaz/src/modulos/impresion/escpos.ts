// Los pocos comandos ESC/POS que se usan: el ticket va como imagen, así acentos, "Ñ",
// negritas y códigos de barras salen igual en cualquier impresora, sea cual sea su página de códigos.
import type { MapaDeBits } from './dibujo';

export type ConectorCajon = 2 | 5;

/** Filas por banda de imagen: el alto de una banda va en dos bytes, pero las impresoras aceptan 255. */
export const FILAS_POR_BANDA = 255;

export class ComandosEscPos {
  private datos = new Uint8Array(1024);
  private largo = 0;

  constructor() {
    this.agregar([27, 64]); // ESC @: todo flujo empieza reiniciando la impresora
  }

  private reservar(n: number): void {
    if (this.largo + n <= this.datos.length) return;
    let tam = this.datos.length * 2;
    while (tam < this.largo + n) tam *= 2;
    const nuevo = new Uint8Array(tam);
    nuevo.set(this.datos.subarray(0, this.largo));
    this.datos = nuevo;
  }

  private agregar(bytes: ArrayLike<number>): this {
    this.reservar(bytes.length);
    this.datos.set(bytes, this.largo);
    this.largo += bytes.length;
    return this;
  }

  /** GS v 0 en bandas de hasta 255 filas, de arriba abajo. */
  imagen(mapa: MapaDeBits): this {
    const porFila = mapa.ancho / 8;
    for (let fila = 0; fila < mapa.alto; fila += FILAS_POR_BANDA) {
      const filas = Math.min(FILAS_POR_BANDA, mapa.alto - fila);
      this.agregar([29, 118, 48, 0, porFila & 0xff, (porFila >> 8) & 0xff, filas & 0xff, (filas >> 8) & 0xff]);
      this.agregar(mapa.bits.subarray(fila * porFila, (fila + filas) * porFila));
    }
    return this;
  }

  /** ESC d n: imprime y avanza n líneas. */
  avanzar(lineas: number): this {
    return this.agregar([27, 100, lineas & 0xff]);
  }

  /** GS V 66 0: lleva el papel al cortador y hace un corte parcial. */
  cortar(): this {
    return this.agregar([29, 86, 66, 0]);
  }

  /** ESC p: pulso de 50 ms encendido y 500 ms apagado al conector 2 (m = 0) o 5 (m = 1). */
  abrirCajon(conector: ConectorCajon): this {
    return this.agregar([27, 112, conector === 5 ? 1 : 0, 25, 250]);
  }

  aBytes(): Uint8Array {
    return this.datos.slice(0, this.largo);
  }
}

export function bytesTicket(mapa: MapaDeBits, conector: ConectorCajon | null): Uint8Array {
  const c = new ComandosEscPos();
  if (conector !== null) c.abrirCajon(conector);
  return c.imagen(mapa).avanzar(4).cortar().aBytes();
}

export function bytesAbrirCajon(conector: ConectorCajon): Uint8Array {
  return new ComandosEscPos().abrirCajon(conector).aBytes();
}
