// Lo que la pantalla de cotizaciones lee de una vez: la lista con su estado de
// hoy, el catálogo de venta (solo los paquetes que se venden, sin promociones),
// los clientes y las listas de precios activas.
import { diaEnZona, zonaHorariaNegocio } from '../../nucleo';
import { leerClientesConSaldo, type ClienteConSaldo } from '../clientes';
import { listarCatalogo } from '../inventario';
import { leerListasPrecios } from '../precios';
import { prepararCatalogo, quitarPresentacionesNoVendibles, type CatalogoTerminal } from '../ventas';
import { leerCotizaciones, type AdaptadorCotizaciones } from './repositorio';
import type { CotizacionListada } from './tipos';

export interface DatosPantallaCotizaciones {
  hoy: string;
  cotizaciones: CotizacionListada[];
  catalogo: CatalogoTerminal;
  clientes: ClienteConSaldo[];
  listasActivas: ReadonlySet<string>;
}

export async function cargarDatosCotizaciones(
  adaptador: AdaptadorCotizaciones,
  negocioId: string,
  ahora: Date = new Date(),
): Promise<DatosPantallaCotizaciones> {
  const hoy = diaEnZona(ahora, zonaHorariaNegocio);
  const [cotizaciones, catalogo, clientes, listas] = await Promise.all([
    leerCotizaciones(adaptador, negocioId, hoy),
    listarCatalogo(adaptador, negocioId),
    leerClientesConSaldo(adaptador, negocioId, ahora, zonaHorariaNegocio),
    leerListasPrecios(adaptador, negocioId),
  ]);
  // La cotización guarda el precio sin promoción.
  const productos = catalogo.map((a) => ({ ...quitarPresentacionesNoVendibles(a), promocion: null }));
  return {
    hoy,
    cotizaciones,
    catalogo: prepararCatalogo(productos),
    clientes,
    listasActivas: new Set(listas.filter((l) => l.anuladoEn === null).map((l) => l.id)),
  };
}

/** La lista de precios con la que se cotiza a un cliente: la suya solo si sigue activa. */
export function listaActivaDe(clientes: readonly ClienteConSaldo[], listasActivas: ReadonlySet<string>, clienteId: string | null): string | null {
  if (clienteId === null) return null;
  const lista = clientes.find((c) => c.id === clienteId)?.listaPreciosId ?? null;
  return lista !== null && listasActivas.has(lista) ? lista : null;
}
