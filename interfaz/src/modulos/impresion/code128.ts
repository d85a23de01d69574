// Código de barras Code 128, solo el juego B (ASCII imprimible), para el folio del ticket.

const PATRONES = [
  '212222', '222122', '222221', '121223', '121322', '131222', '122213', '122312', '132212', '221213',
  '221312', '231212', '112232', '122132', '122231', '113222', '123122', '123221', '223211', '221132',
  '221231', '213212', '223112', '312131', '311222', '321122', '321221', '312212', '322112', '322211',
  '212123', '212321', '232121', '111323', '131123', '131321', '112313', '132113', '132311', '211313',
  '231113', '231311', '112133', '112331', '132131', '113123', '113321', '133121', '313121', '211331',
  '231131', '213113', '213311', '213131', '311123', '311321', '331121', '312113', '312311', '332111',
  '314111', '221411', '431111', '111224', '111422', '121124', '121421', '141122', '141221', '112214',
  '112412', '122114', '122411', '142112', '142211', '241211', '221114', '413111', '241112', '134111',
  '111242', '121142', '121241', '114212', '124112', '124211', '411212', '421112', '421211', '212141',
  '214121', '412121', '111143', '111341', '131141', '114113', '114311', '411113', '411311', '113141',
  '114131', '311141', '411131', '211412', '211214', '211232',
] as const;

const PARADA = [2, 3, 3, 1, 1, 1, 2] as const;
const INICIO_B = 104;

/** Anchos de cada símbolo (barra, espacio, …), 11 módulos cada uno; se exporta para las pruebas. */
export const patronesCode128: readonly (readonly number[])[] = PATRONES.map((p) => [...p].map(Number));

/** Inicio B, cada carácter menos 32, y el dígito de control módulo 103. */
export function valoresCode128(texto: string): number[] {
  const valido = texto.length >= 1 && texto.length <= 40 && [...texto].every((c) => {
    const codigo = c.codePointAt(0) ?? 0;
    return c.length === 1 && codigo >= 32 && codigo <= 126;
  });
  if (!valido) throw new Error(`Datos no válidos para código de barras: ${texto}`);
  const valores = [INICIO_B];
  let suma = INICIO_B;
  for (let i = 0; i < texto.length; i++) {
    const v = texto.charCodeAt(i) - 32;
    valores.push(v);
    suma += v * (i + 1);
  }
  valores.push(suma % 103);
  return valores;
}

/** Anchos en módulos de barras y espacios, de izquierda a derecha; las posiciones pares son barras. */
export function modulosCode128(texto: string): number[] {
  const anchos: number[] = [];
  for (const v of valoresCode128(texto)) anchos.push(...(patronesCode128[v] ?? []));
  anchos.push(...PARADA);
  return anchos;
}
