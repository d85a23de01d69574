// De cotización a venta: la terminal vuelve a leerla y llena el ticket con sus
// renglones; `registrarVenta` la revisa otra vez al cobrar y respeta sus precios.
import { diaEnZona } from '../../nucleo';
import type { EntradaRegistrarVenta, RenglonVenta } from '../ventas';
import type { DependenciasCotizaciones } from './dependencias';
import { numeroCotizacion } from './reglas';
import type { CotizacionCompleta } from './tipos';

/** Lo que la venta toma de la cotización; los pagos y el actor los pone la caja. */
export type VentaDeCotizacion = Pick<EntradaRegistrarVenta, 'renglones' | 'clienteId' | 'cotizacionId'> & {
  renglones: RenglonVenta[];
  /** El número para el aviso de la terminal. */
  numero: string;
};

/** Los renglones de la cotización como renglones de venta: los de paquete por su número de paquetes. */
export function ventaDeCotizacion(completa: CotizacionCompleta): VentaDeCotizacion {
  const renglones = completa.renglones.map((r): RenglonVenta =>
    r.presentacion
      ? { articuloId: r.articuloId, presentacionId: r.presentacion.id, cantidadPresentaciones: r.presentacion.cantidad }
      : { articuloId: r.articuloId, cantidadMilesimas: r.cantidadMilesimas },
  );
  return {
    renglones,
    clienteId: completa.cotizacion.clienteId,
    cotizacionId: completa.cotizacion.id,
    numero: numeroCotizacion(completa.cotizacion.folio),
  };
}

export type CotizacionParaVenta =
  | { tipo: 'lista'; venta: VentaDeCotizacion; vigente: boolean }
  | { tipo: 'rechazada'; mensaje: string };

/** La cotización leída otra vez para llevarla a la terminal, o el aviso de por qué no. */
export async function leerCotizacionParaVenta(
  negocioId: string,
  cotizacionId: string,
  d: Pick<DependenciasCotizaciones, 'repositorio' | 'reloj' | 'zonaHoraria'>,
): Promise<CotizacionParaVenta> {
  const completa = await d.repositorio.buscarCotizacion(negocioId, cotizacionId);
  if (!completa || completa.cotizacion.anuladoEn !== null) {
    return { tipo: 'rechazada', mensaje: 'Esa cotización ya no existe o está anulada.' };
  }
  if (await d.repositorio.estaVendida(negocioId, cotizacionId)) return { tipo: 'rechazada', mensaje: 'Esa cotización ya se vendió.' };
  const hoy = diaEnZona(d.reloj(), d.zonaHoraria);
  return { tipo: 'lista', venta: ventaDeCotizacion(completa), vigente: completa.cotizacion.vigenteHasta >= hoy };
}
