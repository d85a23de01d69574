// El ticket de prueba de la pantalla de impresoras: una venta de ejemplo que no se guarda.
import { generarId as generarIdSistema, reloj as relojSistema, zonaHorariaNegocio, type GeneradorId, type Reloj } from '../../nucleo';
import { convertirAMapaDeBits, dibujarTicket } from './dibujo';
import { bytesTicket } from './escpos';
import { imprimirCrudo, type DatosNegocio } from './repositorio';
import { armarTicketVenta, type OpcionesTicket, type RegistrosVentaTicket } from './ticketVenta';

export const AVISO_TICKET_PRUEBA = '*** TICKET DE PRUEBA ***';

const RENGLONES_PRUEBA = [
  { articuloId: 'refresco', nombre: 'Refresco de cola 600 ml', cantidadMilesimas: 2000, precioUnitarioCentavos: 1850 },
  { articuloId: 'frijol', nombre: 'Frijol negro a granel', cantidadMilesimas: 1500, precioUnitarioCentavos: 3200 },
  { articuloId: 'jabon', nombre: 'Jabón de pasta Ñañá', cantidadMilesimas: 1000, precioUnitarioCentavos: 2450 },
] as const;

const TRANSFERENCIA_PRUEBA = 5000;
const EFECTIVO_PRUEBA = 6000;

/**
 * La venta de ejemplo con las reglas de la venta: importe por renglón redondeado arriba al
 * centavo, lo que no es efectivo primero y el efectivo redondeado arriba a 50 centavos.
 * Sin IVA, descuento ni promociones, y sin sesión de caja.
 */
export function registrosVentaPrueba(generarId: GeneradorId = generarIdSistema, reloj: Reloj = relojSistema): RegistrosVentaTicket {
  const creadoEn = reloj();
  const ventaId = generarId();
  const detalles = RENGLONES_PRUEBA.map((r) => {
    const n = r.cantidadMilesimas * r.precioUnitarioCentavos;
    return {
      id: generarId(),
      ventaId,
      articuloId: r.articuloId,
      nombreArticulo: null,
      cantidadMilesimas: r.cantidadMilesimas,
      precioUnitarioCentavos: r.precioUnitarioCentavos,
      importeCentavos: Math.ceil(n / 1000),
      descuentoCentavos: 0,
      ivaPuntosBase: 0,
      ivaCentavos: 0,
      presentacion: null,
      promocionId: null,
      ahorroCentavos: 0,
    };
  });
  const total = detalles.reduce((s, d) => s + d.importeCentavos, 0);
  const efectivoDebido = total - TRANSFERENCIA_PRUEBA;
  const efectivoRedondeado = Math.ceil(efectivoDebido / 50) * 50;
  return {
    venta: {
      creadoEn,
      totalCentavos: total,
      cambioCentavos: EFECTIVO_PRUEBA - efectivoRedondeado,
      descuentoCentavos: 0,
      redondeoEfectivoCentavos: efectivoRedondeado - efectivoDebido,
    },
    detalles,
    cobros: [
      { metodoPago: 'transferencia', montoCentavos: TRANSFERENCIA_PRUEBA, recibidoCentavos: TRANSFERENCIA_PRUEBA },
      { metodoPago: 'efectivo', montoCentavos: efectivoRedondeado, recibidoCentavos: EFECTIVO_PRUEBA },
    ],
  };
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
  const bytes = await bytesTicketPrueba(registrosVentaPrueba(), opcionesTicketPrueba(datos.negocio, datos.cajero), impresora.anchoPuntos);
  await imprimirCrudo(impresora.nombre, bytes);
}
