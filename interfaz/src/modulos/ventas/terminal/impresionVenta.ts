// Imprimir el ticket de una venta guardada y reimprimirlo. Imprimir nunca
// lanza: una falla de la impresora no deshace la venta.
import { formatearFolio, mensajeDeError, zonaHorariaNegocio, type ContextoAccion } from '../../../nucleo';
import type { AdaptadorBase } from '../../../plataforma/baseDatos';
import {
  armarTicketVenta,
  imprimirTicket,
  leerDatosTicket,
  textosFalloImpresion,
  type RegistrosVentaTicket,
  type ResultadoImpresion,
} from '../../impresion';
import { leerNombresPromociones } from '../../precios';
import { repositorioUsuarios } from '../../usuarios';
import { generarId, reloj } from '../../../nucleo';
import { leerUltimaVentaId, leerVentaParaTicket, reimprimirTicket, type DependenciasReimpresion } from './reimpresion';

type Adaptador = Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>;

export interface OpcionesImpresionVenta {
  negocio: { id: string; nombre: string };
  cajero: string;
  cliente: string | null;
  folio: number;
  abrirCajon: boolean;
  mensajeEncabezado?: string;
}

export async function imprimirTicketVenta(
  adaptador: Adaptador,
  registros: RegistrosVentaTicket,
  opciones: OpcionesImpresionVenta,
): Promise<ResultadoImpresion> {
  const datos = await leerDatosTicket(adaptador, opciones.negocio);
  let nombresPromociones: Record<string, string> = {};
  try {
    const ids = registros.detalles.flatMap((d) => (d.promocionId ? [d.promocionId] : []));
    nombresPromociones = await leerNombresPromociones(adaptador, opciones.negocio.id, ids);
  } catch (error) {
    console.error('No se leyeron los nombres de las promociones del ticket', error);
  }
  let documento;
  try {
    documento = armarTicketVenta(registros, {
      negocio: { nombre: datos.nombre, rfc: datos.rfc, direccion: datos.direccion, telefono: datos.telefono },
      mensajePie: datos.mensajePie,
      cajero: opciones.cajero,
      cliente: opciones.cliente,
      folio: opciones.folio,
      nombresArticulos: Object.fromEntries(registros.detalles.map((d) => [d.articuloId, d.nombreArticulo ?? ''])),
      nombresPromociones,
      zonaHoraria: zonaHorariaNegocio,
      ...(opciones.mensajeEncabezado ? { mensajeEncabezado: opciones.mensajeEncabezado } : {}),
    });
  } catch (error) {
    console.error('No se pudo armar el ticket', error);
    return 'fallo';
  }
  return imprimirTicket(adaptador, documento, { abrirCajon: opciones.abrirCajon });
}

export interface ResultadoReimpresion {
  error: boolean;
  texto: string;
}

export interface ContextoReimpresion {
  adaptador: Adaptador;
  negocio: { id: string; nombre: string };
  accion: ContextoAccion;
  dependencias?: DependenciasReimpresion;
}

/** Deja la constancia en la bitácora antes de imprimir: queda aunque la impresión falle. */
export async function reimprimirVenta(c: ContextoReimpresion, ventaId: string): Promise<ResultadoReimpresion> {
  try {
    const venta = await leerVentaParaTicket(c.adaptador, c.negocio.id, ventaId);
    if (!venta) return { error: true, texto: 'No se encontró ese ticket.' };
    await reimprimirTicket(
      c.adaptador,
      { ...c.accion, ventaId, folio: venta.folio },
      c.dependencias ?? { usuarios: repositorioUsuarios(c.adaptador), generarId, reloj },
    );
    const resultado = await imprimirTicketVenta(c.adaptador, venta.registros, {
      negocio: c.negocio,
      cajero: venta.cajero,
      cliente: venta.clienteNombre,
      folio: venta.folio,
      abrirCajon: false,
      mensajeEncabezado: venta.anuladoEn !== null ? '*** VENTA CANCELADA ***' : '*** REIMPRESIÓN ***',
    });
    if (resultado === 'impreso') return { error: false, texto: `Listo. La impresora recibió el ticket ${formatearFolio(venta.folio)}.` };
    return { error: true, texto: textosFalloImpresion[resultado] };
  } catch (error) {
    return { error: true, texto: mensajeDeError(error) };
  }
}

/** La última venta del negocio (folio más alto, después la más nueva). */
export async function reimprimirUltimo(c: ContextoReimpresion): Promise<ResultadoReimpresion> {
  let id: string | null;
  try {
    id = await leerUltimaVentaId(c.adaptador, c.negocio.id);
  } catch (error) {
    return { error: true, texto: mensajeDeError(error) };
  }
  if (id === null) return { error: true, texto: 'Todavía no hay ventas.' };
  return reimprimirVenta(c, id);
}
