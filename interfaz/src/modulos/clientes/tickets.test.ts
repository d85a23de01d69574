import { describe, expect, it } from 'vitest';
import type { DocumentoTicket } from '../impresion';
import { armarEstadoCuenta, armarReciboAbono, type ReciboAbono } from './tickets';
import type { MovimientoCuenta } from './tipos';

const negocio = { nombre: 'La Esquina', rfc: null, direccion: 'Centro 1', telefono: null, mensajePie: null };
const ZONA = 'America/Mexico_City';

/** Cada bloque como texto: las celdas de una fila unidas por " | ", el separador como "---". */
function lineas(doc: DocumentoTicket): string[] {
  return doc.map((b) => {
    if (b.tipo === 'separador') return '---';
    if (b.tipo === 'fila') return b.celdas.map((c) => c.fragmentos.map((f) => (f.peso === 700 ? `*${f.texto}*` : f.texto)).join('')).join(' | ');
    return `[${b.tipo}]`;
  });
}

const recibo: ReciboAbono = {
  negocio,
  cliente: 'Ana',
  zonaHoraria: ZONA,
  atendio: 'Carla',
  creadoEn: '2025-03-05T19:40:00.000Z',
  forma: 'efectivo',
  debiaCentavos: 9920,
  aplicadoCentavos: 9920,
  cobradoCentavos: 9950,
  redondeoCentavos: 30,
  saldoCentavos: 0,
};

describe('recibo de abono', () => {
  it('con redondeo muestra lo que se redondeó y lo que entregó', () => {
    expect(lineas(armarReciboAbono(recibo)).slice(2)).toEqual([
      'RECIBO DE ABONO',
      '---',
      'Cliente | Ana',
      'Fecha | 05/03/2025 01:40 p.m.',
      'Atendió | Carla',
      'Forma | Efectivo',
      '---',
      'Debía | $99.20',
      '*Abono* | *$99.20*',
      'Redondeo | $0.30',
      'Entregó | $99.50',
      '---',
      '*Debe ahora* | *$0.00*',
    ]);
  });

  it('sin redondeo no lleva esas dos filas', () => {
    const texto = lineas(armarReciboAbono({ ...recibo, forma: 'transferencia', cobradoCentavos: 9920, redondeoCentavos: 0 }));
    expect(texto).toContain('Forma | Transferencia');
    expect(texto.some((l) => l.startsWith('Redondeo') || l.startsWith('Entregó'))).toBe(false);
  });
});

describe('estado de cuenta', () => {
  const mov = (id: string, creadoEn: string, montoCentavos: number, cambio: Partial<MovimientoCuenta> = {}): MovimientoCuenta => ({
    id,
    negocioId: 'n',
    clienteId: 'c',
    usuarioId: 'u',
    montoCentavos,
    tipo: montoCentavos > 0 ? 'cargo' : 'abono',
    ventaId: null,
    sesionCajaId: null,
    motivo: null,
    formaPago: montoCentavos > 0 ? null : 'efectivo',
    redondeoEfectivoCentavos: 0,
    anulaId: null,
    creadoEn,
    usuario: 'Carla',
    folio: null,
    saldoCentavos: 0,
    anulado: false,
    ...cambio,
  });

  it('pone los renglones del más viejo al más nuevo con su signo, y lo vencido solo si hay', () => {
    const movimientos = [
      mov('b', '2025-03-03T18:00:00.000Z', -6000),
      mov('a', '2025-03-01T18:00:00.000Z', 10000, { ventaId: 'v', folio: 42 }),
    ];
    const base = { negocio, cliente: 'Ana', zonaHoraria: ZONA, creadoEn: '2025-03-12T18:00:00.000Z', movimientos, saldoCentavos: 4000 };
    expect(lineas(armarEstadoCuenta({ ...base, vencidoCentavos: 4000 })).slice(2)).toEqual([
      'ESTADO DE CUENTA',
      '---',
      'Cliente | Ana',
      'Fecha | 12/03/2025 12:00 p.m.',
      '---',
      '01/03/2025 12:00 p.m. Compra, ticket 0000042 | +$100.00',
      '03/03/2025 12:00 p.m. Abono en efectivo | -$60.00',
      '---',
      '*Debe* | *$40.00*',
      '*Vencido* | *$40.00*',
    ]);
    expect(lineas(armarEstadoCuenta({ ...base, vencidoCentavos: 0 })).at(-1)).toBe('*Debe* | *$40.00*');
  });
});
