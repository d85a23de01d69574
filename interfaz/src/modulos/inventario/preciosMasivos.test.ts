import { describe, expect, it } from 'vitest';
import { ErrorDominio } from '../../nucleo';
import { leerCambio, precioConCambio, textoResultadoCambio, type CambioPrecio } from './preciosMasivos';

const pct = (puntosBase: number): CambioPrecio => ({ clase: 'porcentaje', puntosBase });
const pesos = (centavos: number): CambioPrecio => ({ clase: 'monto', centavos });

describe('precioConCambio', () => {
  it.each<[string, number, CambioPrecio, number, number | null]>([
    ['sube 10 % a 50 centavos', 1850, pct(1000), 50, 2050],
    ['baja 10 % a 50 centavos', 1850, pct(-1000), 50, 1700],
    ['baja 1 % a peso completo: el redondeo no la deja arriba del anterior', 1850, pct(-100), 100, 1850],
    ['baja $5 a peso completo', 1850, pesos(-500), 100, 1400],
    ['sube 10 % sin redondear', 1850, pct(1000), 1, 2035],
    ['un múltiplo exacto del paso se queda', 2000, pct(0), 50, 2000],
    ['sube 100 %', 1850, pct(10000), 50, 3700],
    ['sube $0.01 a 50 centavos', 1850, pesos(1), 50, 1900],
    ['bajar 30 centavos en $1 lo deja en nada: no cambia', 30, pesos(-100), 50, null],
    ['bajar 100 % lo deja en cero: no cambia', 1850, pct(-10000), 50, null],
    ['de precio 0 no se sube por porcentaje', 0, pct(1000), 50, null],
  ])('%s', (_caso, precio, cambio, paso, esperado) => {
    expect(precioConCambio(precio, cambio, paso)).toBe(esperado);
  });

  it('un cálculo que sale de los enteros seguros es precio_invalido, no un precio redondeado de más', () => {
    let error: unknown = null;
    try {
      precioConCambio(Number.MAX_SAFE_INTEGER, pct(1000), 50);
    } catch (e) {
      error = e;
    }
    expect(error).toBeInstanceOf(ErrorDominio);
    expect(error).toMatchObject({ codigo: 'precio_invalido', message: `Precio inválido: ${String(Number.MAX_SAFE_INTEGER * 11000)}` });
  });
});

describe('leerCambio', () => {
  it.each<[string, number | null, CambioPrecio['clase'], boolean, ReturnType<typeof leerCambio>]>([
    ['nada escrito', null, 'porcentaje', false, { estado: 'vacio' }],
    ['cero', 0, 'monto', true, { estado: 'vacio' }],
    ['100 % vale', 10000, 'porcentaje', false, { estado: 'listo', cambio: pct(10000) }],
    ['100.01 % pasa del límite', 10001, 'porcentaje', false, { estado: 'excede' }],
    ['en pesos no hay límite de 100', 20000, 'monto', false, { estado: 'listo', cambio: pesos(20000) }],
    ['bajar lleva el signo', 1000, 'porcentaje', true, { estado: 'listo', cambio: pct(-1000) }],
  ])('%s', (_caso, valor, clase, bajar, esperado) => {
    expect(leerCambio(valor, clase, bajar)).toEqual(esperado);
  });
});

describe('textoResultadoCambio', () => {
  it.each([
    [{ cambiados: 1, omitidos: 0 }, 'Listo. Cambió 1 precio.'],
    [{ cambiados: 3, omitidos: 1 }, 'Listo. Cambiaron 3 precios. Uno se quedó igual porque alguien lo modificó mientras tanto.'],
    [{ cambiados: 0, omitidos: 2 }, 'Listo. Cambiaron 0 precios. 2 se quedaron igual porque alguien los modificó mientras tanto.'],
  ])('%o', (r, texto) => {
    expect(textoResultadoCambio(r)).toBe(texto);
  });
});
