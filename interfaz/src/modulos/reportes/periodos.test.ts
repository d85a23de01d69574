import { describe, expect, it } from 'vitest';
import { dineroCorto, hoyNegocio, rangoDePeriodo, validarFechas } from './periodos';
import { textoPeriodo } from './catalogo/tabla';

describe('periodos con nombre', () => {
  it.each([
    // [periodo, hoy, desde, hasta]
    ['semana', '2025-03-16', '2025-03-10', '2025-03-16'], // domingo: desde el lunes de seis días antes
    ['semana', '2025-03-10', '2025-03-10', '2025-03-10'], // lunes: ese lunes solo
    ['semana', '2025-01-01', '2024-12-30', '2025-01-01'], // la semana cruza el año
    ['mes-pasado', '2024-03-01', '2024-02-01', '2024-02-29'], // año bisiesto
    ['mes-pasado', '2025-03-01', '2025-02-01', '2025-02-28'],
    ['mes-pasado', '2025-01-15', '2024-12-01', '2024-12-31'],
    ['mes', '2024-03-01', '2024-03-01', '2024-03-01'],
    ['ayer', '2025-03-01', '2025-02-28', '2025-02-28'],
    ['hoy', '2025-03-01', '2025-03-01', '2025-03-01'],
  ] as const)('%s con hoy %s va de %s a %s', (id, hoy, desdeDia, hastaDia) => {
    expect(rangoDePeriodo(id, hoy)).toEqual({ desdeDia, hastaDia });
  });

  it('hoy es el de la zona del negocio aunque la computadora ya esté en otro día', () => {
    // 03:00 UTC del 2 de marzo todavía es la noche del 1 en Ciudad de México.
    expect(hoyNegocio(new Date('2025-03-02T03:00:00.000Z'))).toBe('2025-03-01');
  });

  it('el texto del periodo es un día o un rango', () => {
    expect(textoPeriodo({ desdeDia: '2025-03-05', hastaDia: '2025-03-05' })).toBe('05/03/2025');
    expect(textoPeriodo({ desdeDia: '2025-03-01', hastaDia: '2025-03-31' })).toBe('Del 01/03/2025 al 31/03/2025');
  });
});

describe('validarFechas', () => {
  it.each([
    ['2024-01-01', '2024-12-31', null], // 366 días en año bisiesto
    ['2025-01-01', '2026-01-01', null], // 366 días contando los dos extremos
    ['2025-01-01', '2026-01-02', 'Elige un periodo de un año o menos.'],
    ['2025-03-10', '2025-03-01', 'La primera fecha va antes que la segunda.'],
    ['2025-03-10', '2025-03-10', null],
    ['', '2025-03-01', 'Escribe las dos fechas.'],
    ['2025-3-1', '2025-03-02', 'Escribe las dos fechas.'],
    // Un día que no existe no se toma por otro.
    ['2025-02-30', '2025-03-02', 'Escribe las dos fechas.'],
    ['2025-01-01', '2025-13-01', 'Escribe las dos fechas.'],
  ])('%s a %s', (desdeDia, hastaDia, mensaje) => {
    expect(validarFechas({ desdeDia, hastaDia })).toBe(mensaje);
  });
});

describe('dineroCorto', () => {
  it.each([
    [0, '$0'],
    [99_900, '$999'],
    [123_456, '$1.2 mil'],
    [99_950, '$1 mil'], // redondea a 1,000 pesos
    [150_000, '$1.5 mil'],
    [1_500_000, '$15 mil'],
    [99_999_900, '$1,000 mil'],
    [250_000_000, '$2.5 M'],
    [300_000_000, '$3 M'],
    [-123_456, '-$1.2 mil'],
    [-40, '$0'],
  ])('%i centavos dan %s', (centavos, texto) => {
    expect(dineroCorto(centavos)).toBe(texto);
  });
});
