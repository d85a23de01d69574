// Del archivo a renglones de texto: la primera hoja de un libro XLSX o un
// texto separado por comas, punto y coma o tabuladores.
import { ErrorLibro, ErrorLibroGrande, leerPrimeraHoja, limitesLibro, type CeldaLeida } from '../../../nucleo/xlsx';
import { BYTES_MAXIMOS, ErrorArchivoImportacion, RENGLONES_MAXIMOS } from './campos';

export type Renglones = string[][];

/** Lo que va después del último punto del nombre, en minúsculas. */
export function extensionDe(nombreArchivo: string): string {
  const punto = nombreArchivo.lastIndexOf('.');
  return punto < 0 ? '' : nombreArchivo.slice(punto + 1).toLowerCase();
}

/** El texto de una celda leída del libro. */
export function convertirCelda(celda: CeldaLeida): string {
  if (celda === null) return '';
  switch (celda.tipo) {
    case 'texto':
      return celda.valor.trim();
    case 'booleano':
      return celda.valor ? 'sí' : 'no';
    case 'fecha':
      return celda.dia;
    case 'numero': {
      const n = celda.valor;
      if (Number.isInteger(n)) return Number.isSafeInteger(n) ? String(n) : BigInt(n).toString();
      return n.toFixed(6).replace(/0+$/, '').replace(/\.$/, '');
    }
    case 'error':
      return '';
  }
}

// Windows-1252 de 0x80 a 0x9F; lo demás es Latin-1. A mano porque no todos
// los motores lo decodifican igual (alguno lo toma por ISO-8859-1).
const CP1252 =
  '\u20ac\u0081\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u008d\u017d\u008f' +
  '\u0090\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\u009d\u017e\u0178';

function decodificar1252(bytes: Uint8Array): string {
  const partes: string[] = [];
  const TRAMO = 8192;
  for (let i = 0; i < bytes.length; i += TRAMO) {
    let t = '';
    const fin = Math.min(bytes.length, i + TRAMO);
    for (let k = i; k < fin; k++) {
      const b = bytes[k]!;
      t += b >= 0x80 && b <= 0x9f ? CP1252[b - 0x80]! : String.fromCharCode(b);
    }
    partes.push(t);
  }
  return partes.join('');
}

/** UTF-8 estricto; si no lo es, Windows-1252. Con marca de UTF-16, UTF-16. */
export function decodificarTexto(bytes: Uint8Array): string {
  // Lo que la hoja de cálculo guarda como "texto Unicode" es UTF-16 con su
  // marca al principio: leído como 1252 saldría basura sin encabezado.
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder('utf-16le', { ignoreBOM: true }).decode(bytes);
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder('utf-16be', { ignoreBOM: true }).decode(bytes);
  try {
    return new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    return decodificar1252(bytes);
  }
}

/** El separador que parte en más pedazos los primeros 5,000 caracteres; en empate, la coma. */
export function detectarSeparador(texto: string): string {
  const muestra = texto.slice(0, 5000);
  let mejor = ',';
  let piezas = -1;
  for (const candidato of [',', ';', '\t']) {
    const n = muestra.split(candidato).length;
    if (n > piezas) {
      mejor = candidato;
      piezas = n;
    }
  }
  return mejor;
}

/** Renglones y campos de un texto separado, con comillas dobles como en las hojas de cálculo. */
export function leerTextoDelimitado(texto: string, separador = detectarSeparador(texto)): Renglones {
  const filas: Renglones = [];
  let fila: string[] = [];
  let campo = '';
  const n = texto.length;
  let i = texto.charCodeAt(0) === 0xfeff ? 1 : 0;
  // Fuera de comillas se copian tramos enteros hasta el siguiente signo que cuenta.
  let tramo = i;
  const terminarCampo = () => {
    fila.push(campo.trim());
    campo = '';
  };
  while (i < n) {
    const c = texto[i]!;
    if (c !== separador && c !== '\n' && c !== '\r' && c !== '"') {
      i++;
      continue;
    }
    campo += texto.slice(tramo, i);
    if (c === '"') {
      if (campo.trim() !== '') {
        campo += c;
        i++;
      } else {
        // Entre comillas: hasta la que cierra; una doble es una comilla.
        campo = '';
        i++;
        for (;;) {
          const cierre = texto.indexOf('"', i);
          if (cierre < 0) {
            campo += texto.slice(i);
            i = n;
            break;
          }
          campo += texto.slice(i, cierre);
          if (texto[cierre + 1] === '"') {
            campo += '"';
            i = cierre + 2;
          } else {
            i = cierre + 1;
            break;
          }
        }
      }
    } else {
      if (c === separador) terminarCampo();
      else if (c === '\n') {
        terminarCampo();
        filas.push(fila);
        fila = [];
      }
      i++;
    }
    tramo = i;
  }
  campo += texto.slice(tramo, n);
  if (campo !== '' || fila.length > 0) {
    terminarCampo();
    filas.push(fila);
  }
  return filas;
}

function leerLibro(bytes: Uint8Array): Renglones {
  try {
    return leerPrimeraHoja(bytes, { ...limitesLibro, renglones: RENGLONES_MAXIMOS }).filas.map((f) => f.map(convertirCelda));
  } catch (e) {
    if (e instanceof ErrorLibroGrande) throw new ErrorArchivoImportacion('muy_grande');
    if (!(e instanceof ErrorLibro)) throw e;
    console.error('No se pudo leer el Excel', e);
    throw new ErrorArchivoImportacion('ilegible');
  }
}

/** Los renglones del archivo como textos, o ErrorArchivoImportacion. */
export function leerArchivoProductos(nombreArchivo: string, bytes: Uint8Array): Renglones {
  if (bytes.length > BYTES_MAXIMOS) throw new ErrorArchivoImportacion('muy_grande');
  const extension = extensionDe(nombreArchivo);
  if (extension === 'xls') throw new ErrorArchivoImportacion('excel_viejo');
  if (extension !== 'xlsx' && extension !== 'csv' && extension !== 'txt') throw new ErrorArchivoImportacion('no_es_hoja');
  const filas = extension === 'xlsx' ? leerLibro(bytes) : leerTextoDelimitado(decodificarTexto(bytes));
  if (filas.length > RENGLONES_MAXIMOS) throw new ErrorArchivoImportacion('muy_grande');
  if (!filas.some((f) => f.some((c) => c !== ''))) throw new ErrorArchivoImportacion('vacio');
  return filas;
}
