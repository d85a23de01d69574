// Tickets resueltos a mano: cada importe que sale de la cuenta y del cobro.
import { describe, expect, it } from 'vitest';
import { calcularCuenta, type Descuento, type RenglonCalculo } from '../../../nucleo';
import { calcularCobros, type CobroCalculado, type Pago } from './cobros';
import { armarRegistrosVenta } from './registros';

interface Caso {
  nombre: string;
  renglones: RenglonCalculo[];
  descuento?: Descuento;
  pagos: Pago[];
  importes: number[];
  partes: number[];
  ivas: number[];
  subtotal: number;
  descuentoTotal: number;
  total: number;
  iva: number;
  cobros: CobroCalculado[];
  cambio: number;
  redondeo: number;
}

const efectivo = (recibido: number): Pago => ({ metodoPago: 'efectivo', recibidoCentavos: recibido });
const transferencia = (recibido: number): Pago => ({ metodoPago: 'transferencia', recibidoCentavos: recibido });
const fiado = (recibido: number): Pago => ({ metodoPago: 'fiado', recibidoCentavos: recibido });

const casos: Caso[] = [
  {
    nombre: 'piezas y granel sin IVA, efectivo redondeado arriba con cambio',
    renglones: [
      { cantidadMilesimas: 3000, precioUnitarioCentavos: 999 },
      // 0.250 kg a $89.90 = 2247.5: arriba al centavo.
      { cantidadMilesimas: 250, precioUnitarioCentavos: 8990 },
    ],
    pagos: [efectivo(6000)],
    importes: [2997, 2248],
    partes: [0, 0],
    ivas: [0, 0],
    subtotal: 5245,
    descuentoTotal: 0,
    total: 5245,
    iva: 0,
    cobros: [{ metodoPago: 'efectivo', montoCentavos: 5250, recibidoCentavos: 6000 }],
    cambio: 750,
    redondeo: 5,
  },
  {
    nombre: 'con y sin IVA, 10 % de descuento, todo por transferencia (sin redondeo)',
    renglones: [
      { cantidadMilesimas: 1000, precioUnitarioCentavos: 11600, ivaPuntosBase: 1600 },
      { cantidadMilesimas: 1500, precioUnitarioCentavos: 3200 },
    ],
    descuento: { tipo: 'porcentaje', puntosBase: 1000 },
    pagos: [transferencia(14760)],
    importes: [11600, 4800],
    partes: [1160, 480],
    // 10440 × 1600 / 11600 = 1440 justo.
    ivas: [1440, 0],
    subtotal: 16400,
    descuentoTotal: 1640,
    total: 14760,
    iva: 1440,
    cobros: [{ metodoPago: 'transferencia', montoCentavos: 14760, recibidoCentavos: 14760 }],
    cambio: 0,
    redondeo: 0,
  },
  {
    nombre: '10 % de 1999: los pisos dejan 99 y 100, efectivo exacto',
    renglones: [
      { cantidadMilesimas: 1000, precioUnitarioCentavos: 1000, ivaPuntosBase: 1600 },
      { cantidadMilesimas: 1000, precioUnitarioCentavos: 999, ivaPuntosBase: 1600 },
    ],
    descuento: { tipo: 'porcentaje', puntosBase: 1000 },
    pagos: [efectivo(2000)],
    importes: [1000, 999],
    partes: [99, 100],
    // 901 → 124.28 y 899 → 124 justo.
    ivas: [124, 124],
    subtotal: 1999,
    descuentoTotal: 199,
    total: 1800,
    iva: 248,
    cobros: [{ metodoPago: 'efectivo', montoCentavos: 1800, recibidoCentavos: 2000 }],
    cambio: 200,
    redondeo: 0,
  },
  {
    nombre: 'paquete con precio propio, paquete por piezas, rebaja de promoción y descuento en monto; efectivo y transferencia',
    renglones: [
      // 2 cajas de 12 a $210.00 la caja: no 24 piezas a $18.50.
      {
        cantidadMilesimas: 24000,
        precioUnitarioCentavos: 1850,
        presentacion: { id: 'caja', nombre: 'Caja 12', factorMilesimas: 12000, cantidad: 2, precioCentavos: 21000 },
      },
      {
        cantidadMilesimas: 6000,
        precioUnitarioCentavos: 1250,
        ivaPuntosBase: 1600,
        presentacion: { id: 'six', nombre: 'Six', factorMilesimas: 6000, cantidad: 1, precioCentavos: null },
      },
      // Lleva 3 paga 2.
      { cantidadMilesimas: 3000, precioUnitarioCentavos: 1500, rebajaCentavos: 1500 },
    ],
    descuento: { tipo: 'monto', centavos: 2500 },
    pagos: [efectivo(30000), transferencia(20030)],
    importes: [42000, 7500, 3000],
    // Pisos acumulados 2000, 2357, 2500.
    partes: [2000, 357, 143],
    // 7143 × 1600 / 11600 = 985.24.
    ivas: [0, 985, 0],
    subtotal: 52500,
    descuentoTotal: 2500,
    total: 50000,
    iva: 985,
    cobros: [
      { metodoPago: 'transferencia', montoCentavos: 20030, recibidoCentavos: 20030 },
      { metodoPago: 'efectivo', montoCentavos: 30000, recibidoCentavos: 30000 },
    ],
    cambio: 0,
    redondeo: 30,
  },
  {
    nombre: 'fracción con IVA de frontera, 12.5 % de descuento, efectivo con cambio',
    renglones: [
      // 0.755 kg a $45.90 = 3465.45.
      { cantidadMilesimas: 755, precioUnitarioCentavos: 4590, ivaPuntosBase: 800 },
      { cantidadMilesimas: 2000, precioUnitarioCentavos: 1899, ivaPuntosBase: 1600 },
    ],
    descuento: { tipo: 'porcentaje', puntosBase: 1250 },
    pagos: [efectivo(10000)],
    importes: [3466, 3798],
    partes: [433, 475],
    // 3033 × 800 / 10800 = 224.67 → 225; 3323 × 1600 / 11600 = 458.34 → 458.
    ivas: [225, 458],
    subtotal: 7264,
    descuentoTotal: 908,
    total: 6356,
    iva: 683,
    cobros: [{ metodoPago: 'efectivo', montoCentavos: 6400, recibidoCentavos: 10000 }],
    cambio: 3600,
    redondeo: 44,
  },
  {
    nombre: 'fiado y efectivo: el fiado se guarda primero y sin recibido',
    renglones: [{ cantidadMilesimas: 1000, precioUnitarioCentavos: 500 }],
    pagos: [efectivo(200), fiado(300)],
    importes: [500],
    partes: [0],
    ivas: [0],
    subtotal: 500,
    descuentoTotal: 0,
    total: 500,
    iva: 0,
    cobros: [
      { metodoPago: 'fiado', montoCentavos: 300, recibidoCentavos: 0 },
      { metodoPago: 'efectivo', montoCentavos: 200, recibidoCentavos: 200 },
    ],
    cambio: 0,
    redondeo: 0,
  },
  {
    nombre: 'total 1030 pagado con 1050: el redondeo es de 20 y no hay cambio',
    renglones: [{ cantidadMilesimas: 1000, precioUnitarioCentavos: 1030 }],
    pagos: [efectivo(1050)],
    importes: [1030],
    partes: [0],
    ivas: [0],
    subtotal: 1030,
    descuentoTotal: 0,
    total: 1030,
    iva: 0,
    cobros: [{ metodoPago: 'efectivo', montoCentavos: 1050, recibidoCentavos: 1050 }],
    cambio: 0,
    redondeo: 20,
  },
  {
    nombre: 'total 1030 con transferencia de 30: el efectivo queda justo en 1000',
    renglones: [{ cantidadMilesimas: 1000, precioUnitarioCentavos: 1030 }],
    pagos: [transferencia(30), efectivo(1000)],
    importes: [1030],
    partes: [0],
    ivas: [0],
    subtotal: 1030,
    descuentoTotal: 0,
    total: 1030,
    iva: 0,
    cobros: [
      { metodoPago: 'transferencia', montoCentavos: 30, recibidoCentavos: 30 },
      { metodoPago: 'efectivo', montoCentavos: 1000, recibidoCentavos: 1000 },
    ],
    cambio: 0,
    redondeo: 0,
  },
  {
    nombre: 'tres medios a la vez; el descuento en monto no alcanza a todos los renglones por igual',
    renglones: [
      { cantidadMilesimas: 1000, precioUnitarioCentavos: 1 },
      { cantidadMilesimas: 1000, precioUnitarioCentavos: 1 },
      { cantidadMilesimas: 1000, precioUnitarioCentavos: 9998, ivaPuntosBase: 1600 },
    ],
    descuento: { tipo: 'monto', centavos: 3 },
    pagos: [fiado(5000), efectivo(3000), transferencia(2000)],
    importes: [1, 1, 9998],
    // Pisos de 1×3/10000, 2×3/10000 y 3: los centavos sueltos no llevan descuento.
    partes: [0, 0, 3],
    // 9995 × 1600 / 11600 = 1378.62 → 1379.
    ivas: [0, 0, 1379],
    subtotal: 10000,
    descuentoTotal: 3,
    total: 9997,
    iva: 1379,
    cobros: [
      { metodoPago: 'fiado', montoCentavos: 5000, recibidoCentavos: 0 },
      { metodoPago: 'transferencia', montoCentavos: 2000, recibidoCentavos: 2000 },
      { metodoPago: 'efectivo', montoCentavos: 3000, recibidoCentavos: 3000 },
    ],
    cambio: 0,
    redondeo: 3,
  },
];

describe('tickets resueltos', () => {
  it.each(casos)('$nombre', (caso) => {
    const cuenta = calcularCuenta(caso.renglones, caso.descuento);
    expect(cuenta.renglones.map((r) => r.importeCentavos)).toEqual(caso.importes);
    expect(cuenta.renglones.map((r) => r.descuentoCentavos)).toEqual(caso.partes);
    expect(cuenta.renglones.map((r) => r.ivaCentavos)).toEqual(caso.ivas);
    expect(cuenta).toMatchObject({
      subtotalCentavos: caso.subtotal,
      descuentoCentavos: caso.descuentoTotal,
      totalCentavos: caso.total,
      ivaCentavos: caso.iva,
    });

    const cobro = calcularCobros(cuenta.totalCentavos, caso.pagos);
    expect(cobro).toEqual({ cobros: caso.cobros, cambioCentavos: caso.cambio, redondeoEfectivoCentavos: caso.redondeo });

    // Los registros guardan exactamente lo mismo.
    let n = 0;
    const registros = armarRegistrosVenta(
      {
        negocioId: 'n',
        dispositivoId: 'd',
        usuarioId: 'u',
        sesionCajaId: 's',
        clienteId: 'c',
        descuento: caso.descuento ?? null,
        pagos: caso.pagos,
        renglones: caso.renglones.map((r, i) => ({
          articuloId: `a${i}`,
          cantidadMilesimas: r.cantidadMilesimas,
          precioUnitarioCentavos: r.precioUnitarioCentavos,
          ivaPuntosBase: r.ivaPuntosBase ?? 0,
          presentacion: r.presentacion ?? null,
          promocion: r.rebajaCentavos ? { id: 'p', ahorroCentavos: r.rebajaCentavos, rebajaCentavos: r.rebajaCentavos } : null,
        })),
      },
      { generarId: () => `id${++n}`, reloj: () => '2025-03-01T18:00:00.000Z' },
    );
    expect(registros.venta).toMatchObject({
      totalCentavos: caso.total,
      descuentoCentavos: caso.descuentoTotal,
      cambioCentavos: caso.cambio,
      redondeoEfectivoCentavos: caso.redondeo,
    });
    expect(registros.detalles.map((d) => [d.importeCentavos, d.descuentoCentavos, d.ivaCentavos])).toEqual(
      caso.importes.map((importe, i) => [importe, caso.partes[i], caso.ivas[i]]),
    );
    expect(registros.cobros.map(({ metodoPago, montoCentavos, recibidoCentavos }) => ({ metodoPago, montoCentavos, recibidoCentavos }))).toEqual(
      caso.cobros,
    );
  });
});
