// El ticket de prueba de la pantalla de impresoras: una venta de ejemplo que no se guarda.
// Vive con la venta porque se arma con sus reglas; la pantalla lo recibe prestado.
import { reloj as relojSistema, zonaHorariaNegocio, type GeneradorId, type Reloj } from '../../nucleo';
import { armarYGuardarVenta } from './reglas/registros';
import {
  armarTicketVenta,
  bytesTicket,
  convertirAMapaDeBits,
  dibujarTicket,
  imprimirCrudo,
  type DatosNegocio,
  type OpcionesTicket,
  type RegistrosVentaTicket,
} from '../impresion';

export const AVISO_TICKET_PRUEBA = '*** TICKET DE PRUEBA ***';

const RENGLONES_PRUEBA = [
  { articuloId: 'refresco', nombre: 'Refresco de cola 600 ml', cantidadMilesimas: 2000, precioUnitarioCentavos: 1850 },
  { articuloId: 'frijol', nombre: 'Frijol negro a granel', cantidadMilesimas: 1500, precioUnitarioCentavos: 3200 },
  { articuloId: 'jabon', nombre: 'Jabón de pasta Ñañá', cantidadMilesimas: 1000, precioUnitarioCentavos: 2450 },
] as const;

/** La venta de ejemplo: se arma con las reglas de la venta y un almacenamiento que no guarda nada. */
export async function registrosVentaPrueba(
  generarId: GeneradorId = () => crypto.randomUUID(),
  reloj: Reloj = relojSistema,
): Promise<RegistrosVentaTicket> {
  return armarYGuardarVenta(
    {
      negocioId: 'negocio-prueba',
      dispositivoId: 'dispositivo-prueba',
      usuarioId: 'usuario-prueba',
      pagos: [
        { metodoPago: 'transferencia', recibidoCentavos: 5000 },
        { metodoPago: 'efectivo', recibidoCentavos: 6000 },
      ],
      renglones: RENGLONES_PRUEBA.map((r) => ({
        articuloId: r.articuloId,
        cantidadMilesimas: r.cantidadMilesimas,
        precioUnitarioCentavos: r.precioUnitarioCentavos,
      })),
    },
    { repositorio: { guardarVenta: async () => ({ folio: 1 }) }, generarId, reloj },
  );
}

export function opcionesTicketPrueba(negocio: DatosNegocio, cajero: string): OpcionesTicket {
  const nombre = negocio.nombre.trim();
  const nombreCajero = cajero.trim();
  return {
    negocio: { nombre: nombre || 'Tu negocio', rfc: negocio.rfc, direccion: negocio.direccion, telefono: negocio.telefono },
    mensajePie: null,
    cajero: nombreCajero || 'Cajero',
    terminal: 'Caja 1',
    cliente: null,
    folio: 0,
    nombresArticulos: Object.fromEntries(RENGLONES_PRUEBA.map((r) => [r.articuloId, r.nombre])),
    nombresPromociones: {},
    zonaHoraria: zonaHorariaNegocio,
    mensajeEncabezado: AVISO_TICKET_PRUEBA,
  };
}

/** Los bytes de un ticket de venta sin pulso de cajón. */
export async function bytesTicketPrueba(
  registros: RegistrosVentaTicket,
  opciones: OpcionesTicket,
  anchoPuntos = 576,
): Promise<Uint8Array> {
  const imagen = await dibujarTicket(armarTicketVenta(registros, opciones), anchoPuntos);
  return bytesTicket(convertirAMapaDeBits(imagen), null);
}

/** Imprime la prueba en la impresora elegida; no escribe nada en la base. Lanza el error del host. */
export async function imprimirTicketPrueba(
  impresora: { nombre: string; anchoPuntos: number },
  datos: { negocio: DatosNegocio; cajero: string },
): Promise<void> {
  const bytes = await bytesTicketPrueba(await registrosVentaPrueba(), opcionesTicketPrueba(datos.negocio, datos.cajero), impresora.anchoPuntos);
  await imprimirCrudo(impresora.nombre, bytes);
}
