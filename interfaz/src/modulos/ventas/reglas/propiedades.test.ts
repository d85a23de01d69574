// Invariantes de la cuenta y del cobro sobre tickets al azar, también con
// importes cerca del límite seguro.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { calcularCuenta, calcularIvaIncluido, type Descuento, type RenglonCalculo } from '../../../nucleo';
import { calcularCobros, type Pago } from './cobros';

const tasa = fc.constantFrom(0, 800, 1600, 10000);

const renglon: fc.Arbitrary<RenglonCalculo> = fc
  .record({
    cantidadMilesimas: fc.integer({ min: 1, max: 200_000 }),
    precioUnitarioCentavos: fc.integer({ min: 0, max: 5_000_000 }),
    ivaPuntosBase: tasa,
    rebaja: fc.double({ min: 0, max: 1, noNaN: true }),
  })
  .map(({ rebaja, ...r }) => {
    const bruto = Math.ceil((r.cantidadMilesimas * r.precioUnitarioCentavos) / 1000);
    return { ...r, rebajaCentavos: Math.floor(bruto * rebaja) };
  });

// Renglones grandes: el acumulado por el descuento pasa de 2^53 y el subtotal
// por el porcentaje todavía no.
const renglonGrande: fc.Arbitrary<RenglonCalculo> = fc.record({
  cantidadMilesimas: fc.constant(1000),
  precioUnitarioCentavos: fc.integer({ min: 1, max: 2 ** 36 }),
  ivaPuntosBase: fc.constant(0),
});

/** Un descuento válido para el subtotal dado, elegido por una semilla. */
function descuentoPara(subtotal: number, semilla: number, porcentaje: boolean): Descuento | null {
  if (subtotal < 2) return null;
  if (!porcentaje) return { tipo: 'monto', centavos: 1 + (semilla % (subtotal - 1)) };
  const minimo = Math.ceil(10000 / subtotal);
  if (minimo > 9999) return null;
  return { tipo: 'porcentaje', puntosBase: minimo + (semilla % (10000 - minimo)) };
}

const ticket = fc
  .tuple(
    fc.oneof(fc.array(renglon, { minLength: 1, maxLength: 30 }), fc.array(renglonGrande, { minLength: 1, maxLength: 8 })),
    fc.nat(),
    fc.boolean(),
  )
  .map(([renglones, semilla, porcentaje]) => {
    const subtotal = calcularCuenta(renglones).subtotalCentavos;
    return { renglones, descuento: descuentoPara(subtotal, semilla, porcentaje) };
  });

describe('invariantes de la cuenta', () => {
  it('las partes suman el descuento, ninguna es negativa ni pasa del importe de su renglón', () => {
    fc.assert(
      fc.property(ticket, ({ renglones, descuento }) => {
        const cuenta = calcularCuenta(renglones, descuento);
        const partes = cuenta.renglones.map((r) => r.descuentoCentavos);
        expect(partes.reduce((a, b) => a + b, 0)).toBe(cuenta.descuentoCentavos);
        for (const r of cuenta.renglones) {
          expect(r.descuentoCentavos).toBeGreaterThanOrEqual(0);
          expect(r.descuentoCentavos).toBeLessThanOrEqual(r.importeCentavos);
        }
        expect(cuenta.totalCentavos).toBe(cuenta.subtotalCentavos - cuenta.descuentoCentavos);
        if (descuento) expect(cuenta.totalCentavos).toBeGreaterThan(0);
      }),
      { numRuns: 400 },
    );
  });

  it('el IVA de cada renglón está entre 0 y lo que se cobra de él, y el total es su suma', () => {
    fc.assert(
      fc.property(ticket, ({ renglones, descuento }) => {
        const cuenta = calcularCuenta(renglones, descuento);
        let suma = 0;
        for (const r of cuenta.renglones) {
          const cobrado = r.importeCentavos - r.descuentoCentavos;
          expect(r.ivaCentavos).toBeGreaterThanOrEqual(0);
          expect(r.ivaCentavos).toBeLessThanOrEqual(cobrado);
          suma += r.ivaCentavos;
        }
        expect(cuenta.ivaCentavos).toBe(suma);
      }),
      { numRuns: 400 },
    );
  });

  it('el IVA es el cociente exacto redondeado a la mitad hacia arriba', () => {
    fc.assert(
      fc.property(fc.integer({ min: 0, max: 4 * 10 ** 11 }), fc.integer({ min: 1, max: 10000 }), (importe, r) => {
        const iva = BigInt(calcularIvaIncluido(importe, r));
        const m = BigInt(10000 + r);
        // |iva − importe × r / m| ≤ 1/2, y la mitad exacta sube.
        const doble = 2n * BigInt(importe) * BigInt(r);
        expect(2n * iva * m - doble).toBeLessThanOrEqual(m);
        expect(doble - 2n * iva * m).toBeLessThan(m);
      }),
      { numRuns: 500 },
    );
  });
});

const cobro = fc
  .record({
    total: fc.integer({ min: 1, max: 10 ** 9 }),
    transferencia: fc.double({ min: 0, max: 1, noNaN: true }),
    fiado: fc.double({ min: 0, max: 1, noNaN: true }),
    cambio: fc.integer({ min: 0, max: 100_000 }),
  })
  .map(({ total, transferencia, fiado, cambio }) => {
    const t = Math.floor(total * transferencia);
    const f = Math.floor((total - t) * fiado);
    const debido = total - t - f;
    const pagos: Pago[] = [];
    if (f > 0) pagos.push({ metodoPago: 'fiado', recibidoCentavos: f });
    if (debido > 0) pagos.push({ metodoPago: 'efectivo', recibidoCentavos: Math.ceil(debido / 50) * 50 + cambio });
    if (t > 0) pagos.push({ metodoPago: 'transferencia', recibidoCentavos: t });
    return { total, pagos };
  });

describe('invariantes del cobro', () => {
  it('el cliente paga el total más el redondeo, y el cambio es lo entregado menos lo debido', () => {
    fc.assert(
      fc.property(cobro, ({ total, pagos }) => {
        const calculo = calcularCobros(total, pagos);
        const cubierto = calculo.cobros.reduce((s, c) => s + c.montoCentavos, 0);
        expect(cubierto).toBe(total + calculo.redondeoEfectivoCentavos);
        const entregado = pagos.reduce((s, p) => s + p.recibidoCentavos, 0);
        expect(calculo.cambioCentavos).toBe(entregado - cubierto);
        expect(calculo.redondeoEfectivoCentavos).toBeGreaterThanOrEqual(0);
        expect(calculo.redondeoEfectivoCentavos).toBeLessThan(50);
        const efectivo = calculo.cobros.filter((c) => c.metodoPago === 'efectivo');
        // El efectivo va al final, en múltiplos de 50; sin efectivo no hay redondeo ni cambio.
        if (efectivo.length === 0) expect([calculo.redondeoEfectivoCentavos, calculo.cambioCentavos]).toEqual([0, 0]);
        else {
          expect(calculo.cobros.at(-1)).toBe(efectivo[0]);
          expect((efectivo[0]?.montoCentavos ?? 1) % 50).toBe(0);
        }
      }),
      { numRuns: 500 },
    );
  });

  it('un centavo menos del efectivo redondeado ya no alcanza', () => {
    fc.assert(
      fc.property(cobro, ({ total, pagos }) => {
        const efectivo = pagos.find((p) => p.metodoPago === 'efectivo');
        fc.pre(efectivo !== undefined);
        const { cambioCentavos } = calcularCobros(total, pagos);
        // Lo redondeado es al menos 50: quitarle uno deja un recibido válido.
        const corto = pagos.map((p) => (p === efectivo ? { ...p, recibidoCentavos: p.recibidoCentavos - cambioCentavos - 1 } : p));
        expect(() => calcularCobros(total, corto)).toThrow('Faltan 1 centavos');
      }),
      { numRuns: 200 },
    );
  });
});
