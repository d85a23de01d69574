import { describe, expect, it } from 'vitest';
import { ErrorDominio } from '../../nucleo';
import {
  calcularAbono,
  descripcionMovimientoCliente,
  envejecerSaldo,
  estadoCliente,
  filtrarPorNombreOTelefono,
  normalizarTelefonoWhatsapp,
  ordenarPorDeuda,
  textoRecordatorio,
  validarCliente,
  type RenglonDescrito,
} from './reglas';
import { enlaceWhatsapp, abrirWhatsApp, textoEnlaceLargo, textoFalloWhatsapp } from './whatsapp';
import type { DatosCliente } from './tipos';

const ZONA = 'America/Mexico_City';

function codigo(f: () => unknown): string {
  try {
    f();
    return 'ok';
  } catch (e) {
    return e instanceof ErrorDominio ? e.codigo : String(e);
  }
}

const base: DatosCliente = { nombre: 'Ana', telefono: null, limiteCreditoCentavos: 0, diasCredito: null, listaPreciosId: null };

describe('validarCliente', () => {
  it.each<[string, Partial<DatosCliente>, string]>([
    ['nombre vacío', { nombre: '   ' }, 'nombre_invalido'],
    ['nombre de 121', { nombre: 'a'.repeat(121) }, 'nombre_invalido'],
    ['nombre de 120 con espacios alrededor', { nombre: `  ${'ñ'.repeat(120)}  ` }, 'ok'],
    ['límite negativo', { limiteCreditoCentavos: -1 }, 'limite_invalido'],
    ['límite con fracción', { limiteCreditoCentavos: 1.5 }, 'limite_invalido'],
    ['días negativos', { diasCredito: -1 }, 'dias_credito_invalidos'],
    ['días con fracción', { diasCredito: 0.5 }, 'dias_credito_invalidos'],
    ['días en cero', { diasCredito: 0 }, 'ok'],
    // El nombre se revisa antes que el límite.
    ['nombre y límite malos', { nombre: '', limiteCreditoCentavos: -1 }, 'nombre_invalido'],
  ])('%s', (_, cambio, esperado) => {
    expect(codigo(() => validarCliente({ ...base, ...cambio }))).toBe(esperado);
  });

  it('recorta y deja el teléfono vacío en null', () => {
    expect(validarCliente({ ...base, nombre: ' Ana  López ', telefono: '   ' })).toEqual({
      nombre: 'Ana  López',
      telefono: null,
      limiteCreditoCentavos: 0,
      diasCredito: null,
      listaPreciosId: null,
    });
    expect(validarCliente({ ...base, telefono: ' 55 1234 ' }).telefono).toBe('55 1234');
  });
});

// Mediodía del negocio del día dado de marzo de 2025 (UTC−6).
const dia = (d: number, hora = '18:00') => `2025-03-${String(d).padStart(2, '0')}T${hora}:00.000Z`;

describe('envejecerSaldo', () => {
  it('con 10 días: el abono baja la deuda más vieja y el resto se vence al día 12', () => {
    const movs = [
      { montoCentavos: 10000, creadoEn: dia(1) },
      { montoCentavos: -6000, creadoEn: dia(3) },
      { montoCentavos: 2500, creadoEn: dia(8) },
    ];
    expect(envejecerSaldo(movs, 10, dia(11), ZONA)).toEqual({ saldoCentavos: 6500, vencidoCentavos: 0, diasVencido: 0 });
    expect(envejecerSaldo(movs, 10, dia(12), ZONA)).toEqual({ saldoCentavos: 6500, vencidoCentavos: 4000, diasVencido: 1 });
    expect(envejecerSaldo(movs, 10, dia(19), ZONA)).toEqual({ saldoCentavos: 6500, vencidoCentavos: 6500, diasVencido: 8 });
  });

  it('cuenta días del negocio: cambia justo a su medianoche, no a la de UTC', () => {
    // 23:30 del 1 en el negocio es 05:30 UTC del 2.
    const movs = [{ montoCentavos: 500, creadoEn: '2025-03-02T05:30:00.000Z' }];
    // 23:59 del 2 en el negocio: un día después; con 0 días ya se venció.
    expect(envejecerSaldo(movs, 0, '2025-03-03T05:59:00.000Z', ZONA).diasVencido).toBe(1);
    // 00:01 del 3 en el negocio.
    expect(envejecerSaldo(movs, 1, '2025-03-03T06:01:00.000Z', ZONA).diasVencido).toBe(1);
    expect(envejecerSaldo(movs, 1, '2025-03-03T05:59:00.000Z', ZONA).vencidoCentavos).toBe(0);
  });

  it('sin días de crédito nunca se vence', () => {
    expect(envejecerSaldo([{ montoCentavos: 500, creadoEn: dia(1) }], null, dia(30), ZONA)).toEqual({
      saldoCentavos: 500,
      vencidoCentavos: 0,
      diasVencido: 0,
    });
  });

  it('lo que sobra de un pago sin deuda abierta no pasa a las deudas siguientes', () => {
    const movs = [
      { montoCentavos: 2000, creadoEn: dia(5) },
      { montoCentavos: -500, creadoEn: dia(1) },
    ];
    expect(envejecerSaldo(movs, null, dia(6), ZONA).saldoCentavos).toBe(2000);
  });

  it('con el mismo instante el pago se aplica a la deuda sin importar el orden de llegada', () => {
    const t = dia(2);
    const a = [{ montoCentavos: -300, creadoEn: t }, { montoCentavos: 1000, creadoEn: t }];
    expect(envejecerSaldo(a, null, dia(3), ZONA).saldoCentavos).toBe(700);
    expect(envejecerSaldo([...a].reverse(), null, dia(3), ZONA).saldoCentavos).toBe(700);
  });
});

describe('calcularAbono', () => {
  it.each<[string, number, number, 'efectivo' | 'transferencia', [number, number, number] | string]>([
    ['efectivo redondea hacia arriba', 15000, 9920, 'efectivo', [9950, 9950, 0]],
    ['efectivo que pasaría la deuda la deja en cero', 9920, 9920, 'efectivo', [9920, 9950, 30]],
    ['efectivo exacto', 10000, 5000, 'efectivo', [5000, 5000, 0]],
    ['transferencia sin redondeo', 9920, 9920, 'transferencia', [9920, 9920, 0]],
    ['un centavo más que la deuda', 9920, 9921, 'efectivo', 'abono_excede_saldo'],
    ['en cero', 9920, 0, 'efectivo', 'monto_invalido'],
    ['negativo', 9920, -100, 'transferencia', 'monto_invalido'],
    ['con fracción', 9920, 10.5, 'transferencia', 'monto_invalido'],
    ['sin deuda', 0, 100, 'transferencia', 'abono_excede_saldo'],
  ])('%s', (_, saldo, monto, forma, esperado) => {
    if (typeof esperado === 'string') {
      expect(codigo(() => calcularAbono(saldo, monto, forma))).toBe(esperado);
    } else {
      const [aplicadoCentavos, cobradoCentavos, redondeoCentavos] = esperado;
      expect(calcularAbono(saldo, monto, forma)).toEqual({ aplicadoCentavos, cobradoCentavos, redondeoCentavos });
    }
  });
});

describe('descripcionMovimientoCliente', () => {
  const r = (cambio: Partial<RenglonDescrito>): RenglonDescrito => ({
    tipo: 'cargo',
    montoCentavos: 100,
    formaPago: null,
    anulaId: null,
    motivo: null,
    folio: null,
    ...cambio,
  });
  it.each<[RenglonDescrito, string]>([
    [r({ folio: 123 }), 'Compra, ticket 0000123'],
    [r({ tipo: 'abono', montoCentavos: -100, formaPago: 'efectivo' }), 'Abono en efectivo'],
    [r({ tipo: 'abono', montoCentavos: -100, formaPago: 'transferencia' }), 'Abono por transferencia'],
    [r({ tipo: 'anulacion', anulaId: 'x', motivo: 'Se equivocó' }), 'Abono anulado: Se equivocó'],
    [r({ tipo: 'anulacion', montoCentavos: -100, folio: 7, motivo: 'Error' }), 'Venta cancelada, ticket 0000007: Error'],
    [r({ tipo: 'ajuste', montoCentavos: -100, folio: 7, motivo: 'Regresó leche' }), 'Devolución, ticket 0000007: Regresó leche'],
    [r({ tipo: 'ajuste', montoCentavos: 100, motivo: 'Libreta' }), 'Se aumentó: Libreta'],
    [r({ tipo: 'ajuste', montoCentavos: -100, motivo: 'Error' }), 'Se bajó: Error'],
  ])('%j', (m, texto) => {
    expect(descripcionMovimientoCliente(m)).toBe(texto);
  });
});

describe('estado y orden', () => {
  it.each<[number, number, number, number | null, string, string]>([
    [500, 500, 3, 10, 'rojo', 'Vencido hace 3 días'],
    [500, 500, 1, 0, 'rojo', 'Vencido hace 1 día'],
    [0, 0, 0, 10, 'verde', 'No debe'],
    [500, 0, 0, null, 'gris', 'Sin fecha de pago'],
    [500, 0, 0, 10, 'verde', 'Al corriente'],
  ])('saldo %i vencido %i', (saldoCentavos, vencidoCentavos, diasVencido, diasCredito, tono, texto) => {
    expect(estadoCliente({ saldoCentavos, vencidoCentavos, diasVencido, diasCredito })).toEqual({ tono, texto });
  });

  it('ordena por vencido y luego por saldo', () => {
    const f = (n: string, saldoCentavos: number, vencidoCentavos: number) => ({ n, saldoCentavos, vencidoCentavos, diasVencido: 0 });
    const orden = ordenarPorDeuda([f('a', 900, 0), f('b', 100, 100), f('c', 500, 100), f('d', 950, 0)]).map((x) => x.n);
    expect(orden).toEqual(['c', 'b', 'd', 'a']);
  });

  it('busca por nombre sin acentos o por dígitos del teléfono', () => {
    const filas = [
      { nombre: 'José Pérez', telefono: '(55) 1234-5678' },
      { nombre: 'Ana', telefono: null },
      { nombre: 'Luis 2', telefono: '999' },
    ];
    const nombres = (t: string) => filtrarPorNombreOTelefono(filas, t).map((f) => f.nombre);
    expect(nombres('  ')).toHaveLength(3);
    expect(nombres('PEREZ')).toEqual(['José Pérez']);
    expect(nombres('34-56')).toEqual(['José Pérez']);
    expect(nombres('2')).toEqual(['José Pérez', 'Luis 2']);
    expect(nombres('ana')).toEqual(['Ana']);
  });
});

describe('recordatorio por WhatsApp', () => {
  it('nombra la cuenta y, si hay, lo vencido', () => {
    expect(textoRecordatorio({ nombre: ' Ana ', saldoCentavos: 10000, vencidoCentavos: 4000 }, ' La Esquina ')).toBe(
      'Hola, Ana. Te escribimos de La Esquina: tu cuenta es de $100.00 y ya se pasó la fecha de pagar $40.00. ¡Gracias!',
    );
    expect(textoRecordatorio({ nombre: 'Ana', saldoCentavos: 10000, vencidoCentavos: 0 }, 'La Esquina')).toBe(
      'Hola, Ana. Te escribimos de La Esquina: tu cuenta es de $100.00. ¡Gracias!',
    );
  });

  it.each<[string | null, string | null]>([
    ['(55) 1234-5678', '525512345678'],
    ['+52 1 55 1234 5678', '525512345678'],
    ['52 55 1234 5678', '525512345678'],
    ['1234', null],
    ['', null],
    [null, null],
    ['+1 555 123 4567 8', null],
  ])('teléfono %s', (texto, esperado) => {
    expect(normalizarTelefonoWhatsapp(texto)).toBe(esperado);
  });

  it('arma el enlace con el número y el texto codificado, o sin destinatario', () => {
    expect(enlaceWhatsapp('55 1234 5678', 'Hola, Ana & Luis. ¡Gracias!')).toBe(
      'https://wa.me/525512345678?text=Hola%2C%20Ana%20%26%20Luis.%20%C2%A1Gracias!',
    );
    expect(enlaceWhatsapp('1234', 'Hola')).toBe('https://wa.me/?text=Hola');
    expect(enlaceWhatsapp(null, 'x'.repeat(2000))).toBeNull();
  });

  it('abre el enlace y traduce las fallas al texto del usuario', async () => {
    const abiertos: string[] = [];
    expect(await abrirWhatsApp('5512345678', 'Hola', async (u) => void abiertos.push(u))).toBeNull();
    expect(abiertos).toEqual(['https://wa.me/525512345678?text=Hola']);
    expect(await abrirWhatsApp(null, 'x'.repeat(3000), async () => {})).toBe(textoEnlaceLargo);
    const error = console.error;
    console.error = () => {};
    try {
      expect(await abrirWhatsApp(null, 'Hola', () => Promise.reject('sin red'))).toBe(textoFalloWhatsapp);
    } finally {
      console.error = error;
    }
  });
});
