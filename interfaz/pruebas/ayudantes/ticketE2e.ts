// El ticket de venta que se dibuja en la vista web de los recorridos de punta a punta.
import type { DocumentoTicket } from '../../src/modulos/impresion/documento';
import { armarTicketVenta } from '../../src/modulos/impresion/ticketVenta';

export function documentoVentaE2e(): DocumentoTicket {
  return armarTicketVenta(
    {
      venta: {
        creadoEn: '2025-03-05T19:40:00.000Z',
        totalCentavos: 8730,
        cambioCentavos: 1250,
        descuentoCentavos: 0,
        redondeoEfectivoCentavos: 20,
      },
      detalles: [
        { articuloId: 'a1', nombreArticulo: 'Refresco de cola 600 ml', cantidadMilesimas: 2000, precioUnitarioCentavos: 1850, importeCentavos: 3700, ivaCentavos: 510, ahorroCentavos: 0 },
        { articuloId: 'a2', nombreArticulo: 'Frijol negro a granel', cantidadMilesimas: 1500, precioUnitarioCentavos: 3200, importeCentavos: 4800, ivaCentavos: 0, ahorroCentavos: 0 },
        { articuloId: 'a3', nombreArticulo: 'Chicle', cantidadMilesimas: 1000, precioUnitarioCentavos: 230, importeCentavos: 230, ivaCentavos: 32, ahorroCentavos: 0 },
      ],
      cobros: [{ metodoPago: 'efectivo', montoCentavos: 8750, recibidoCentavos: 10000 }],
    },
    {
      negocio: { nombre: 'Abarrotes Ñandú', rfc: 'XAXX010101000', direccion: 'Av. Juárez 12, Centro, Oaxaca de Juárez', telefono: '951 123 4567' },
      mensajePie: 'Gracias por su compra. ¡Vuelva pronto!',
      cajero: 'María José',
      cliente: null,
      folio: 42,
      nombresArticulos: {},
      nombresPromociones: {},
      zonaHoraria: 'America/Mexico_City',
    },
  );
}
