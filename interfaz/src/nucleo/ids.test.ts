import { describe, expect, it } from 'vitest';
import { crearGeneradorId, generarId, type FuenteAzar } from './ids';

const UUID_V7 = /^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

function milisegundosDe(id: string): number {
  return parseInt(id.replace(/-/g, '').slice(0, 12), 16);
}

/** Los 42 bits del contador: rand_a y los 30 bits altos de rand_b. */
function contadorDe(id: string): bigint {
  const hex = id.replace(/-/g, '');
  const randA = BigInt(`0x${hex.slice(13, 16)}`);
  const randB30 = BigInt(`0x${hex.slice(16, 24)}`) & 0x3fffffffn;
  return (randA << 30n) | randB30;
}

const azarFijo =
  (valor: number): FuenteAzar =>
  (destino) => {
    destino.fill(valor);
  };

describe('generarId', () => {
  it('10 000 ids seguidos son UUID v7 en minúsculas y cada uno va después del anterior', () => {
    const ids = Array.from({ length: 10_000 }, () => generarId());
    let anterior = '';
    for (const id of ids) {
      expect(id).toMatch(UUID_V7);
      expect(id > anterior).toBe(true);
      anterior = id;
    }
    expect(new Set(ids).size).toBe(ids.length);
  });

  it('lleva los milisegundos Unix en los primeros 48 bits', () => {
    const antes = Date.now();
    const id = generarId();
    const despues = Date.now();
    expect(milisegundosDe(id)).toBeGreaterThanOrEqual(antes);
    expect(milisegundosDe(id)).toBeLessThanOrEqual(despues);
  });

  it('dentro del mismo milisegundo el contador sube de uno en uno', () => {
    const generar = crearGeneradorId(() => 1_700_000_000_000);
    const a = generar();
    const b = generar();
    const c = generar();
    expect([a, b, c].map(milisegundosDe)).toEqual([1_700_000_000_000, 1_700_000_000_000, 1_700_000_000_000]);
    expect(contadorDe(b) - contadorDe(a)).toBe(1n);
    expect(contadorDe(c) - contadorDe(b)).toBe(1n);
    expect(a < b && b < c).toBe(true);
  });

  it('si el reloj se atrasa sigue subiendo sobre el último instante', () => {
    const horas = [5_000, 5_000, 4_000, 3_000, 5_001];
    const generar = crearGeneradorId(() => horas.shift() ?? 5_001);
    const ids = Array.from({ length: 5 }, generar);
    expect([...ids].sort()).toEqual(ids);
    expect(new Set(ids).size).toBe(5);
    expect(ids.slice(0, 4).map(milisegundosDe)).toEqual([5_000, 5_000, 5_000, 5_000]);
    expect(milisegundosDe(ids[4] ?? '')).toBe(5_001);
  });

  it('cuando el contador se acaba pasa al milisegundo siguiente sin romper el orden', () => {
    // Azar en todos unos: el contador arranca en su tope.
    const generar = crearGeneradorId(() => 9_000, azarFijo(0xffffffff));
    const ids = Array.from({ length: 4 }, generar);
    for (const id of ids) expect(id).toMatch(UUID_V7);
    expect([...ids].sort()).toEqual(ids);
    expect(new Set(ids).size).toBe(4);
    expect(milisegundosDe(ids[1] ?? '')).toBe(9_001);
  });

  it('con azar en ceros sigue siendo versión 7 y variante 10', () => {
    const id = crearGeneradorId(() => 0, azarFijo(0))();
    expect(id).toBe('00000000-0000-7000-8000-000000000000');
  });
});
