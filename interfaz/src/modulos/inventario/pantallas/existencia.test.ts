import { describe, expect, it } from 'vitest';
import { valorExistencia } from './existencia';

describe('valorExistencia', () => {
  // El camino sin BigInt debe dar lo mismo que la cuenta exacta con BigInt.
  const exacto = (e: number, c: number) => (e <= 0 ? 0 : Number((BigInt(e) * BigInt(c) + 999n) / 1000n));
  it.each([
    [1000, 1250],
    [1, 1],
    [999, 1],
    [1001, 999],
    [2500, 3333],
    [Number.MAX_SAFE_INTEGER, 1],
    [9_000_000_000_000, 1001],
    [123_456_789_012, 987_654],
    [0, 500],
    [-5000, 500],
  ])('%i milésimas a %i centavos', (e, c) => {
    expect(valorExistencia(e, c)).toBe(exacto(e, c));
  });
  it('sin importe no vale nada', () => {
    expect(valorExistencia(5000, null)).toBe(0);
  });
});
