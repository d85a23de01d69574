// Conteo por billetes y monedas: solo cuenta su total, y una cantidad que no
// es un entero de 0 o más se rechaza en vez de redondearse.
import { describe, expect, it } from 'vitest';
import { denominacionesConteo, sumarConteo, type PiezasConteo } from './conteo';
import { ErrorDominio } from '../../nucleo';

function codigo(piezas: PiezasConteo): string | number {
  try {
    return sumarConteo(piezas);
  } catch (e) {
    if (e instanceof ErrorDominio) return e.codigo;
    throw e;
  }
}

describe('sumarConteo', () => {
  it.each<[string, PiezasConteo, string | number]>([
    ['tres de 50 centavos y uno de mil', { 50: 3, 100000: 1 }, 100150],
    ['nada', {}, 0],
    ['una pieza de cada una', Object.fromEntries(denominacionesConteo.map((d) => [d, 1])), 188850],
    ['piezas en cero', { 500: 0 }, 0],
    ['fracción de pieza', { 100: 1.5 }, 'cantidad_invalida'],
    ['negativo', { 100000: 2, 50: -1 }, 'cantidad_invalida'],
    ['texto', { 100: '2' as unknown as number }, 'cantidad_invalida'],
    ['demasiado', { 100000: 2 ** 40 }, 'monto_invalido'],
  ])('%s', (_n, piezas, esperado) => {
    expect(codigo(piezas)).toBe(esperado);
  });
});
