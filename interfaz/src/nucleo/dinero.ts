// Importes en centavos enteros y tasas en puntos base (10000 = 100 %). El
// texto se lee dígito por dígito: nunca se pasa por un número con decimales.

/** Entero de valor absoluto hasta 2^53 − 1: lo único que entra a una regla. */
export function esEnteroSeguro(valor: unknown): valor is number {
  return typeof valor === 'number' && Number.isSafeInteger(valor);
}

/** Dígitos de un entero no negativo con "," antes de cada grupo de tres. */
export function separarMiles(valor: number): string {
  const digitos = String(valor);
  let texto = '';
  for (let i = 0; i < digitos.length; i++) {
    if (i > 0 && (digitos.length - i) % 3 === 0) texto += ',';
    texto += digitos[i];
  }
  return texto;
}

function dosDigitos(valor: number): string {
  return String(valor).padStart(2, '0');
}

/** -$1,234.56 para −123456. */
export function formatearPesos(centavos: number): string {
  if (!esEnteroSeguro(centavos)) throw new Error(`Importe no entero: ${String(centavos)}`);
  const absoluto = Math.abs(centavos);
  const signo = centavos < 0 ? '-' : '';
  return `${signo}$${separarMiles(Math.floor(absoluto / 100))}.${dosDigitos(absoluto % 100)}`;
}

/** Lo que se pone en un campo de importe: 12.50, sin "$" ni comas. */
export function textoPesosEdicion(centavos: number): string {
  if (!esEnteroSeguro(centavos)) throw new Error(`Importe no entero: ${String(centavos)}`);
  const absoluto = Math.abs(centavos);
  const signo = centavos < 0 ? '-' : '';
  return `${signo}${Math.floor(absoluto / 100)}.${dosDigitos(absoluto % 100)}`;
}

/** Porcentaje sin el signo: 1600 da 16, 1250 da 12.5, 1205 da 12.05. */
export function textoPorcentaje(puntosBase: number): string {
  if (!esEnteroSeguro(puntosBase)) throw new Error(`Porcentaje no entero: ${String(puntosBase)}`);
  const absoluto = Math.abs(puntosBase);
  const signo = puntosBase < 0 ? '-' : '';
  const entero = Math.floor(absoluto / 100);
  const fraccion = absoluto % 100;
  if (fraccion === 0) return `${signo}${entero}`;
  const decimales = fraccion % 10 === 0 ? String(fraccion / 10) : dosDigitos(fraccion);
  return `${signo}${entero}.${decimales}`;
}

const LIMPIAR = /[\s$,%]/g;
const DECIMAL = /^([0-9]*)(?:\.([0-9]*))?$/;
const MAXIMO_SEGURO = BigInt(Number.MAX_SAFE_INTEGER);

/**
 * Texto escrito por el usuario a entero en unidades de 10^−decimales, o null.
 * Quita espacios, "$", "," y "%"; no acepta signo; más decimales de los
 * permitidos no se redondean: se rechazan.
 */
export function interpretarDecimal(texto: string, decimales: number): number | null {
  if (typeof texto !== 'string') return null;
  const partes = DECIMAL.exec(texto.replace(LIMPIAR, ''));
  if (!partes) return null;
  const entero = partes[1] ?? '';
  const fraccion = partes[2] ?? '';
  if (entero === '' && fraccion === '') return null;
  if (fraccion.length > decimales) return null;
  const valor = BigInt(entero + fraccion.padEnd(decimales, '0'));
  return valor > MAXIMO_SEGURO ? null : Number(valor);
}

export function interpretarPesos(texto: string): number | null {
  return interpretarDecimal(texto, 2);
}

/** Puntos base: 16 da 1600, 12.5 da 1250. */
export function interpretarPorcentaje(texto: string): number | null {
  return interpretarDecimal(texto, 2);
}
