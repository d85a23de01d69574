// Un ticket de venta de 60 renglones a 576 puntos: maquetar (con las métricas de Liberation Sans),
// pasar la imagen a 1 bit y armar el flujo ESC/POS. El pintado en el lienzo solo se mide en la
// vista web; aquí la imagen es un búfer del alto que dio la maquetación.
import { bench, describe } from 'vitest';
import { convertirAMapaDeBits, maquetarTicket } from '../interfaz/src/modulos/impresion/dibujo';
import { bytesTicket } from '../interfaz/src/modulos/impresion/escpos';
import { armarTicketVenta, type RegistrosVentaTicket } from '../interfaz/src/modulos/impresion/ticketVenta';
import { medirLiberation } from '../interfaz/pruebas/ayudantes/medidorFuente';

const detalles = Array.from({ length: 60 }, (_, i) => ({
  articuloId: `a${i}`,
  nombreArticulo: `Producto de abarrotes número ${i + 1} con nombre largo`,
  cantidadMilesimas: 1000 + (i % 3) * 500,
  precioUnitarioCentavos: 1250 + i,
  importeCentavos: 1500 + i * 3,
  ivaCentavos: 0,
  ahorroCentavos: 0,
}));
const total = detalles.reduce((s, d) => s + d.importeCentavos, 0);
const registros: RegistrosVentaTicket = {
  venta: { creadoEn: '2025-03-05T19:40:00.000Z', totalCentavos: total, cambioCentavos: 0, descuentoCentavos: 0, redondeoEfectivoCentavos: 0 },
  detalles,
  cobros: [{ metodoPago: 'transferencia', montoCentavos: total, recibidoCentavos: total }],
};
const documento = armarTicketVenta(registros, {
  negocio: { nombre: 'Abarrotes La Esquina', rfc: 'XAXX010101000', direccion: 'Calle Hidalgo 4, Centro', telefono: '55 1234 5678' },
  mensajePie: 'Gracias por su compra',
  cajero: 'María',
  cliente: null,
  folio: 1234,
  nombresArticulos: {},
  nombresPromociones: {},
  zonaHoraria: 'America/Mexico_City',
});

describe('ticket de 60 renglones a 576 puntos', () => {
  bench('maquetar, pasar a 1 bit y armar ESC/POS', () => {
    const m = maquetarTicket(documento, 576, medirLiberation);
    const data = new Uint8ClampedArray(576 * m.alto * 4).fill(255);
    const mapa = convertirAMapaDeBits({ width: 576, height: m.alto, data });
    bytesTicket(mapa, 2);
  });
});
