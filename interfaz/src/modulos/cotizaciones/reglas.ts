// Reglas de la cotización: vigencia, estado, número y cómo se arman y se
// ponen precio a sus renglones. Los precios salen de las mismas funciones que
// usa la venta, sin promociones: la cotización guarda el precio de lista.
import { diaEnZona, ErrorDominio, esEnteroSeguro, fechaNumerica, formatearCantidad, interpretarDia, restarDias, type CodigoError, type GeneradorId, type Reloj, calcularCuenta, calcularImporteRenglon, type RenglonCalculo } from '../../nucleo';
import { resolverPrecio, respetarPrecioCotizado, type ParPrecios } from '../ventas';
import type { ArticuloParaVenta } from '../ventas';
import type { Cotizacion, EstadoCotizacion, PresentacionCotizada, RenglonCotizacion, RenglonPedido } from './tipos';

/** Clave de permiso de las cotizaciones. */
export const CLAVE_COTIZACIONES = 'ventas.cotizaciones';

export const limitesCotizacion = Object.freeze({ nombreCliente: 80, nota: 200, vigenciaMaximaDias: 365, vigenciaPorOmisionDias: 7 });

export const MOTIVO_RENGLON_QUITADO = 'Se quitó de la cotización';

export const PUBLICO_GENERAL = 'Público en general';

export const etiquetasEstadoCotizacion: Readonly<Record<EstadoCotizacion, string>> = Object.freeze({
  vigente: 'Vigente',
  vencida: 'Vencida',
  vendida: 'Vendida',
  anulada: 'Anulada',
});

function falla(codigo: CodigoError, mensaje: string): ErrorDominio {
  return new ErrorDominio(codigo, mensaje);
}

/** El día n días después, por aritmética de calendario. */
export function sumarDias(dia: string, n: number): string {
  return restarDias(dia, -n);
}

/** Hoy en el calendario del negocio más la vigencia por omisión. */
export function vigenciaPorOmision(ahora: string, zona: string): string {
  return sumarDias(diaEnZona(ahora, zona), limitesCotizacion.vigenciaPorOmisionDias);
}

/** Un día real "AAAA-MM-DD" de hoy a un año; si no, `vigencia_invalida`. */
export function validarVigencia(fecha: unknown, hoy: string): string {
  if (typeof fecha !== 'string' || interpretarDia(fecha) === null) throw falla('vigencia_invalida', 'La vigencia no es una fecha');
  // Los días AAAA-MM-DD se comparan bien como texto.
  if (fecha < hoy || fecha > sumarDias(hoy, limitesCotizacion.vigenciaMaximaDias)) {
    throw falla('vigencia_invalida', `La vigencia ${fecha} no cae de hoy a un año`);
  }
  return fecha;
}

// Vive en el núcleo: también lo muestra la terminal de venta.
export { numeroCotizacion } from '../../nucleo';

/** El estado en un día del negocio; gana el primero que aplica. */
export function estadoCotizacion(cotizacion: Pick<Cotizacion, 'anuladoEn' | 'vigenteHasta'>, vendida: boolean, hoy: string): EstadoCotizacion {
  if (cotizacion.anuladoEn !== null) return 'anulada';
  if (vendida) return 'vendida';
  if (cotizacion.vigenteHasta < hoy) return 'vencida';
  return 'vigente';
}

export function textoVigencia(vigenteHasta: string, hoy: string): string {
  if (vigenteHasta < hoy) return `Venció el ${fechaNumerica(vigenteHasta)}`;
  if (vigenteHasta === hoy) return 'Vale hasta hoy';
  if (vigenteHasta === sumarDias(hoy, 1)) return 'Vale hasta mañana';
  return `Vale hasta el ${fechaNumerica(vigenteHasta)}`;
}

/** Texto recortado; vacío da null; más largo que `maximo` lanza `codigo`. */
export function textoOpcional(texto: string | null | undefined, maximo: number, codigo: CodigoError): string | null {
  if (texto == null) return null;
  const limpio = texto.trim();
  if (limpio === '') return null;
  if ([...limpio].length > maximo) throw falla(codigo, `El texto pasa de ${String(maximo)} caracteres`);
  return limpio;
}

// ---------------------------------------------------------------- renglones

function calculoDe(r: Pick<RenglonCotizacion, 'cantidadMilesimas' | 'precioUnitarioCentavos' | 'ivaPuntosBase' | 'presentacion'>): RenglonCalculo {
  return {
    cantidadMilesimas: r.cantidadMilesimas,
    precioUnitarioCentavos: r.precioUnitarioCentavos,
    ivaPuntosBase: r.ivaPuntosBase,
    presentacion: r.presentacion,
  };
}

/** El IVA contenido en los renglones, como en una venta sin descuento. */
export function ivaDeCotizacion(renglones: readonly RenglonCotizacion[]): number {
  return calcularCuenta(renglones.map(calculoDe)).ivaCentavos;
}

export interface FilaCotizacion {
  cantidad: string;
  descripcion: string;
  precioCentavos: number;
  importeCentavos: number;
}

/** Cómo se muestra cada renglón: suelto por cantidad, paquete por número de paquetes. */
export function filasCotizacion(renglones: readonly RenglonCotizacion[]): FilaCotizacion[] {
  return renglones.map((r) => {
    const p = r.presentacion;
    if (!p) {
      return {
        cantidad: formatearCantidad(r.cantidadMilesimas),
        descripcion: r.nombreArticulo,
        precioCentavos: r.precioUnitarioCentavos,
        importeCentavos: r.importeCentavos,
      };
    }
    return {
      cantidad: String(p.cantidad),
      descripcion: `${p.nombre} · ${r.nombreArticulo}`,
      precioCentavos: p.precioCentavos ?? calcularImporteRenglon(p.factorMilesimas, r.precioUnitarioCentavos),
      importeCentavos: r.importeCentavos,
    };
  });
}

export interface EntradaArmarRenglones {
  negocioId: string;
  cotizacionId: string;
  pedidos: readonly RenglonPedido[];
  /** Los vigentes de la cotización; vacío al crear. */
  guardados: readonly RenglonCotizacion[];
  /** Tal como los leyó `leerArticulosParaVenta`, sin promoción. */
  articulos: readonly ArticuloParaVenta[];
  listaPreciosId: string | null;
  ivaPuntosBase: number;
  /** Precios de hoy en todos los renglones. */
  preciosDeHoy: boolean;
}

export interface RenglonesArmados {
  renglones: RenglonCotizacion[];
  totalCentavos: number;
}

const mismoPaquete = (a: string | null, b: PresentacionCotizada | null) => a === (b?.id ?? null);

/** Lo que el precio de un renglón toma del renglón guardado. */
export type RenglonPrevio = Pick<RenglonCotizacion, 'articuloId' | 'cantidadMilesimas' | 'precioUnitarioCentavos' | 'presentacion'>;

/**
 * El renglón guardado cuyo precio aplica: el mismo renglón si sigue siendo del
 * mismo producto y paquete; si no, cualquiera guardado de ese producto y paquete.
 */
export function renglonPrevio<R extends RenglonPrevio>(
  mismo: R | null,
  guardados: readonly R[],
  articuloId: string,
  presentacionId: string | null,
): R | null {
  if (mismo && mismo.articuloId === articuloId && mismoPaquete(presentacionId, mismo.presentacion)) return mismo;
  return guardados.find((g) => g.articuloId === articuloId && mismoPaquete(presentacionId, g.presentacion)) ?? null;
}

export interface EntradaPrecioRenglon {
  /** El producto vigente, o null si ya no se vende. */
  articulo: ArticuloParaVenta | null;
  presentacionId: string | null;
  cantidadMilesimas: number;
  /** Paquetes en un renglón de paquete; null suelto. */
  paquetes: number | null;
  /** Lo suelto de este producto en toda la cotización, para los escalones. */
  sueltasMilesimas: number;
  previo: RenglonPrevio | null;
  listaPreciosId: string | null;
  preciosDeHoy: boolean;
}

export interface PrecioRenglon {
  par: ParPrecios;
  /** Se quedó el precio ya cotizado porque es menor que el de hoy. */
  respetado: boolean;
}

/**
 * El par de precios de un renglón, el mismo al guardar y en la vista previa del
 * editor: el de hoy (sin promociones, con la lista del cliente) salvo que haya
 * uno guardado del mismo producto y paquete y no se pidan los de hoy; entonces
 * manda la regla de respetar lo cotizado. Un producto que ya no se vende se
 * queda con lo guardado, o null cuando no hay guardado o se piden los de hoy.
 */
export function precioRenglonCotizacion(e: EntradaPrecioRenglon): PrecioRenglon | null {
  const guardado: ParPrecios | null = e.previo
    ? { precioUnitarioCentavos: e.previo.precioUnitarioCentavos, precioPaqueteCentavos: e.previo.presentacion?.precioCentavos ?? null }
    : null;
  if (!e.articulo) {
    if (e.preciosDeHoy || !guardado) return null;
    return { par: guardado, respetado: false };
  }
  const hoy: ParPrecios = {
    precioUnitarioCentavos: resolverPrecio({ ...e.articulo, promocion: null }, e.paquetes === null ? e.sueltasMilesimas : 0, e.listaPreciosId)
      .precioCentavos,
    precioPaqueteCentavos:
      e.presentacionId === null ? null : (e.articulo.presentaciones.find((p) => p.id === e.presentacionId)?.precioCentavos ?? null),
  };
  if (e.preciosDeHoy || !guardado || !e.previo) return { par: hoy, respetado: false };
  const decidido = respetarPrecioCotizado({
    cotizado: guardado,
    hoy,
    cantidadCotizadaMilesimas: e.previo.cantidadMilesimas,
    cantidadMilesimas: e.cantidadMilesimas,
    paquetes: e.paquetes,
  });
  return {
    par: { precioUnitarioCentavos: decidido.precioUnitarioCentavos, precioPaqueteCentavos: decidido.precioPaqueteCentavos },
    respetado: decidido.respetado,
  };
}

export function armarRenglonesCotizacion(
  entrada: EntradaArmarRenglones,
  d: { generarId: GeneradorId; reloj: Reloj },
): RenglonesArmados {
  const { pedidos, guardados } = entrada;
  if (pedidos.length === 0) throw falla('cotizacion_vacia', 'La cotización no tiene renglones');

  const guardadoPorId = new Map(guardados.map((g) => [g.id, g]));
  const idsVistos = new Set<string>();
  const claves = new Set<string>();
  for (const p of pedidos) {
    if (p.id !== null) {
      if (!guardadoPorId.has(p.id) || idsVistos.has(p.id)) throw falla('renglon_no_encontrado', 'Ese renglón no es de la cotización');
      idsVistos.add(p.id);
    }
    const clave = JSON.stringify([p.articuloId, p.presentacionId ?? null]);
    if (claves.has(clave)) throw falla('renglon_repetido', 'El producto se repite');
    claves.add(clave);
  }

  // Un producto cancelado cuenta como ausente.
  const presentes = new Map(entrada.articulos.filter((a) => a.anuladoEn === null).map((a) => [a.id, a]));

  interface Resuelto {
    pedido: RenglonPedido;
    guardado: RenglonCotizacion | null;
    articulo: ArticuloParaVenta | null;
    cantidadMilesimas: number;
    paquete: PresentacionCotizada | null;
  }

  const resueltos = pedidos.map((pedido): Resuelto => {
    if (!esEnteroSeguro(pedido.cantidad) || pedido.cantidad <= 0) throw falla('cantidad_invalida', 'Cantidad inválida');
    const guardado = pedido.id === null ? null : (guardadoPorId.get(pedido.id) ?? null);
    const presentacionId = pedido.presentacionId ?? null;
    const sinCambio =
      guardado !== null &&
      guardado.articuloId === pedido.articuloId &&
      mismoPaquete(presentacionId, guardado.presentacion) &&
      (guardado.presentacion === null ? guardado.cantidadMilesimas === pedido.cantidad : guardado.presentacion.cantidad === pedido.cantidad);
    const articulo = presentes.get(pedido.articuloId) ?? null;

    if (presentacionId === null) {
      if (!articulo && !sinCambio) throw falla('producto_no_encontrado', 'El producto ya no existe');
      if (articulo && !articulo.permiteFraccion && pedido.cantidad % 1000 !== 0) {
        throw falla('cantidad_fraccion', 'Esa unidad solo acepta cantidades enteras');
      }
      return { pedido, guardado, articulo, cantidadMilesimas: pedido.cantidad, paquete: null };
    }

    const actual = articulo?.presentaciones.find((p) => p.id === presentacionId);
    let base: { id: string; nombre: string; factorMilesimas: number };
    if (actual) base = actual;
    else if (sinCambio && guardado.presentacion) base = guardado.presentacion;
    else if (!articulo) throw falla('producto_no_encontrado', 'El producto ya no existe');
    else throw falla('presentacion_no_encontrada', 'Esa presentación ya no existe');
    const cantidadMilesimas = pedido.cantidad * base.factorMilesimas;
    if (!esEnteroSeguro(cantidadMilesimas)) throw falla('cantidad_invalida', 'Son demasiados paquetes');
    return {
      pedido,
      guardado,
      articulo,
      cantidadMilesimas,
      paquete: { id: base.id, nombre: base.nombre, factorMilesimas: base.factorMilesimas, cantidad: pedido.cantidad, precioCentavos: null },
    };
  });

  // Los escalones de mayoreo cuentan solo lo suelto de cada producto.
  const sueltas = new Map<string, number>();
  for (const r of resueltos) {
    if (r.articulo && r.paquete === null) sueltas.set(r.articulo.id, (sueltas.get(r.articulo.id) ?? 0) + r.cantidadMilesimas);
  }

  const instante = d.reloj();
  const renglones = resueltos.map((r): RenglonCotizacion => {
    const presentacionId = r.paquete?.id ?? null;
    const previo = renglonPrevio(r.guardado, guardados, r.pedido.articuloId, presentacionId);
    const precio = precioRenglonCotizacion({
      articulo: r.articulo,
      presentacionId,
      cantidadMilesimas: r.cantidadMilesimas,
      paquetes: r.paquete?.cantidad ?? null,
      sueltasMilesimas: r.articulo ? (sueltas.get(r.articulo.id) ?? 0) : 0,
      previo,
      listaPreciosId: entrada.listaPreciosId,
      preciosDeHoy: entrada.preciosDeHoy,
    });
    if (precio === null) throw falla('producto_no_encontrado', 'Un producto ya no se vende: quítalo de la cotización');
    const par = precio.par;

    return {
      id: r.guardado?.id ?? d.generarId(),
      negocioId: entrada.negocioId,
      cotizacionId: entrada.cotizacionId,
      articuloId: r.pedido.articuloId,
      nombreArticulo: r.articulo?.nombre ?? r.guardado?.nombreArticulo ?? previo?.nombreArticulo ?? '',
      cantidadMilesimas: r.cantidadMilesimas,
      precioUnitarioCentavos: par.precioUnitarioCentavos,
      presentacion: r.paquete ? { ...r.paquete, precioCentavos: par.precioPaqueteCentavos } : null,
      importeCentavos: 0,
      ivaPuntosBase: r.articulo ? (r.articulo.llevaIva ? entrada.ivaPuntosBase : 0) : (previo?.ivaPuntosBase ?? 0),
      anuladoEn: null,
      anuladoPor: null,
      motivoAnulacion: null,
      creadoEn: r.guardado?.creadoEn ?? instante,
    };
  });

  const cuenta = calcularCuenta(renglones.map(calculoDe));
  renglones.forEach((r, i) => {
    r.importeCentavos = cuenta.renglones[i]?.importeCentavos ?? 0;
  });
  if (cuenta.totalCentavos <= 0) throw falla('cotizacion_vacia', 'El total de la cotización es 0');
  return { renglones, totalCentavos: cuenta.totalCentavos };
}

/** Si un renglón guardado cambió en algo que se guarda. */
export function renglonCambio(antes: RenglonCotizacion, despues: RenglonCotizacion): boolean {
  return (
    antes.articuloId !== despues.articuloId ||
    antes.nombreArticulo !== despues.nombreArticulo ||
    antes.cantidadMilesimas !== despues.cantidadMilesimas ||
    antes.precioUnitarioCentavos !== despues.precioUnitarioCentavos ||
    antes.importeCentavos !== despues.importeCentavos ||
    antes.ivaPuntosBase !== despues.ivaPuntosBase ||
    JSON.stringify(antes.presentacion) !== JSON.stringify(despues.presentacion)
  );
}
