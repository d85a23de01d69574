// Las alertas de la tienda: se calculan cada vez, nunca se guardan. De aquí
// salen la campana, la insignia del inventario, "Pendientes", "Por hacer" y
// los avisos del panel de acceso.
import { fechaNumerica, formatearCantidad, formatearPesos, zonaHorariaNegocio, diaEnZona } from '../../nucleo';
import { repartirExistenciaEnLotes, resumirCaducidad, type ResumenCaducidad } from '../../modulos/existencias';
import { leerClientesConSaldo } from '../../modulos/clientes';
import { leerProveedoresConSaldo } from '../../modulos/compras';
import type { AdaptadorBase } from '../../plataforma/baseDatos';
import {
  leerCaducidadesAlertas,
  leerExistenciasAlertas,
  RENGLONES_ALERTA,
  type CuentaAlerta,
  type ProductoAlerta,
} from './repositorioAlertas';

export type IdAlerta = 'caducados' | 'agotados' | 'stock-bajo' | 'por-caducar' | 'fiado-vencido' | 'proveedores';

export interface Alerta {
  id: IdAlerta;
  tono: 'rojo' | 'ambar';
  titulo: string;
  ir: { moduloId: string; opcion: string; texto: string };
  /** Las claves de las entradas leídas (las de los renglones en las alertas de existencias). */
  claves: string[];
  /** Cuántas claves distintas tiene la alerta entera. */
  distintas: number;
  renglones: string[];
  mas: number;
}

export interface EntradaAlerta {
  clave: string;
  texto: string;
}

const IR = {
  lotes: { moduloId: 'inventario', opcion: 'Lotes y caducidades', texto: 'Ver lotes' },
  comprar: { moduloId: 'compras', opcion: 'Sugerencia de compra', texto: 'Ver qué comprar' },
  fiado: { moduloId: 'clientes', opcion: 'Fiado y abonos', texto: 'Ver fiado' },
  pagar: { moduloId: 'contabilidad', opcion: 'Cuentas por pagar', texto: 'Ver cuentas por pagar' },
} as const;

const TITULOS: Readonly<Record<IdAlerta, { tono: Alerta['tono']; titulo: string; ir: Alerta['ir'] }>> = {
  caducados: { tono: 'rojo', titulo: 'Productos caducados', ir: IR.lotes },
  agotados: { tono: 'rojo', titulo: 'Productos agotados', ir: IR.comprar },
  'stock-bajo': { tono: 'ambar', titulo: 'Por acabarse', ir: IR.comprar },
  'por-caducar': { tono: 'ambar', titulo: 'Por caducar', ir: IR.lotes },
  'fiado-vencido': { tono: 'ambar', titulo: 'Fiado vencido', ir: IR.fiado },
  proveedores: { tono: 'ambar', titulo: 'Lo que debes a proveedores', ir: IR.pagar },
};

export const ORDEN_ALERTAS: readonly IdAlerta[] = ['caducados', 'agotados', 'stock-bajo', 'por-caducar', 'fiado-vencido', 'proveedores'];

/** Una alerta con todas sus entradas en memoria. */
function alertaCompleta(id: IdAlerta, entradas: readonly EntradaAlerta[]): Alerta | null {
  if (entradas.length === 0) return null;
  const claves = entradas.map((e) => e.clave);
  return {
    id,
    ...TITULOS[id],
    claves,
    distintas: new Set(claves).size,
    renglones: entradas.slice(0, RENGLONES_ALERTA).map((e) => e.texto),
    mas: Math.max(0, entradas.length - RENGLONES_ALERTA),
  };
}

/** Una alerta de la que solo se leyeron los primeros renglones y la cuenta. */
function alertaContada(id: IdAlerta, cuenta: CuentaAlerta, primeras: readonly EntradaAlerta[]): Alerta | null {
  if (cuenta.total === 0) return null;
  const mostradas = primeras.slice(0, RENGLONES_ALERTA);
  return {
    id,
    ...TITULOS[id],
    claves: mostradas.map((e) => e.clave),
    distintas: cuenta.distintos,
    renglones: mostradas.map((e) => e.texto),
    mas: Math.max(0, cuenta.total - mostradas.length),
  };
}

const unidad = (p: Pick<ProductoAlerta, 'unidadAbreviatura'>) => p.unidadAbreviatura ?? 'pza';

export function textoStockBajo(p: ProductoAlerta): string {
  return `${p.nombre}: quedan ${formatearCantidad(p.existenciaMilesimas)} ${unidad(p)} (mínimo ${formatearCantidad(p.minimoMilesimas ?? 0)} ${unidad(p)})`;
}

export interface CaducidadProducto {
  nombre: string;
  resumen: ResumenCaducidad;
}

function entradaCaducidad(c: CaducidadProducto): EntradaAlerta {
  return {
    clave: `${c.nombre}:${c.resumen.caducidad}`,
    texto: `${c.nombre}: ${formatearCantidad(c.resumen.cantidadMilesimas)} con fecha del ${fechaNumerica(c.resumen.caducidad)}`,
  };
}

export interface DatosAlertas {
  agotados: { cuenta: CuentaAlerta; primeros: ProductoAlerta[] };
  bajos: { cuenta: CuentaAlerta; primeros: ProductoAlerta[] };
  /** En orden del catálogo. */
  caducidades: CaducidadProducto[];
  clientes: { nombre: string; vencidoCentavos: number; diasVencido: number }[];
  proveedores: { nombre: string; saldoCentavos: number }[];
}

/** Arma las alertas, en el orden fijo, sin las que no tienen entradas. */
export function armarAlertas(d: DatosAlertas): Alerta[] {
  const caducados = d.caducidades.filter((c) => c.resumen.tipo === 'caducado').map(entradaCaducidad);
  const porCaducar = d.caducidades
    .map((c, i) => ({ c, i }))
    .filter(({ c }) => c.resumen.tipo === 'por_caducar')
    .sort((a, b) => a.c.resumen.dias - b.c.resumen.dias || a.i - b.i)
    .map(({ c }) => entradaCaducidad(c));
  const fiado = d.clientes
    .filter((c) => c.vencidoCentavos > 0)
    .map((c, i) => ({ c, i }))
    .sort((a, b) => b.c.vencidoCentavos - a.c.vencidoCentavos || a.i - b.i)
    .map(({ c }) => ({
      clave: c.nombre,
      texto: `${c.nombre}: ${formatearPesos(c.vencidoCentavos)} vencidos hace ${c.diasVencido} día(s)`,
    }));
  const deudas = d.proveedores
    .filter((p) => p.saldoCentavos > 0)
    .map((p, i) => ({ p, i }))
    .sort((a, b) => b.p.saldoCentavos - a.p.saldoCentavos || a.i - b.i)
    .map(({ p }) => ({ clave: p.nombre, texto: `${p.nombre}: le debes ${formatearPesos(p.saldoCentavos)}` }));
  const lista = [
    alertaCompleta('caducados', caducados),
    alertaContada('agotados', d.agotados.cuenta, d.agotados.primeros.map((p) => ({ clave: p.nombre, texto: p.nombre }))),
    alertaContada('stock-bajo', d.bajos.cuenta, d.bajos.primeros.map((p) => ({ clave: p.nombre, texto: textoStockBajo(p) }))),
    alertaCompleta('por-caducar', porCaducar),
    alertaCompleta('fiado-vencido', fiado),
    alertaCompleta('proveedores', deudas),
  ];
  return lista.filter((a): a is Alerta => a !== null);
}

type Adaptador = Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>;

export interface LecturaAlertas {
  alertas: Alerta[];
  /** Productos vigentes del catálogo (el panel de acceso lo usa para sus consejos). */
  productos: number;
}

/** Lee lo necesario y arma las alertas; también dice cuántos productos hay. */
export async function leerAlertas(adaptador: Adaptador, negocioId: string, ahora: Date = new Date()): Promise<LecturaAlertas> {
  const [existencias, caducidad, clientes, proveedores] = await Promise.all([
    leerExistenciasAlertas(adaptador, negocioId),
    leerCaducidadesAlertas(adaptador, negocioId),
    leerClientesConSaldo(adaptador, negocioId, ahora, zonaHorariaNegocio),
    leerProveedoresConSaldo(adaptador, negocioId),
  ]);
  const hoy = diaEnZona(ahora, zonaHorariaNegocio);
  const porProducto = new Map<string, typeof caducidad.lotes>();
  for (const l of caducidad.lotes) {
    const grupo = porProducto.get(l.articuloId);
    if (grupo) grupo.push(l);
    else porProducto.set(l.articuloId, [l]);
  }
  const caducidades: CaducidadProducto[] = [];
  for (const p of caducidad.productos) {
    const { lotes } = repartirExistenciaEnLotes(p.existenciaMilesimas, porProducto.get(p.id) ?? []);
    const resumen = resumirCaducidad(lotes, hoy, p.diasAviso);
    if (resumen) caducidades.push({ nombre: p.nombre, resumen });
  }
  const alertas = armarAlertas({
    agotados: existencias.agotados,
    bajos: existencias.bajos,
    caducidades,
    clientes,
    proveedores,
  });
  return { alertas, productos: existencias.productos };
}

export async function construirAlertas(adaptador: Adaptador, negocioId: string, ahora: Date = new Date()): Promise<Alerta[]> {
  return (await leerAlertas(adaptador, negocioId, ahora)).alertas;
}

const DE_INVENTARIO: ReadonlySet<IdAlerta> = new Set(['agotados', 'stock-bajo', 'caducados', 'por-caducar']);

/** La insignia del inventario: claves distintas de las cuatro alertas de existencias. */
export function contarDeInventario(alertas: readonly Alerta[]): number {
  return alertas.filter((a) => DE_INVENTARIO.has(a.id)).reduce((s, a) => s + a.distintas, 0);
}

/** El detalle de una alerta en la campana: su primer renglón y cuántas más. */
export function detalleAlerta(a: Pick<Alerta, 'renglones' | 'mas'>): string {
  const primero = a.renglones[0] ?? '';
  const resto = a.renglones.length - 1 + a.mas;
  return resto > 0 ? `${primero} y ${resto} más` : primero;
}
