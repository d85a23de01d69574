import { describe, expect, it } from 'vitest';
import { formatearFolio } from '../../nucleo';
import { filasEncabezadoNegocio, formatearFechaTicket, type DocumentoTicket, type FilaTicket } from './documento';
import {
  armarTicketVenta,
  type CobroEnTicket,
  type DetalleEnTicket,
  type OpcionesTicket,
  type RegistrosVentaTicket,
} from './ticketVenta';
import { opcionesTicketPrueba, registrosVentaPrueba } from '../ventas';

const ZONA = 'America/Mexico_City';

/** Cada bloque como texto: las celdas de una fila unidas por " | ", los pesos como *texto* (700) o **texto** (800). */
function comoTexto(doc: DocumentoTicket): string[] {
  return doc.map((b) => {
    if (b.tipo === 'separador') return '---';
    if (b.tipo === 'codigoBarras') return `[${b.datos}]`;
    return b.celdas
      .map((c) =>
        c.fragmentos.map((f) => (f.peso === 800 ? `**${f.texto}**` : f.peso === 700 ? `*${f.texto}*` : f.texto)).join(''),
      )
      .join(' | ');
  });
}

function filaCon(doc: DocumentoTicket, texto: string): FilaTicket {
  const f = doc.find((b): b is FilaTicket => b.tipo === 'fila' && b.celdas[0]?.fragmentos[0]?.texto === texto);
  if (!f) throw new Error(`No hay fila ${texto}`);
  return f;
}

function renglon(d: Partial<DetalleEnTicket> & Pick<DetalleEnTicket, 'articuloId' | 'cantidadMilesimas' | 'precioUnitarioCentavos' | 'importeCentavos'>): DetalleEnTicket {
  return { ivaCentavos: 0, ahorroCentavos: 0, presentacion: null, promocionId: null, nombreArticulo: null, ...d };
}

function venta(
  detalles: DetalleEnTicket[],
  cobros: CobroEnTicket[],
  v: Partial<RegistrosVentaTicket['venta']> = {},
): RegistrosVentaTicket {
  const total = detalles.reduce((s, d) => s + d.importeCentavos, 0) - (v.descuentoCentavos ?? 0);
  return {
    venta: {
      creadoEn: '2025-03-05T19:40:00.000Z',
      totalCentavos: total,
      cambioCentavos: 0,
      descuentoCentavos: 0,
      redondeoEfectivoCentavos: 0,
      ...v,
    },
    detalles,
    cobros,
  };
}

const opciones: OpcionesTicket = {
  negocio: { nombre: 'Abarrotes Lupita', rfc: 'XAXX010101000', direccion: 'Av. Juárez 12, Centro', telefono: '55 1234 5678' },
  mensajePie: 'Gracias por su compra',
  cajero: 'María',
  cliente: null,
  folio: 42,
  nombresArticulos: { a1: 'Azúcar 1 kg', a2: 'Huevo' },
  nombresPromociones: { p1: '2x1 en huevo' },
  zonaHoraria: ZONA,
};

describe('folio y fecha del ticket', () => {
  it('folio de 7 dígitos, completo cuando es más largo, y los que no sirven', () => {
    expect(formatearFolio(0)).toBe('0000000');
    expect(formatearFolio(42)).toBe('0000042');
    expect(formatearFolio(12345678)).toBe('12345678');
    for (const malo of [-1, 1.5, Number.MAX_SAFE_INTEGER + 1, Number.NaN]) {
      expect(() => formatearFolio(malo)).toThrow(`Folio no válido: ${String(malo)}`);
    }
  });

  it.each([
    // medianoche: 00:05 es 12:05 a.m., y 23:59 del día anterior
    ['2025-03-05T06:05:00.000Z', '05/03/2025 12:05 a.m.'],
    ['2025-03-05T05:59:00.000Z', '04/03/2025 11:59 p.m.'],
    ['2025-03-05T18:00:00.000Z', '05/03/2025 12:00 p.m.'],
    ['2025-03-05T17:59:00.000Z', '05/03/2025 11:59 a.m.'],
    ['2025-03-05T19:40:00.000Z', '05/03/2025 01:40 p.m.'],
    // horario de verano de 2021 (UTC−5): la misma hora UTC cae una hora después
    ['2021-07-01T05:05:00.000Z', '01/07/2021 12:05 a.m.'],
    // desde 2023 ya no hay horario de verano: sigue en UTC−6 en pleno verano
    ['2024-07-01T05:05:00.000Z', '30/06/2024 11:05 p.m.'],
    ['2024-12-31T23:30:00.000Z', '31/12/2024 05:30 p.m.'],
  ])('%s se imprime %s', (instante, texto) => {
    expect(formatearFechaTicket(instante, ZONA)).toBe(texto);
  });

  it('encabezado: el nombre en mayúsculas y solo las líneas que existen', () => {
    expect(comoTexto(filasEncabezadoNegocio(opciones.negocio))).toEqual([
      '**ABARROTES LUPITA**',
      'RFC: XAXX010101000',
      'Av. Juárez 12, Centro',
      'Tel: 55 1234 5678',
    ]);
    const solo = filasEncabezadoNegocio({ nombre: 'Doña Ñeca', rfc: null, direccion: null, telefono: null });
    expect(comoTexto(solo)).toEqual(['**DOÑA ÑECA**']);
    expect(solo[0]).toMatchObject({ tamano: 17, celdas: [{ alineacion: 'centro' }] });
  });
});

describe('armarTicketVenta', () => {
  it('efectivo con redondeo y cambio: el ticket completo', () => {
    const r = venta(
      [renglon({ articuloId: 'a1', cantidadMilesimas: 3000, precioUnitarioCentavos: 2910, importeCentavos: 8730, ivaCentavos: 0 })],
      [{ metodoPago: 'efectivo', montoCentavos: 8750, recibidoCentavos: 10000 }],
      { cambioCentavos: 1250, redondeoEfectivoCentavos: 20 },
    );
    expect(comoTexto(armarTicketVenta(r, opciones))).toEqual([
      '**ABARROTES LUPITA**',
      'RFC: XAXX010101000',
      'Av. Juárez 12, Centro',
      'Tel: 55 1234 5678',
      '---',
      'Folio: *#0000042* | 05/03/2025 01:40 p.m.',
      'Cajero: *María* | ',
      '---',
      '*CANT* | *DESCRIPCIÓN* | *P.UNIT* | *IMPORTE*',
      '*3* | Azúcar 1 kg | $29.10 | *$87.30*',
      '---',
      'Artículos vendidos: | *3*',
      'Subtotal: | $87.30',
      '**TOTAL:** | **$87.30**',
      'Redondeo: | $0.20',
      '*Total a pagar:* | *$87.50*',
      '---',
      'Método de pago: | *Efectivo*',
      'Recibido: | $100.00',
      '*Cambio:* | *$12.50*',
      '---',
      'Gracias por su compra',
      '[0000042]',
    ]);
  });

  it('solo fiado: "Se apunta:" y ningún "Recibido:"', () => {
    const r = venta(
      [renglon({ articuloId: 'a2', cantidadMilesimas: 1000, precioUnitarioCentavos: 4500, importeCentavos: 4500 })],
      [{ metodoPago: 'fiado', montoCentavos: 4500, recibidoCentavos: 0 }],
    );
    const t = comoTexto(armarTicketVenta(r, { ...opciones, cliente: 'Don Beto' }));
    expect(t).toContain('Cliente: *Don Beto*');
    expect(t).toContain('Método de pago: | *Fiado*');
    expect(t).toContain('Se apunta: | $45.00');
    expect(t.some((l) => l.startsWith('Recibido:') || l.startsWith('Redondeo:'))).toBe(false);
  });

  it('descuento: subtotal con el descuento y el descuento en negativo', () => {
    const r = venta(
      [renglon({ articuloId: 'a1', cantidadMilesimas: 1000, precioUnitarioCentavos: 10000, importeCentavos: 10000 })],
      [{ metodoPago: 'transferencia', montoCentavos: 9000, recibidoCentavos: 9000 }],
      { descuentoCentavos: 1000 },
    );
    const t = comoTexto(armarTicketVenta(r, opciones));
    expect(t.slice(t.indexOf('Subtotal: | $100.00'), t.indexOf('Subtotal: | $100.00') + 3)).toEqual([
      'Subtotal: | $100.00',
      'Descuento: | -$10.00',
      '**TOTAL:** | **$90.00**',
    ]);
  });

  it('pagos mixtos en su orden, paquetes, granel, promoción, IVA y ahorro', () => {
    const r = venta(
      [
        renglon({
          articuloId: 'a9',
          nombreArticulo: 'Refresco 355 ml',
          cantidadMilesimas: 24000,
          precioUnitarioCentavos: 1333,
          importeCentavos: 31992,
          ivaCentavos: 4413,
          presentacion: { nombre: 'Caja 12', factorMilesimas: 12000, cantidad: 2, precioCentavos: null },
        }),
        renglon({ articuloId: 'a1', cantidadMilesimas: 1500, precioUnitarioCentavos: 3200, importeCentavos: 4800 }),
        renglon({
          articuloId: 'a2',
          cantidadMilesimas: 2000,
          precioUnitarioCentavos: 500,
          importeCentavos: 500,
          promocionId: 'p1',
          ahorroCentavos: 500,
        }),
        renglon({ articuloId: 'sin-nombre', cantidadMilesimas: 1000, precioUnitarioCentavos: 100, importeCentavos: 100, promocionId: 'p-borrada', ahorroCentavos: 50 }),
        renglon({
          articuloId: 'a9',
          nombreArticulo: 'Refresco 355 ml',
          cantidadMilesimas: 6000,
          precioUnitarioCentavos: 1400,
          importeCentavos: 8000,
          presentacion: { nombre: 'Six', factorMilesimas: 6000, cantidad: 1, precioCentavos: 8000 },
        }),
      ],
      [
        { metodoPago: 'transferencia', montoCentavos: 20000, recibidoCentavos: 20000 },
        { metodoPago: 'fiado', montoCentavos: 10000, recibidoCentavos: 0 },
        { metodoPago: 'efectivo', montoCentavos: 15400, recibidoCentavos: 20000 },
      ],
      { cambioCentavos: 4600, redondeoEfectivoCentavos: 8 },
    );
    const t = comoTexto(armarTicketVenta(r, { ...opciones, terminal: 'Caja 1', mensajeEncabezado: '*** REIMPRESIÓN ***', mensajePie: null }));
    expect(t).toContain('Cajero: *María* | Caja 1');
    // 2 cajas de 12 a $13.33 la pieza: una caja es 12 × 13.33 = $159.96
    expect(t).toContain('*2* | Caja 12 · Refresco 355 ml | $159.96 | *$319.92*');
    expect(t).toContain('*1.5* | Azúcar 1 kg | $32.00 | *$48.00*');
    expect(t).toContain('   Promo: 2x1 en huevo | ahorras $5.00');
    expect(t).toContain('*1* | sin-nombre | $1.00 | *$1.00*');
    expect(t).toContain('   Promo: Promoción | ahorras $0.50');
    expect(t).toContain('*1* | Six · Refresco 355 ml | $80.00 | *$80.00*');
    expect(t).toContain('Artículos vendidos: | *7.5*');
    expect(t).toContain('IVA incluido: | $44.13');
    expect(t).toContain('*Ahorraste:* | *$5.50*');
    const pagos = t.indexOf('Método de pago: | *Mixto*');
    expect(t.slice(pagos, pagos + 5)).toEqual([
      'Método de pago: | *Mixto*',
      '   Transferencia | $200.00',
      '   Fiado | $100.00',
      '   Efectivo | $200.00',
      '*Cambio:* | *$46.00*',
    ]);
    expect(t.slice(-3)).toEqual(['---', '**** REIMPRESIÓN ****', '[0000042]']);
  });

  it('tamaños, anchos y márgenes de las filas que los fijan', () => {
    const r = venta(
      [renglon({ articuloId: 'a1', cantidadMilesimas: 1000, precioUnitarioCentavos: 100, importeCentavos: 100 })],
      [{ metodoPago: 'efectivo', montoCentavos: 100, recibidoCentavos: 100 }],
    );
    const doc = armarTicketVenta(r, { ...opciones, mensajeEncabezado: 'AVISO' });
    expect(filaCon(doc, 'Folio: ')).toMatchObject({ tamano: 11, celdas: [{ ancho: 0.5 }, { ancho: 0.5, alineacion: 'derecha' }] });
    expect(filaCon(doc, 'CANT')).toMatchObject({
      tamano: 11,
      celdas: [{ ancho: 0.1 }, {}, { ancho: 0.2, alineacion: 'derecha' }, { ancho: 0.22, alineacion: 'derecha' }],
    });
    expect(filaCon(doc, 'CANT').celdas[1]?.ancho).toBeUndefined();
    expect(filaCon(doc, 'TOTAL:')).toMatchObject({ tamano: 18, margenArriba: 4 });
    expect(filaCon(doc, 'Subtotal:')).toMatchObject({ tamano: 12, celdas: [{}, { ancho: 0.45, alineacion: 'derecha' }] });
    expect(filaCon(doc, 'Cambio:')).toMatchObject({ tamano: 14 });
    expect(filaCon(doc, 'AVISO')).toMatchObject({ tamano: 13, margenArriba: 4 });
    expect(filaCon(doc, 'Gracias por su compra')).toMatchObject({ tamano: 11, margenArriba: 2 });
    expect(filaCon(doc, 'Gracias por su compra').celdas[0]?.fragmentos[0]?.peso).toBeUndefined();
  });

  it('un folio que no sirve detiene el ticket', () => {
    const r = venta([renglon({ articuloId: 'a1', cantidadMilesimas: 1000, precioUnitarioCentavos: 1, importeCentavos: 1 })], []);
    expect(() => armarTicketVenta(r, { ...opciones, folio: -3 })).toThrow('Folio no válido: -3');
  });
});

describe('venta del ticket de prueba', () => {
  it('cuentas de la venta de ejemplo y sus textos', async () => {
    let n = 0;
    const r = await registrosVentaPrueba(() => `id-${n++}`, () => '2025-03-05T19:40:00.000Z');
    expect(r.venta).toMatchObject({ totalCentavos: 10950, cambioCentavos: 50, redondeoEfectivoCentavos: 0 });
    expect(r.cobros).toMatchObject([
      { metodoPago: 'transferencia', montoCentavos: 5000, recibidoCentavos: 5000 },
      { metodoPago: 'efectivo', montoCentavos: 5950, recibidoCentavos: 6000 },
    ]);
    const t = comoTexto(
      armarTicketVenta(r, opcionesTicketPrueba({ nombre: '  ', rfc: null, direccion: null, telefono: null, mensajePie: 'no va' }, ' ')),
    );
    expect(t[0]).toBe('**TU NEGOCIO**');
    expect(t).toContain('Cajero: *Cajero* | Caja 1');
    expect(t).toContain('Folio: *#0000000* | 05/03/2025 01:40 p.m.');
    expect(t).toContain('*1.5* | Frijol negro a granel | $32.00 | *$48.00*');
    expect(t).toContain('*1* | Jabón de pasta Ñañá | $24.50 | *$24.50*');
    expect(t.slice(-3)).toEqual(['---', '**** TICKET DE PRUEBA ****', '[0000000]']);
  });
});
