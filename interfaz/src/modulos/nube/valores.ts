// Las clases de valor de los documentos que viajan a la nube. Los largos y el
// recorte de los textos se miden como los mide SQLite (puntos de código y solo
// espacios en los extremos), así un documento armado con filas que pasaron los
// CHECK de la base también pasa aquí, y uno que pasa aquí cabe en la base.
import { z } from 'zod';

export const PATRON_ID_PROPIO = /^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const PATRON_REFERENCIA =
  /^(?:[0-9a-f]{8}-[0-9a-f]{4}-[1-8][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}|0{8}-0{4}-0{4}-0{4}-0{12}|f{8}-f{4}-f{4}-f{4}-f{12})$/i;

/** Largo en caracteres, como `length()` de SQLite. */
export function largoTexto(texto: string): number {
  let n = 0;
  for (const _ of texto) n++;
  return n;
}

/** Quita solo los espacios de los extremos, como `trim()` de SQLite. */
export function recortarEspacios(texto: string): string {
  let inicio = 0;
  let fin = texto.length;
  while (inicio < fin && texto.charCodeAt(inicio) === 32) inicio++;
  while (fin > inicio && texto.charCodeAt(fin - 1) === 32) fin--;
  return texto.slice(inicio, fin);
}

export function esBlanco(texto: string | null | undefined): boolean {
  return texto == null || recortarEspacios(texto) === '';
}

/** Id hecho en el equipo: UUID con dígito de versión 7. */
export const idPropio = z.string().regex(PATRON_ID_PROPIO);

/** Id de otro registro: UUID de versión 1 a 8 y variante estándar, o el nulo o el de puras f. */
export const referencia = z.string().regex(PATRON_REFERENCIA);

/** Fecha y hora con segundos, fracción libre y Z o desfase ±hh:mm. */
export const instante = z.iso.datetime({ offset: true });

/** Día AAAA-MM-DD que existe en el calendario. */
export const fecha = z.iso.date();

export const entero = z.number().int();
export const version = entero.min(1);
export const enteroNoCero = entero.refine((v) => v !== 0, { message: 'No puede ser cero' });
export const bandera = z.boolean();

export function enteroDesde(minimo: number) {
  return entero.min(minimo);
}

export function enteroEntre(minimo: number, maximo: number) {
  return entero.min(minimo).max(maximo);
}

/** Texto de a lo más `maximo` caracteres, con el mensaje de largo de la biblioteca. */
export function textoHasta(maximo: number) {
  return z.string().check((ctx) => {
    if (largoTexto(ctx.value) > maximo) {
      ctx.issues.push({ code: 'too_big', origin: 'string', maximum: maximo, inclusive: true, input: ctx.value });
    }
  });
}

/** Texto de a lo más `maximo` caracteres que no puede quedar en blanco. */
export function textoConContenido(maximo: number, mensajeBlanco: string) {
  return textoHasta(maximo).check((ctx) => {
    if (esBlanco(ctx.value)) ctx.issues.push({ code: 'custom', message: mensajeBlanco, input: ctx.value });
  });
}

/** Nombre: de 1 a `maximo` caracteres ya recortado; el valor se queda como vino. */
export function nombre(maximo: number) {
  return z.string().check((ctx) => {
    const largo = largoTexto(recortarEspacios(ctx.value));
    if (largo < 1 || largo > maximo) {
      ctx.issues.push({ code: 'custom', message: `Debe tener de 1 a ${maximo} caracteres`, input: ctx.value });
    }
  });
}

export const TEXTO_LARGO = 2000;
export const textoLibre = textoHasta(TEXTO_LARGO);
