// Cifras, búsqueda y filtro de la lista de cotizaciones.
import { describe, expect, it } from 'vitest';
import { cifrasCotizaciones, filtrarCotizaciones } from './lista';
import type { CotizacionListada, EstadoCotizacion } from './tipos';

let folio = 0;
const cot = (estado: EstadoCotizacion, totalCentavos = 1000, cliente: string | null = null): CotizacionListada => ({
  id: `c${String(++folio)}`,
  folio,
  cliente,
  clienteId: null,
  nombreCliente: cliente,
  vigenteHasta: '2025-03-10',
  nota: null,
  totalCentavos,
  estado,
  motivoAnulacion: null,
  creadoEn: '2025-03-03T15:00:00.000Z',
  usuario: 'Rosa',
  renglones: 1,
});

describe('cifras de las cotizaciones', () => {
  it('3 vendidas y 1 vencida se convierten 75 %; las vigentes y anuladas no cuentan', () => {
    const c = cifrasCotizaciones([
      cot('vendida', 1000),
      cot('vendida', 2000),
      cot('vendida', 3000),
      cot('vencida', 50000),
      cot('vigente', 12345),
      cot('anulada', 99999),
    ]);
    expect(c.seConvierten).toEqual({ valor: '75%', nota: '3 de 4; las demás vencieron' });
    expect(c.convertidas).toEqual({ valor: '$60.00', nota: '3 cotizaciones', verde: true });
    expect(c.porCerrar).toEqual({ valor: '$123.45', nota: '1 cotización vigente' });
  });

  it.each([
    [[cot('vigente'), cot('vigente')], '—', 'Todavía no termina ninguna'],
    [[cot('vendida'), cot('vencida'), cot('vencida')], '33%', '1 de 3; las demás vencieron'],
    [[cot('vendida'), cot('vendida'), cot('vencida')], '67%', '2 de 3; las demás vencieron'],
  ])('redondeo y sin terminadas (%#)', (lista, valor, nota) => {
    expect(cifrasCotizaciones(lista).seConvierten).toEqual({ valor, nota });
  });

  it('sin vendidas lo convertido no va en verde y las vigentes van en plural', () => {
    const c = cifrasCotizaciones([cot('vigente', 100), cot('vigente', 200)]);
    expect(c.convertidas).toEqual({ valor: '$0.00', nota: '0 cotizaciones', verde: false });
    expect(c.porCerrar.nota).toBe('2 cotizaciones vigentes');
  });
});

describe('búsqueda y filtro', () => {
  folio = 41;
  const lista = [cot('vigente', 1, 'José Pérez'), cot('vendida', 1, null), cot('vencida', 1, 'Tienda Sol')];
  it.each([
    ['', 'todas', [42, 43, 44]],
    ['c-0000042', 'todas', [42]],
    ['C-000004', 'todas', [42, 43, 44]],
    ['43', 'todas', [43]],
    ['JOSÉ', 'todas', [42]],
    ['público', 'todas', [43]],
    ['', 'vencida', [44]],
    ['sol', 'vigente', []],
  ] as const)('"%s" en %s', (texto, filtro, folios) => {
    expect(filtrarCotizaciones(lista, texto, filtro).map((c) => c.folio)).toEqual(folios);
  });
});
