// La carga de la terminal: todo lo que muestra, leído de una vez al abrirla.
// Después de una venta, de poner, retomar o cancelar un ticket en espera, de
// dar de alta a un cliente, de abrir la caja o de cerrar el corte se vuelve a
// leer solo lo que ese paso cambió.
import { diaEnZona, zonaHorariaNegocio } from '../../../nucleo';
import type { AdaptadorBase } from '../../../plataforma/baseDatos';
import { leerResumenSesion, leerReglaCorte, leerSesionAbierta, leerUltimoCorte, leerVentaSinExistencias, type ReglaCorte, type ResumenSesion, type SesionCaja } from '../../caja';
import { leerClientesConSaldo, type ClienteConSaldo } from '../../clientes';
import { consejoCaducidad, leerLotesPorArticulo, resumirCaducidad } from '../../existencias';
import { listarCatalogo } from '../../inventario';
import { leerListasPrecios, leerPromociones, type ListaPrecios, type Promocion } from '../../precios';
import { leerIva } from '../registrar';
import { actualizarProductos, prepararCatalogo, productosTerminal, type CatalogoTerminal } from './catalogo';
import { leerTicketsEspera, type TicketEspera } from './espera';
import type { ProductoTerminal } from './tipos';

type Adaptador = Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>;

export interface DatosTerminal {
  sesion: SesionCaja | null;
  resumen: ResumenSesion | null;
  catalogo: CatalogoTerminal;
  iva: number;
  reglaCorte: ReglaCorte;
  venderSinExistencias: boolean;
  tickets: TicketEspera[];
  clientes: ClienteConSaldo[];
  listas: ListaPrecios[];
  promociones: Promocion[];
  hoy: string;
  /** Lo que quedó en el cajón en el último corte, si no hay caja abierta. */
  dejadoCentavos: number | null;
  /** Por producto con lotes: el consejo de caducidad. */
  caducidades: ReadonlyMap<string, string>;
}

async function leerCaducidades(adaptador: Adaptador, negocioId: string, productos: readonly ProductoTerminal[], hoy: string): Promise<Map<string, string>> {
  const conCaducidad = productos.filter((p) => p.tieneCaducidad);
  const avisos = new Map<string, string>();
  if (conCaducidad.length === 0) return avisos;
  const lotes = await leerLotesPorArticulo(adaptador, negocioId, conCaducidad);
  for (const p of conCaducidad) {
    const resumen = resumirCaducidad(lotes.get(p.id) ?? [], hoy, p.diasAvisoCaducidad);
    if (resumen) avisos.set(p.id, consejoCaducidad(resumen, p.unidadAbreviatura));
  }
  return avisos;
}

export async function cargarDatosTerminal(adaptador: Adaptador, negocioId: string, ahora: Date = new Date()): Promise<DatosTerminal> {
  const hoy = diaEnZona(ahora, zonaHorariaNegocio);
  const [sesion, catalogo, iva, reglaCorte, venderSinExistencias, tickets, clientes, listas, promociones] = await Promise.all([
    leerSesionAbierta(adaptador, negocioId),
    listarCatalogo(adaptador, negocioId),
    leerIva(adaptador, negocioId),
    leerReglaCorte(adaptador, negocioId),
    leerVentaSinExistencias(adaptador, negocioId),
    leerTicketsEspera(adaptador, negocioId),
    leerClientesConSaldo(adaptador, negocioId, ahora, zonaHorariaNegocio),
    leerListasPrecios(adaptador, negocioId),
    leerPromociones(adaptador, negocioId),
  ]);
  const productos = productosTerminal(catalogo, promociones, hoy);
  const [resumen, ultimo, caducidades] = await Promise.all([
    sesion ? leerResumenSesion(adaptador, negocioId, sesion.id) : Promise.resolve(null),
    sesion ? Promise.resolve(null) : leerUltimoCorte(adaptador, negocioId),
    leerCaducidades(adaptador, negocioId, productos, hoy),
  ]);
  return {
    sesion,
    resumen,
    catalogo: prepararCatalogo(productos),
    iva,
    reglaCorte,
    venderSinExistencias,
    tickets,
    clientes,
    listas: listas.filter((l) => l.anuladoEn === null),
    promociones,
    hoy,
    dejadoCentavos: ultimo?.dejadoCentavos ?? null,
    caducidades,
  };
}

/** La existencia de los productos dados, sin releer el catálogo entero. */
export async function leerExistencias(adaptador: Adaptador, negocioId: string, ids: readonly string[]): Promise<Map<string, number>> {
  const distintos = [...new Set(ids)];
  const mapa = new Map<string, number>(distintos.map((id) => [id, 0]));
  if (distintos.length === 0) return mapa;
  const filas = await adaptador.consultar(
    'SELECT articulo_id, coalesce(sum(cantidad_milesimas), 0) AS existencia FROM movimiento_inventario ' +
      `WHERE negocio_id = ? AND articulo_id IN (${distintos.map(() => '?').join(', ')}) GROUP BY articulo_id`,
    [negocioId, ...distintos],
  );
  for (const f of filas) {
    if (typeof f.articulo_id === 'string' && typeof f.existencia === 'number') mapa.set(f.articulo_id, f.existencia);
  }
  return mapa;
}

/** Lo que cambió desde la última carga: de ello depende qué se vuelve a leer. */
export type CambioTerminal =
  /** Una venta guardada: la existencia de lo vendido, el resumen de la caja y, con cliente, los saldos. */
  | { tipo: 'venta'; vendidos: readonly string[]; conCliente: boolean }
  /** Se puso, retomó o canceló un ticket en espera: no mueven dinero ni existencias. */
  | { tipo: 'espera' }
  /** Un cliente nuevo. */
  | { tipo: 'cliente' }
  /** Se abrió la caja o se cerró el corte (que también puede abrirla). */
  | { tipo: 'caja' };

/**
 * Vuelve a leer solo lo que cambió. Si cambió el día, las promociones de hoy,
 * las caducidades y los vencidos de los clientes son otros: entonces se lee todo.
 */
export async function recargarTerminal(
  adaptador: Adaptador,
  negocioId: string,
  antes: DatosTerminal,
  cambio: CambioTerminal,
  ahora: Date = new Date(),
): Promise<DatosTerminal> {
  const hoy = diaEnZona(ahora, zonaHorariaNegocio);
  if (hoy !== antes.hoy) return cargarDatosTerminal(adaptador, negocioId, ahora);
  switch (cambio.tipo) {
    case 'venta':
      return trasVenta(adaptador, negocioId, antes, cambio.vendidos, cambio.conCliente, ahora);
    case 'espera':
      return { ...antes, tickets: await leerTicketsEspera(adaptador, negocioId) };
    case 'cliente':
      return { ...antes, clientes: await leerClientesConSaldo(adaptador, negocioId, ahora, zonaHorariaNegocio) };
    case 'caja': {
      const sesion = await leerSesionAbierta(adaptador, negocioId);
      const [resumen, ultimo] = await Promise.all([
        sesion ? leerResumenSesion(adaptador, negocioId, sesion.id) : Promise.resolve(null),
        sesion ? Promise.resolve(null) : leerUltimoCorte(adaptador, negocioId),
      ]);
      return { ...antes, sesion, resumen, dejadoCentavos: ultimo?.dejadoCentavos ?? null };
    }
  }
}

// Después de una venta solo cambian la existencia (y con ella las caducidades)
// de lo vendido, el resumen de la caja y, si hubo cliente, su saldo.
async function trasVenta(
  adaptador: Adaptador,
  negocioId: string,
  antes: DatosTerminal,
  vendidos: readonly string[],
  conCliente: boolean,
  ahora: Date,
): Promise<DatosTerminal> {
  const [existencias, clientes, resumen] = await Promise.all([
    leerExistencias(adaptador, negocioId, vendidos),
    conCliente ? leerClientesConSaldo(adaptador, negocioId, ahora, zonaHorariaNegocio) : Promise.resolve(antes.clientes),
    antes.sesion ? leerResumenSesion(adaptador, negocioId, antes.sesion.id) : Promise.resolve(antes.resumen),
  ]);
  const cambiados: ProductoTerminal[] = [];
  for (const [id, existencia] of existencias) {
    const p = antes.catalogo.porId.get(id);
    if (p) cambiados.push({ ...p, existenciaMilesimas: existencia });
  }
  const caducidades = new Map(antes.caducidades);
  const conLotes = cambiados.filter((p) => p.tieneCaducidad);
  if (conLotes.length > 0) {
    for (const p of conLotes) caducidades.delete(p.id);
    for (const [id, texto] of await leerCaducidades(adaptador, negocioId, conLotes, antes.hoy)) caducidades.set(id, texto);
  }
  return { ...antes, catalogo: actualizarProductos(antes.catalogo, cambiados), clientes, resumen, caducidades };
}
