export interface EscalaEje {
  paso: number;
  tope: number;
  marcas: number[];
}

// Quita el ruido de coma flotante de productos como 3 × 0.1.
function limpio(n: number): number {
  return Number(n.toPrecision(12));
}

/** Escala "redonda" de un eje: paso de 1, 2, 2.5, 5 o 10 veces una potencia de diez, en unas cuatro marcas. */
export function escalaEje(maximo: number): EscalaEje {
  if (!Number.isFinite(maximo) || maximo <= 0) return { paso: 1, tope: 1, marcas: [0] };
  const t = maximo / 4;
  const n = 10 ** Math.floor(Math.log10(t));
  const paso = limpio([1, 2, 2.5, 5, 10].map((f) => limpio(f * n)).find((p) => p >= t) ?? 10 * n);
  const k = Math.max(1, Math.ceil(limpio(maximo / paso)));
  const marcas = Array.from({ length: k + 1 }, (_, i) => limpio(i * paso));
  return { paso, tope: limpio(k * paso), marcas };
}
