import { describe, expect, it } from 'vitest';
import { ErrorDominio } from '../../nucleo';
import { enlaceWhatsapp } from '../clientes';
import {
  calcularRenglonCompra,
  descripcionMovimientoProveedor,
  esUltimaCompra,
  gastosPorCategoria,
  textoFormaPagoGasto,
  textoPedido,
  textoProductosCompra,
  validarFechaCompra,
} from './reglas';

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

describe('renglón de compra', () => {
  it.each([
    // 2 cajas de 24 a 100.00: 200.00 y 4.17 por pieza (hacia arriba).
    [{ cantidadMilesimas: 48000, costoCentavos: 10000, cajas: 2, factorMilesimas: 24000 }, { importeCentavos: 20000, costoUnidadCentavos: 417 }],
    // 1.5 kg a 23.33: 34.995 sube a 35.00.
    [{ cantidadMilesimas: 1500, costoCentavos: 2333, cajas: null, factorMilesimas: null }, { importeCentavos: 3500, costoUnidadCentavos: 2333 }],
    [{ cantidadMilesimas: 3000, costoCentavos: 0, cajas: null, factorMilesimas: null }, { importeCentavos: 0, costoUnidadCentavos: 0 }],
  ])('%o', (datos, esperado) => {
    expect(calcularRenglonCompra(datos)).toEqual(esperado);
  });
  it('un importe fuera de los enteros seguros es una cantidad inválida', () => {
    expect(codigo(() => calcularRenglonCompra({ cantidadMilesimas: 1000, costoCentavos: Number.MAX_SAFE_INTEGER, cajas: 3, factorMilesimas: 1000 }))).toBe('cantidad_invalida');
  });
});

describe('la compra más reciente', () => {
  const hoy = { fecha: '2025-03-03', creadoEn: '2025-03-03T15:00:00.000Z' };
  it.each([
    [null, true],
    [{ fecha: '2025-03-02', creadoEn: '2025-03-03T16:00:00.000Z' }, true],
    [{ fecha: '2025-03-03', creadoEn: '2025-03-03T15:00:00.000Z' }, true],
    [{ fecha: '2025-03-03', creadoEn: '2025-03-03T15:00:01.000Z' }, false],
    [{ fecha: '2025-03-04', creadoEn: '2025-03-01T00:00:00.000Z' }, false],
  ])('contra %o', (otra, esperado) => {
    expect(esUltimaCompra(hoy, otra)).toBe(esperado);
  });
});

describe('textos de compras', () => {
  it('nombra los productos de una compra', () => {
    expect([[], ['A'], ['A', 'B'], ['A', 'B', 'C'], ['A', 'B', 'C', 'D', 'E']].map(textoProductosCompra)).toEqual([
      '—',
      'A',
      'A y B',
      'A, B y C',
      'A, B y 3 más',
    ]);
  });

  it('describe cada fila de la cuenta del proveedor', () => {
    const abono = { formaPago: 'efectivo' as const, saleDeCaja: true, nota: 'Factura 120' } as never;
    expect(
      [
        { tipo: 'cargo' as const, motivo: null, compraFecha: '2025-03-03', abono: null },
        { tipo: 'ajuste' as const, motivo: 'Se corrigió la compra', compraFecha: '2025-03-03', abono: null },
        { tipo: 'abono' as const, motivo: null, compraFecha: null, abono },
        { tipo: 'abono' as const, motivo: null, compraFecha: null, abono: null },
        { tipo: 'anulacion' as const, motivo: 'Error', compraFecha: null, abono },
        { tipo: 'anulacion' as const, motivo: 'No llegó', compraFecha: '2025-03-03', abono: null },
      ].map(descripcionMovimientoProveedor),
    ).toEqual([
      'Compra a crédito del 03/03/2025',
      'Se corrigió la compra del 03/03/2025',
      'Abono en efectivo de la caja · Factura 120',
      'Abono',
      'Se anuló un abono: Error',
      'Se anuló la compra del 03/03/2025: No llegó',
    ]);
  });

  it('arma el pedido y el enlace lo codifica una sola vez', () => {
    const texto = textoPedido('  Abarrotes La Esquina ', [
      { nombre: 'Refresco 600 ml', cantidad: ' 2 cajas ' },
      { nombre: 'Frijol & arroz', cantidad: '   ' },
    ]);
    expect(texto).toBe(
      'Hola, somos Abarrotes La Esquina. Queremos pedirte:\n- Refresco 600 ml: 2 cajas\n- Frijol & arroz\n¿Nos lo puedes surtir? Gracias.',
    );
    const enlace = enlaceWhatsapp('55 1234 5678', texto);
    expect(enlace).not.toBeNull();
    const url = new URL(enlace ?? '');
    expect(url.protocol).toBe('https:');
    // Al decodificar una vez vuelve el texto exacto: no quedó codificado dos veces.
    expect(url.searchParams.get('text')).toBe(texto);
    expect(enlace).not.toContain('%25');
  });
});
