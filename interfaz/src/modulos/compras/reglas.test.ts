import { describe, expect, it } from 'vitest';
import { ErrorDominio } from '../../nucleo';
import { gastosPorCategoria, textoFormaPagoGasto, validarFechaCompra } from './reglas';

const ZONA = 'America/Mexico_City';

function codigo(f: () => unknown): string {
  try {
    f();
    return 'ok';
  } catch (e) {
    return e instanceof ErrorDominio ? e.codigo : String(e);
  }
}

describe('validarFechaCompra', () => {
  // 05:30 UTC del 4 de marzo todavía es el 3 en la Ciudad de México; 06:30 ya es el 4.
  const ANTES = '2025-03-04T05:30:00.000Z';
  const DESPUES = '2025-03-04T06:30:00.000Z';
  it.each([
    [ANTES, '2025-03-03', 'ok'],
    [ANTES, '2025-03-04', 'fecha_invalida'],
    [ANTES, '2025-01-31', 'ok'],
    [ANTES, '2025-01-30', 'fecha_invalida'],
    [DESPUES, '2025-03-04', 'ok'],
    [DESPUES, '2025-02-01', 'ok'],
    [DESPUES, '2025-01-31', 'fecha_invalida'],
    [DESPUES, '2025-02-30', 'fecha_invalida'],
    [DESPUES, '2025-3-01', 'fecha_invalida'],
    [DESPUES, '', 'fecha_invalida'],
  ])('a las %s el día %s da %s', (ahora, fecha, esperado) => {
    expect(codigo(() => validarFechaCompra(fecha, ahora, ZONA))).toBe(esperado);
  });

  it('rechaza lo que no es texto', () => {
    expect(codigo(() => validarFechaCompra(null, DESPUES, ZONA))).toBe('fecha_invalida');
  });
});

describe('textoFormaPagoGasto', () => {
  it.each([
    ['transferencia', false, 'Transferencia'],
    ['efectivo', true, 'Efectivo de la caja'],
    ['efectivo', false, 'Efectivo, fuera de caja'],
  ] as const)('%s (sale de caja: %s)', (formaPago, saleDeCaja, texto) => {
    expect(textoFormaPagoGasto({ formaPago, saleDeCaja })).toBe(texto);
  });
});

describe('gastosPorCategoria', () => {
  it('suma solo los vigentes por nombre, de mayor a menor', () => {
    const g = (categoria: string, montoCentavos: number, anuladoEn: string | null = null) => ({ categoria, montoCentavos, anuladoEn });
    expect(
      gastosPorCategoria([g('Luz', 30000), g('Renta', 200000), g('Luz', 5000), g('Agua', 900000, '2025-03-01T00:00:00.000Z'), g('Otros', 100)]),
    ).toEqual([
      { clave: 'Renta', nombre: 'Renta', valor: 200000 },
      { clave: 'Luz', nombre: 'Luz', valor: 35000 },
      { clave: 'Otros', nombre: 'Otros', valor: 100 },
    ]);
  });
});
