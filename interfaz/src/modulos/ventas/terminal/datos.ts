// La carga de la terminal: todo lo que muestra, leído de una vez. Se repite
// después de cada venta, de poner o retomar un ticket en espera, de dar de
// alta a un cliente, de abrir la caja y al cerrar el corte.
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

/**
 * Después de una venta solo cambian la existencia (y con ella las caducidades)
 * de lo vendido y, si hubo cliente, su saldo. Si cambió el día, las
 * promociones de hoy son otras: entonces se lee todo otra vez.
 */
export async function recargarTrasVenta(
  adaptador: Adaptador,
  negocioId: string,
  antes: DatosTerminal,
  vendidos: readonly string[],
  conCliente: boolean,
  ahora: Date = new Date(),
): Promise<DatosTerminal> {
  const hoy = diaEnZona(ahora, zonaHorariaNegocio);
  if (hoy !== antes.hoy) return cargarDatosTerminal(adaptador, negocioId, ahora);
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
    for (const [id, texto] of await leerCaducidades(adaptador, negocioId, conLotes, hoy)) caducidades.set(id, texto);
  }
  return { ...antes, catalogo: actualizarProductos(antes.catalogo, cambiados), clientes, resumen, caducidades };
}
