// Lo que las pantallas de ventas del día y de devoluciones calculan sin leer
// nada: el filtro de la lista, las etiquetas, las cantidades que se escriben y
// lo que suma cada pasada del lector.
import type { Tono } from '../../../kit';
import {
  ErrorDominio,
  fechaCorta,
  fechaLocal,
  formatearCantidad,
  formatearPesos,
  interpretarCantidad,
  milesimasPorUnidad,
  nombreDia,
} from '../../../nucleo';
import type { VentaCompleta, VentaDelPeriodo } from '../lecturas';
import type { FormaDevolucion, VentaParaCambio } from '../tipos';

export type FiltroPago = 'todas' | FormaDevolucion;

const etiquetasMetodo: Readonly<Record<string, string>> = { efectivo: 'Efectivo', transferencia: 'Transferencia', fiado: 'Fiado' };

/** Los métodos de pago de una venta de la lista ("efectivo, fiado"). */
export function metodosDe(venta: Pick<VentaDelPeriodo, 'formas'>): string[] {
  return venta.formas === '' ? [] : venta.formas.split(', ');
}

export function etiquetaMetodo(metodo: string): string {
  return etiquetasMetodo[metodo] ?? metodo;
}

/** "Efectivo", "Efectivo y transferencia", "—" sin cobros. */
export function etiquetaPago(metodos: readonly string[]): string {
  const [primero, ...resto] = metodos.map(etiquetaMetodo);
  if (primero === undefined) return '—';
  return [primero, ...resto.map((t) => t.toLocaleLowerCase('es-MX'))].join(' y ');
}

/** Lo buscado sin mayúsculas, sin el "#" del principio ni los ceros a la izquierda. */
export function textoBuscado(texto: string): string {
  return texto.trim().toLocaleLowerCase('es-MX').replace(/^#/, '').replace(/^0+/, '');
}

/** Coincide por los dígitos del folio o el nombre de quien atendió, y por la forma de pago. */
export function filtrarVentas(ventas: readonly VentaDelPeriodo[], busqueda: string, pago: FiltroPago): VentaDelPeriodo[] {
  const q = textoBuscado(busqueda);
  return ventas.filter(
    (v) =>
      (q === '' || String(v.folio).includes(q) || v.usuario.toLocaleLowerCase('es-MX').includes(q)) &&
      (pago === 'todas' || metodosDe(v).includes(pago)),
  );
}

export function estadoVenta(v: Pick<VentaDelPeriodo, 'anuladoEn' | 'devueltoCentavos' | 'formas'>): { texto: string; tono: Tono } {
  if (v.anuladoEn !== null) return { texto: 'Cancelada', tono: 'rojo' };
  if (v.devueltoCentavos > 0) return { texto: `Devuelto ${formatearPesos(v.devueltoCentavos)}`, tono: 'ambar' };
  if (metodosDe(v).includes('fiado')) return { texto: 'Fiado', tono: 'violeta' };
  return { texto: 'Pagada', tono: 'verde' };
}

/** "Hoy, sábado 27 dic" o "Viernes 26 dic". */
export function textoDia(dia: string, hoy: string): string {
  const fecha = fechaLocal(dia);
  const base = `${nombreDia(fecha)} ${fechaCorta(fecha, fechaLocal(hoy))}`;
  return dia === hoy ? `Hoy, ${base}` : base.charAt(0).toLocaleUpperCase('es-MX') + base.slice(1);
}

// ---- Devoluciones ----

/** Un renglón de la venta tal como lo muestra y lo marca la pantalla de devoluciones. */
export interface LineaDevolucion {
  id: string;
  nombre: string;
  codigo: string | null;
  /** Piezas por paquete, o null en un renglón suelto: los paquetes se cuentan y escriben en paquetes. */
  factorMilesimas: number | null;
  cantidadMilesimas: number;
  devueltaMilesimas: number;
  restanteMilesimas: number;
  pagadoCentavos: number;
}

export function lineasDevolucion(completa: VentaCompleta): LineaDevolucion[] {
  return completa.registro.detalles.map((d) => {
    const devuelta = completa.devueltas[d.id] ?? 0;
    const producto = d.nombreArticulo ?? 'Producto';
    return {
      id: d.id,
      nombre: d.presentacion ? `${d.presentacion.nombre} · ${producto}` : producto,
      codigo: completa.codigos[d.id] ?? null,
      factorMilesimas: d.presentacion?.factorMilesimas ?? null,
      cantidadMilesimas: d.cantidadMilesimas,
      devueltaMilesimas: devuelta,
      restanteMilesimas: Math.max(0, d.cantidadMilesimas - devuelta),
      pagadoCentavos: d.importeCentavos - d.descuentoCentavos,
    };
  });
}

/** La cantidad como se lee en pantalla: paquetes en un renglón de paquete, unidades en uno suelto. */
export function textoCantidad(linea: Pick<LineaDevolucion, 'factorMilesimas'>, milesimas: number): string {
  if (linea.factorMilesimas === null) return formatearCantidad(milesimas);
  return formatearCantidad(Math.round((milesimas * milesimasPorUnidad) / linea.factorMilesimas));
}

/** Lo escrito en "Cuántos regresa" en milésimas de la unidad del producto, o null si no se entiende. */
export function cantidadEscrita(linea: Pick<LineaDevolucion, 'factorMilesimas'>, texto: string): number | null {
  const n = interpretarCantidad(texto);
  if (n === null) return null;
  if (linea.factorMilesimas === null) return n;
  const milesimas = (n * linea.factorMilesimas) / milesimasPorUnidad;
  return Number.isSafeInteger(milesimas) ? milesimas : null;
}

/** Un paquete, o una pieza (o lo que quede si es menos). */
function paso(linea: LineaDevolucion): number {
  return Math.min(linea.factorMilesimas ?? milesimasPorUnidad, linea.restanteMilesimas);
}

/** Lo que se propone al marcar un renglón: un paquete, una pieza si lo que queda son piezas enteras, o todo lo que queda. */
export function cantidadInicial(linea: LineaDevolucion): number {
  if (linea.factorMilesimas !== null || linea.restanteMilesimas % milesimasPorUnidad === 0) return paso(linea);
  return linea.restanteMilesimas;
}

export interface Marca {
  cantidad: string;
  motivo: string;
}

export type Marcas = Readonly<Record<string, Marca>>;

/**
 * Una pasada del lector: el primer renglón con ese código al que aún le queda
 * algo suma un paso, sin pasar de lo que queda. Null si ninguno.
 */
export function marcarPorCodigo(lineas: readonly LineaDevolucion[], marcas: Marcas, codigo: string): Marcas | null {
  const buscado = codigo.trim();
  if (buscado === '') return null;
  for (const linea of lineas) {
    if (linea.codigo !== buscado || linea.restanteMilesimas <= 0) continue;
    const marca = marcas[linea.id];
    const ya = marca ? (cantidadEscrita(linea, marca.cantidad) ?? 0) : 0;
    if (marca && ya >= linea.restanteMilesimas) continue;
    const nueva = Math.min(linea.restanteMilesimas, Math.max(0, ya) + paso(linea));
    return { ...marcas, [linea.id]: { cantidad: textoCantidad(linea, nueva), motivo: marca?.motivo ?? '' } };
  }
  return null;
}

export function marcarTodo(lineas: readonly LineaDevolucion[], marcas: Marcas): Marcas {
  const todas: Record<string, Marca> = { ...marcas };
  for (const l of lineas) {
    if (l.restanteMilesimas > 0) todas[l.id] = { cantidad: textoCantidad(l, l.restanteMilesimas), motivo: marcas[l.id]?.motivo ?? '' };
  }
  return todas;
}

/** La forma que se ofrece primero: la cuenta si la hay, si no el efectivo, si no la transferencia. */
export function formasOfrecidas(venta: Pick<VentaParaCambio, 'fiadoCentavos' | 'efectivoCentavos'>): FormaDevolucion[] {
  const formas: FormaDevolucion[] = [];
  if (venta.fiadoCentavos > 0) formas.push('fiado');
  if (venta.efectivoCentavos > 0) formas.push('efectivo');
  formas.push('transferencia');
  return formas;
}

/** Los renglones marcados como los pide `devolverVenta`; una cantidad ilegible hace fallar la cuenta. */
export function renglonesMarcados(lineas: readonly LineaDevolucion[], marcas: Marcas): { detalleId: string; cantidadMilesimas: number; motivo: string }[] {
  return lineas.flatMap((l) => {
    const m = marcas[l.id];
    if (!m) return [];
    const cantidad = cantidadEscrita(l, m.cantidad);
    if (cantidad === null) throw new ErrorDominio('devolucion_excede', `Cantidad ilegible: ${m.cantidad}`);
    return [{ detalleId: l.id, cantidadMilesimas: cantidad, motivo: m.motivo }];
  });
}
