// Lectura de un ZIP en memoria por su directorio central (así dan igual los
// descriptores de datos al final de cada archivo). Se infla por tramos y se
// cuenta lo que sale: una parte que pasa de su tope, o el libro que pasa del
// total, se corta ahí, sin esperar a inflarla entera (las "bombas" de ZIP
// declaran tamaños falsos).
import { Inflate } from 'fflate';

export class ErrorZip extends Error {
  override readonly name = 'ErrorZip';
}

export interface EntradaZip {
  nombre: string;
  metodo: number;
  banderas: number;
  tamanoComprimido: number;
  desplazamientoLocal: number;
}

export interface TopesZip {
  /** Bytes inflados que puede dar una sola parte. */
  porParte: number;
  /** Bytes inflados entre todas las partes que se lean. */
  total: number;
}

const FIRMA_FIN = 0x06054b50;
const FIRMA_CENTRAL = 0x02014b50;
const FIRMA_LOCAL = 0x04034b50;
// De a poco: un tramo comprimido de 16 KiB no infla más de unos 16 MiB.
const TRAMO = 16 * 1024;

function u16(b: Uint8Array, i: number): number {
  if (i + 2 > b.length) throw new ErrorZip('ZIP cortado');
  return b[i]! | (b[i + 1]! << 8);
}

function u32(b: Uint8Array, i: number): number {
  if (i + 4 > b.length) throw new ErrorZip('ZIP cortado');
  return (b[i]! | (b[i + 1]! << 8) | (b[i + 2]! << 16) | (b[i + 3]! << 24)) >>> 0;
}

const nombres = new TextDecoder('utf-8');

export class LectorZip {
  private readonly entradas = new Map<string, EntradaZip>();
  private inflados = 0;

  constructor(
    private readonly bytes: Uint8Array,
    private readonly topes: TopesZip,
  ) {
    const b = bytes;
    // El fin del directorio central está en los últimos 22 + 65535 bytes.
    let fin = -1;
    for (let i = b.length - 22; i >= Math.max(0, b.length - 22 - 65535); i--) {
      if (u32(b, i) === FIRMA_FIN) {
        fin = i;
        break;
      }
    }
    if (fin < 0) throw new ErrorZip('No es un ZIP');
    const cuantas = u16(b, fin + 10);
    const inicio = u32(b, fin + 16);
    if (cuantas === 0xffff || inicio === 0xffffffff) throw new ErrorZip('ZIP64 no se admite');
    let p = inicio;
    for (let k = 0; k < cuantas; k++) {
      if (u32(b, p) !== FIRMA_CENTRAL) throw new ErrorZip('Directorio central dañado');
      const banderas = u16(b, p + 8);
      const metodo = u16(b, p + 10);
      const tamanoComprimido = u32(b, p + 20);
      const largoNombre = u16(b, p + 28);
      const largoExtra = u16(b, p + 30);
      const largoComentario = u16(b, p + 32);
      const desplazamientoLocal = u32(b, p + 42);
      if (p + 46 + largoNombre > b.length) throw new ErrorZip('ZIP cortado');
      const nombre = nombres.decode(b.subarray(p + 46, p + 46 + largoNombre));
      if (tamanoComprimido === 0xffffffff || desplazamientoLocal === 0xffffffff) throw new ErrorZip('ZIP64 no se admite');
      // Los nombres de las partes no distinguen mayúsculas.
      this.entradas.set(nombre.toLowerCase(), { nombre, metodo, banderas, tamanoComprimido, desplazamientoLocal });
      p += 46 + largoNombre + largoExtra + largoComentario;
    }
  }

  tiene(nombre: string): boolean {
    return this.entradas.has(nombre.toLowerCase());
  }

  /** Los bytes de una parte, o null si no está. */
  leer(nombre: string): Uint8Array | null {
    const e = this.entradas.get(nombre.toLowerCase());
    if (!e) return null;
    const b = this.bytes;
    if (e.banderas & 1) throw new ErrorZip('Parte cifrada');
    const p = e.desplazamientoLocal;
    if (u32(b, p) !== FIRMA_LOCAL) throw new ErrorZip('Encabezado local dañado');
    const datos = p + 30 + u16(b, p + 26) + u16(b, p + 28);
    if (datos + e.tamanoComprimido > b.length) throw new ErrorZip('ZIP cortado');
    const comprimido = b.subarray(datos, datos + e.tamanoComprimido);
    if (e.metodo === 0) {
      this.contar(comprimido.length, comprimido.length);
      return comprimido;
    }
    if (e.metodo !== 8) throw new ErrorZip(`Compresión no admitida: ${e.metodo}`);
    const partes: Uint8Array[] = [];
    let salida = 0;
    let terminado = false;
    const inflador = new Inflate((trozo, final) => {
      salida += trozo.length;
      this.contar(salida, trozo.length);
      partes.push(trozo);
      if (final) terminado = true;
    });
    try {
      for (let i = 0; i < comprimido.length; i += TRAMO) {
        const fin = Math.min(comprimido.length, i + TRAMO);
        inflador.push(comprimido.subarray(i, fin), fin === comprimido.length);
      }
      if (comprimido.length === 0) inflador.push(new Uint8Array(0), true);
    } catch (e) {
      if (e instanceof ErrorZip) throw e;
      throw new ErrorZip(`No se pudo inflar ${e instanceof Error ? e.message : String(e)}`);
    }
    if (!terminado) throw new ErrorZip('Parte cortada');
    if (partes.length === 1) return partes[0]!;
    const junto = new Uint8Array(salida);
    let k = 0;
    for (const t of partes) {
      junto.set(t, k);
      k += t.length;
    }
    return junto;
  }

  private contar(deLaParte: number, nuevos: number): void {
    this.inflados += nuevos;
    if (deLaParte > this.topes.porParte) throw new ErrorZip('Una parte del libro crece demasiado al abrirse');
    if (this.inflados > this.topes.total) throw new ErrorZip('El libro crece demasiado al abrirse');
  }
}
