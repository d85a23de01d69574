// Cómo se escribe cada celda: en los archivos con punto decimal y sin
// separadores; en pantalla y en el PDF con el formato de la tienda.
import { esEnteroSeguro, formatearCantidad, formatearPesos, textoPorcentaje } from '../../../nucleo';
import type { CeldaReporte, TipoColumna } from '../catalogo/tabla';

function exigirEntero(valor: number): number {
  if (!esEnteroSeguro(valor)) throw new Error(`No entero: ${String(valor)}`);
  return valor;
}

/** El número como va en un archivo: -1234.50, 1.5, 16. */
export function valorArchivo(valor: number, tipo: TipoColumna): string {
  const v = exigirEntero(valor);
  switch (tipo) {
    case 'pesos': {
      const abs = Math.abs(v);
      return `${v < 0 ? '-' : ''}${Math.floor(abs / 100)}.${String(abs % 100).padStart(2, '0')}`;
    }
    case 'cantidad':
      return formatearCantidad(v);
    case 'porcentaje':
      return textoPorcentaje(v);
    default:
      return String(v);
  }
}

export function textoCelda(valor: CeldaReporte, tipo: TipoColumna): string {
  if (valor === null) return '—';
  if (typeof valor === 'string') return valor;
  switch (tipo) {
    case 'pesos':
      return formatearPesos(exigirEntero(valor));
    case 'cantidad':
      return formatearCantidad(exigirEntero(valor));
    case 'porcentaje':
      return `${valorArchivo(valor, tipo)}%`;
    default:
      return String(exigirEntero(valor));
  }
}

// Los espacios finos (los pone Intl en las horas) valen un espacio común.
// Lo que la fuente estándar del PDF sabe dibujar: Latin-1 y los signos que
// agrega la codificación de Windows. Lo demás saldría como basura.
const EXTRAS_WINDOWS = '€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ';

function sePuedeDibujar(c: string): boolean {
  const cp = c.codePointAt(0) ?? 0;
  return (cp >= 0x20 && cp <= 0x7e) || (cp >= 0xa0 && cp <= 0xff) || cp === 0x0a || EXTRAS_WINDOWS.includes(c);
}

/** El texto con "→" como "›" y el signo menos como "-", sin lo que la fuente no trae. */
export function textoParaPdf(texto: string): string {
  let r = '';
  for (const c of texto.replace(/→/g, '›').replace(/\u2212/g, '-').replace(/[\t\u2000-\u200a\u202f\u205f]/g, ' ')) {
    if (sePuedeDibujar(c)) r += c;
  }
  return r;
}
