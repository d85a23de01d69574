// El corte fuera de la pantalla: la etiqueta de la diferencia, el reparto de lo
// contado, el reporte impreso y el historial de cortes contra el host real.
import { describe, expect, it } from 'vitest';
import {
  abrirCaja,
  armarReporteCorte,
  etiquetaDiferencia,
  hacerCorte,
  leerResumenSesion,
  listarCortes,
  nombresFormaPago,
  registrarMovimientoEfectivo,
  repartoCorte,
  textoTraspasoApertura,
  type ResumenSesion,
} from '../../src/modulos/caja';
import type { DocumentoTicket } from '../../src/modulos/impresion/documento';
import { DUENO, NEGOCIO, type EscenarioCaja, usarEscenarioCaja } from '../ayudantes/escenarios/caja';

describe('etiqueta de la diferencia', () => {
  it.each([
    [0, 'verde', 'Cuadra'],
    [-1250, 'rojo', 'Faltan $12.50'],
    [1, 'ambar', 'Sobran $0.01'],
    [123456, 'ambar', 'Sobran $1,234.56'],
  ] as const)('%i', (centavos, tono, texto) => {
    expect(etiquetaDiferencia(centavos)).toEqual({ tono, texto });
  });

  it('nombra las formas de pago y deja como está la desconocida', () => {
    expect(['efectivo', 'transferencia', 'fiado', 'tarjeta', 'constructor'].map(nombresFormaPago)).toEqual([
      'Efectivo',
      'Transferencia',
      'Fiado',
      'tarjeta',
      'constructor',
    ]);
  });

  it('texto del traspaso al abrir', () => {
    expect(textoTraspasoApertura(30000)).toBe('Listo. Los $300.00 que no usaste de lo que dejaste regresaron al dinero guardado.');
    expect(textoTraspasoApertura(-5050)).toBe('Listo. Se tomaron $50.50 del dinero guardado para el fondo.');
    expect(textoTraspasoApertura(0)).toBeNull();
  });
});

describe('reparto de lo contado', () => {
  it.each([
    ['todo deja lo contado aunque el texto no sirva', 'todo', 10000, 'abc', { dejaCentavos: 10000, guardaCentavos: 0 }],
    ['parte en blanco', 'parte', 10000, '  ', null],
    ['parte ilegible', 'parte', 10000, '12x', null],
    ['parte arriba de lo contado', 'parte', 10000, '100.01', null],
    ['parte igual a lo contado', 'parte', 10000, '100', { dejaCentavos: 10000, guardaCentavos: 0 }],
    ['parte en 0 guarda todo', 'parte', 10000, '0', { dejaCentavos: 0, guardaCentavos: 10000 }],
    ['parte con centavos', 'parte', 10000, '25.50', { dejaCentavos: 2550, guardaCentavos: 7450 }],
  ] as const)('%s', (_caso, modo, contado, texto, esperado) => {
    expect(repartoCorte(modo, contado, texto)).toEqual(esperado);
  });
});

/** Cada renglón del ticket como sus textos: celdas unidas por " | ". */
function renglones(doc: DocumentoTicket): string[] {
  return doc.map((b) =>
    b.tipo === 'separador' ? '---' : b.tipo === 'fila' ? b.celdas.map((c) => c.fragmentos.map((f) => f.texto).join('')).join(' | ') : b.datos,
  );
}

describe('reporte del corte', () => {
  const base: ResumenSesion = {
    sesionId: 's1',
    abiertaEn: '2025-03-03T15:00:00.000Z',
    abiertaPor: 'Carla',
    cerradaEn: '2025-03-04T03:30:00.000Z',
    cerradaPor: 'Rosa',
    contadoCentavos: 148750,
    fondoCentavos: 50000,
    ventasEfectivoCentavos: 100000,
    abonosCentavos: 5000,
    entradasCentavos: 2000,
    salidasCentavos: -3000,
    devolucionesCentavos: -4000,
    esperadoCentavos: 150000,
    ventasPorForma: [
      { metodoPago: 'efectivo', totalCentavos: 100000, tickets: 12 },
      { metodoPago: 'transferencia', totalCentavos: 25000, tickets: 2 },
    ],
  };
  const opciones = { negocio: 'Abarrotes La Esquina', zonaHoraria: 'America/Mexico_City' };

  it('lleva todos los renglones en orden', () => {
    const doc = armarReporteCorte(base, opciones);
    const fecha = (iso: string) =>
      new Intl.DateTimeFormat('es-MX', { dateStyle: 'short', timeStyle: 'short', timeZone: opciones.zonaHoraria }).format(new Date(iso));
    expect(renglones(doc)).toEqual([
      'ABARROTES LA ESQUINA',
      'CORTE DE CAJA',
      '---',
      'Abrió | Carla',
      ` | ${fecha(base.abiertaEn)}`,
      'Cerró | Rosa',
      ` | ${fecha(base.cerradaEn!)}`,
      '---',
      'Fondo inicial | $500.00',
      'Ventas en efectivo | $1,000.00',
      'Abonos | $50.00',
      'Entradas | $20.00',
      'Salidas | -$30.00',
      'Devoluciones y cancelaciones | -$40.00',
      '---',
      'Efectivo esperado | $1,500.00',
      'Efectivo contado | $1,487.50',
      'Diferencia | -$12.50',
      '---',
      'VENTAS POR FORMA DE PAGO',
      'Efectivo (12) | $1,000.00',
      'Transferencia (2) | $250.00',
    ]);
    // El cierre de la noche cae en la zona del negocio: 3 de marzo, no 4.
    expect(fecha(base.cerradaEn!)).toContain('03/03/');
    expect(doc[0]).toMatchObject({ tamano: 15 });
  });

  it('sin abonos, devoluciones, cierre, conteo ni cobros omite esos renglones', () => {
    const doc = armarReporteCorte(
      { ...base, abonosCentavos: 0, devolucionesCentavos: 0, cerradaEn: null, cerradaPor: null, contadoCentavos: null, ventasPorForma: [] },
      opciones,
    );
    const textos = renglones(doc);
    for (const fuera of ['Abonos', 'Devoluciones y cancelaciones', 'Cerró', 'Efectivo contado', 'Diferencia', 'VENTAS POR FORMA DE PAGO'])
      expect(textos.some((t) => t.startsWith(fuera))).toBe(false);
    expect(textos.at(-1)).toBe('Efectivo esperado | $1,500.00');
  });

  it('una diferencia a favor lleva el signo de más', () => {
    expect(renglones(armarReporteCorte({ ...base, contadoCentavos: 151000 }, opciones))).toContain('Diferencia | +$10.00');
  });
});

describe('historial de cortes', () => {
  let e: EscenarioCaja;

  usarEscenarioCaja((x) => (e = x));

  const turno = async (fondo: number, salida: number, contado: number, actor = e.cajera) => {
    await abrirCaja({ ...e.como(actor), fondoInicialCentavos: fondo }, e.caja);
    e.relojCaja.avanzar(60_000);
    if (salida > 0) await registrarMovimientoEfectivo({ ...e.como(actor), tipo: 'salida', montoCentavos: salida, motivo: 'Agua' }, e.caja);
    e.relojCaja.avanzar(60_000);
    await hacerCorte({ ...e.como(actor), contadoCentavos: contado, dejaCentavos: 0 }, e.caja);
    e.relojCaja.avanzar(3_600_000);
  };

  it('lista los cortes del más nuevo al más viejo, con esperado, contado y diferencia', async () => {
    await turno(50000, 0, 50000);
    await turno(0, 0, 0, DUENO);
    await turno(80000, 2000, 76750);
    // Una sesión abierta no se lista.
    await abrirCaja({ ...e.como(e.cajera), fondoInicialCentavos: 0 }, e.caja);

    const cortes = await listarCortes(e.adaptador, NEGOCIO);
    expect(cortes.map((c) => [c.cerradaPor, c.esperadoCentavos, c.contadoCentavos, c.diferenciaCentavos])).toEqual([
      ['Carla', 78000, 76750, -1250],
      ['Rosa', 0, 0, 0],
      ['Carla', 50000, 50000, 0],
    ]);
    expect(cortes[2]).toMatchObject({ abiertaEn: '2025-03-03T15:00:00.000Z', cerradaEn: '2025-03-03T15:02:00.000Z' });
    expect((await listarCortes(e.adaptador, NEGOCIO, 2)).map((c) => c.contadoCentavos)).toEqual([76750, 0]);
    const resumen = await leerResumenSesion(e.adaptador, NEGOCIO, cortes[0]!.sesionId);
    expect(renglones(armarReporteCorte(resumen!, { negocio: 'x', zonaHoraria: 'UTC' }))).toContain('Diferencia | -$12.50');
  });

  it('con el mismo cierre desempata por id, y no lista un corte cuyo cajero no se encuentra', async () => {
    await turno(100, 0, 100);
    await turno(200, 0, 200);
    await turno(300, 0, 300);
    await e.ejecutar("UPDATE sesion_caja SET cerrada_en = '2025-03-05T00:00:00.000Z'");
    const ajeno = '01900000-0000-7000-8000-0000000000fe';
    await e.ejecutar('INSERT OR IGNORE INTO negocio (id, nombre, creado_en) VALUES (?, ?, ?)', [ajeno, 'Otra tienda', e.relojCaja()]);
    await e.ejecutar("INSERT OR IGNORE INTO usuario (id, negocio_id, creado_en, nombre, rol) VALUES (?, ?, ?, 'Ajeno', 'dueno')", [
      ajeno,
      ajeno,
      e.relojCaja(),
    ]);
    await e.ejecutar('UPDATE sesion_caja SET cerrada_por = ? WHERE efectivo_contado_centavos = 200', [ajeno]);
    const ids = (await e.filas('SELECT id FROM sesion_caja WHERE efectivo_contado_centavos <> 200 ORDER BY id DESC')).map((f) => f.id);
    expect((await listarCortes(e.adaptador, NEGOCIO)).map((c) => c.sesionId)).toEqual(ids);
  });
});
