// Texto para buscar y para los avatares de personas.

/** Para comparar en búsquedas: sin diacríticos (acentos, tilde de la ñ, diéresis), en minúsculas y recortado. */
export function normalizarBusqueda(texto: string): string {
  return texto.normalize('NFD').replace(/\p{Diacritic}/gu, '').toLowerCase().trim();
}

// Se comparan tal como están escritas: "De" con mayúscula sí cuenta.
const PALABRAS_MENORES: ReadonlySet<string> = new Set(['de', 'del', 'el', 'la', 'las', 'los', 'y', 'con']);

// Lo que va entre comillas es un apodo ("Don Pepe"), no parte del nombre.
const ENTRE_COMILLAS = /["“”«»„][^"“”«»„]*["“”«»„]/gu;

/** La primera letra o cifra de la palabra; las comillas y la puntuación no cuentan. */
function primeraLetra(palabra: string): string {
  return /[\p{L}\p{N}]/u.exec(palabra)?.[0] ?? '';
}

/** "María de la Luz" da ML, "Ana" da A, `José "Don Pepe" Ramírez` da JR. */
export function iniciales(nombre: string): string {
  const palabras = nombre
    .replace(ENTRE_COMILLAS, ' ')
    .split(/\s+/)
    .filter((p) => primeraLetra(p) !== '');
  const primera = palabras[0];
  if (primera === undefined) return '';
  const segunda = palabras.slice(1).find((p) => !PALABRAS_MENORES.has(p));
  return (primeraLetra(primera) + (segunda === undefined ? '' : primeraLetra(segunda))).toLocaleUpperCase('es-MX');
}

const colacionNombres = new Intl.Collator('es-MX', { sensitivity: 'base', numeric: true });

/** Orden de nombres en español: "Lácteos y huevo" antes que "Limpieza del hogar"; sin distinguir mayúsculas. */
export function compararNombres(a: string, b: string): number {
  return colacionNombres.compare(a, b);
}

/** Copia de la lista en orden de nombre en español; los empates conservan el orden en que llegaron. */
export function ordenarPorNombre<T>(lista: readonly T[], nombre: (x: T) => string): T[] {
  return [...lista].sort((a, b) => compararNombres(nombre(a), nombre(b)));
}

const COLOR_DUENO = '#1f6fef';
const COLORES_AVATAR = ['#d6336c', '#7048e8', '#0c8599', '#e8590c', '#2f9e44', '#c2255c'] as const;

/** Color fijo por nombre, para que cada persona se reconozca igual en todas las pantallas. */
export function colorAvatar(nombre: string, esDueno: boolean): string {
  if (esDueno) return COLOR_DUENO;
  let h = 0;
  for (const caracter of nombre) h = (h * 31 + (caracter.codePointAt(0) ?? 0)) % 9973;
  return COLORES_AVATAR[h % COLORES_AVATAR.length] ?? COLORES_AVATAR[0];
}

/** Caracteres como los cuenta la base (`length` de SQLite), no unidades UTF-16. */
export function largoTexto(texto: string): number {
  let n = 0;
  for (const _ of texto) n++;
  return n;
}

/** "C-" y el folio a 7 dígitos: el número de una cotización. */
export function numeroCotizacion(folio: number): string {
  return `C-${formatearFolio(folio)}`;
}

/** 123 da 0000123; un folio de más de 7 dígitos sale completo. */
export function formatearFolio(folio: number): string {
  if (typeof folio !== 'number' || !Number.isSafeInteger(folio) || folio < 0) {
    throw new Error(`Folio no válido: ${String(folio)}`);
  }
  return String(folio).padStart(7, '0');
}
