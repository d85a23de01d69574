// Un ticket de 200 renglones: cuenta en vivo de la terminal y armado de todos
// sus registros al cobrar. Meta: mediana por debajo de 2 ms en Node.
import { bench, describe } from '../../interfaz/pruebas/ayudantes/medicion';
import { crearGeneradorId, calcularCuenta } from '../../interfaz/src/nucleo';
import { armarRegistrosVenta, calcularCobros, sentenciasVenta, type EntradaVenta, type RenglonEntradaVenta } from '../../interfaz/src/modulos/ventas/reglas';

function renglon(i: number): RenglonEntradaVenta {
  const base = { articuloId: `articulo-${i}`, nombreArticulo: `Producto ${i}`, costoUnitarioCentavos: 900 + i };
  switch (i % 4) {
    case 0:
      // Granel con fracción.
      return { ...base, cantidadMilesimas: 250 + i, precioUnitarioCentavos: 8990, ivaPuntosBase: 0 };
    case 1:
      return { ...base, cantidadMilesimas: 3000, precioUnitarioCentavos: 1899, ivaPuntosBase: 1600 };
    case 2:
      // Caja con precio propio.
      return {
        ...base,
        cantidadMilesimas: 24000,
        precioUnitarioCentavos: 1850,
        ivaPuntosBase: 1600,
        presentacion: { id: `caja-${i}`, nombre: 'Caja 12', factorMilesimas: 12000, cantidad: 2, precioCentavos: 21000 },
      };
    default:
      // Lleva 3 paga 2.
      return {
        ...base,
        cantidadMilesimas: 3000,
        precioUnitarioCentavos: 1500,
        ivaPuntosBase: 800,
        promocion: { id: 'promo', ahorroCentavos: 1500, rebajaCentavos: 1500 },
      };
  }
}

const renglones = Array.from({ length: 200 }, (_, i) => renglon(i));
const descuento = { tipo: 'porcentaje', puntosBase: 1250 } as const;
const total = calcularCuenta(renglones, descuento).totalCentavos;

const entrada: EntradaVenta = {
  negocioId: 'negocio',
  dispositivoId: 'equipo',
  usuarioId: 'cajero',
  sesionCajaId: 'sesion',
  clienteId: 'cliente',
  descuento,
  renglones,
  pagos: [
    { metodoPago: 'transferencia', recibidoCentavos: 100_000 },
    { metodoPago: 'fiado', recibidoCentavos: 50_000 },
    { metodoPago: 'efectivo', recibidoCentavos: total },
  ],
};

const reloj = () => new Date().toISOString();
const dependencias = { generarId: crearGeneradorId(), reloj };
// Separa lo que cuestan las reglas de lo que cuestan los ids UUID v7.
let n = 0;
const idsSinCosto = { generarId: () => `id-${++n}`, reloj };

describe('ticket de 200 renglones', () => {
  bench('cuenta y cobro en vivo', () => {
    calcularCobros(calcularCuenta(renglones, descuento).totalCentavos, entrada.pagos);
  });

  bench('armar los registros', () => {
    armarRegistrosVenta(entrada, dependencias);
  });

  bench('armar los registros con ids sin costo', () => {
    armarRegistrosVenta(entrada, idsSinCosto);
  });

  bench('armar los registros y sus sentencias', () => {
    sentenciasVenta(armarRegistrosVenta(entrada, dependencias));
  });
});
