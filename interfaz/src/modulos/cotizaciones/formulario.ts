// El editor de cotizaciones en funciones puras: leer el formulario como lo
// pide la operación y la vista previa de precios. La vista previa pone precio
// con `precioRenglonCotizacion`, la misma función que usa el guardado, así lo
// que se ve es lo que se guarda.
import { calcularCuenta, calcularImporteRenglon, ErrorDominio, interpretarCantidad, milesimasPorUnidad } from '../../nucleo';
import type { ArticuloParaVenta } from '../ventas';
import { precioRenglonCotizacion, renglonPrevio } from './reglas';
import type { DatosCotizacion, RenglonCotizacion, RenglonPedido } from './tipos';

/** Un renglón tal como está en el editor. */
export interface RenglonFormulario {
  /** Clave del renglón en pantalla. */
  clave: string;
  /** El renglón guardado que representa, o null si es nuevo. */
  id: string | null;
  articuloId: string;
  presentacionId: string | null;
  /** Lo escrito: piezas en uno suelto, paquetes en uno de paquete. */
  cantidad: string;
}

export interface FormularioCotizacion {
  clienteId: string | null;
  nombreCliente: string;
  vigenteHasta: string;
  nota: string;
  renglones: readonly RenglonFormulario[];
}

export interface ErroresFormularioCotizacion {
  productos?: string;
  vigencia?: string;
  /** Por clave de renglón. */
  renglones: Record<string, string>;
}

export type LecturaFormulario = { ok: true; datos: DatosCotizacion } | { ok: false; errores: ErroresFormularioCotizacion };

type LecturaCantidad = { ok: true; cantidad: number; milesimas: number } | { ok: false; error: string };

/**
 * La cantidad de un renglón: milésimas si es suelto, paquetes si es de paquete.
 * `permiteFraccion` es null cuando el producto ya no está en el catálogo.
 */
export function leerCantidadRenglon(texto: string, paquete: { factorMilesimas: number } | null, permiteFraccion: boolean | null): LecturaCantidad {
  const milesimas = interpretarCantidad(texto);
  if (milesimas === null || milesimas <= 0) return { ok: false, error: 'Escribe cuántas, como 2.' };
  if (paquete) {
    if (milesimas % milesimasPorUnidad !== 0) return { ok: false, error: 'Solo paquetes completos.' };
    const paquetes = milesimas / milesimasPorUnidad;
    const total = paquetes * paquete.factorMilesimas;
    if (!Number.isSafeInteger(total)) return { ok: false, error: 'Escribe cuántas, como 2.' };
    return { ok: true, cantidad: paquetes, milesimas: total };
  }
  if (permiteFraccion === false && milesimas % milesimasPorUnidad !== 0) return { ok: false, error: 'Solo piezas completas.' };
  return { ok: true, cantidad: milesimas, milesimas };
}

/** Lo que el editor sabe de un producto y sus paquetes, del catálogo o del renglón guardado. */
function paqueteDe(
  r: RenglonFormulario,
  articulo: ArticuloParaVenta | undefined,
  guardados: readonly RenglonCotizacion[],
): { factorMilesimas: number } | null {
  if (r.presentacionId === null) return null;
  const actual = articulo?.presentaciones.find((p) => p.id === r.presentacionId);
  if (actual) return actual;
  const guardado = guardados.find((g) => g.presentacion?.id === r.presentacionId)?.presentacion;
  // Sin datos del paquete se cuenta de uno en uno: la operación lo rechaza al guardar.
  return guardado ?? { factorMilesimas: milesimasPorUnidad };
}

/**
 * Revisa el formulario antes de guardar. Los paquetes van como número de
 * paquetes; el nombre suelto solo sin cliente, vacío como null.
 */
export function leerFormularioCotizacion(
  f: FormularioCotizacion,
  articulos: ReadonlyMap<string, ArticuloParaVenta>,
  guardados: readonly RenglonCotizacion[] = [],
): LecturaFormulario {
  const errores: ErroresFormularioCotizacion = { renglones: {} };
  if (f.renglones.length === 0) errores.productos = 'Agrega al menos un producto.';
  if (f.vigenteHasta.trim() === '') errores.vigencia = 'Elige hasta cuándo vale.';
  const renglones: RenglonPedido[] = [];
  for (const r of f.renglones) {
    const articulo = articulos.get(r.articuloId);
    const leida = leerCantidadRenglon(r.cantidad, paqueteDe(r, articulo, guardados), articulo ? articulo.permiteFraccion : null);
    if (!leida.ok) errores.renglones[r.clave] = leida.error;
    else renglones.push({ id: r.id, articuloId: r.articuloId, presentacionId: r.presentacionId, cantidad: leida.cantidad });
  }
  if (errores.productos || errores.vigencia || Object.keys(errores.renglones).length > 0) return { ok: false, errores };
  const nombre = f.nombreCliente.trim();
  const nota = f.nota.trim();
  return {
    ok: true,
    datos: {
      clienteId: f.clienteId,
      nombreCliente: f.clienteId === null && nombre !== '' ? nombre : null,
      vigenteHasta: f.vigenteHasta,
      nota: nota === '' ? null : nota,
      renglones,
    },
  };
}

/** Error para el envío del formulario: los campos ya quedaron marcados. */
export function errorRevisarCampos(): ErrorDominio {
  return new ErrorDominio('revisar_campos', 'El formulario de la cotización tiene errores');
}

export interface EntradaVistaPrevia {
  renglones: readonly RenglonFormulario[];
  /** El catálogo de venta de hoy, sin promociones; lo que no está ya no se vende. */
  articulos: ReadonlyMap<string, ArticuloParaVenta>;
  /** Los renglones vivos de la cotización guardada; vacío si es nueva. */
  guardados: readonly RenglonCotizacion[];
  /** La lista del cliente elegido, solo si está activa. */
  listaPreciosId: string | null;
  /** La casilla, una cotización vencida o un cliente distinto. */
  preciosDeHoy: boolean;
}

export interface RenglonPrevisto {
  /** Lo que se muestra por pieza o por paquete. */
  precioCentavos: number;
  importeCentavos: number;
  /** Se respeta lo que ya se cotizó. */
  respetado: boolean;
}

export interface VistaPrevia {
  /** Por clave; null cuando la cantidad no se lee o el producto no tiene precio. */
  renglones: Record<string, RenglonPrevisto | null>;
  totalCentavos: number;
  algunoRespetado: boolean;
}

export function previsualizarCotizacion(e: EntradaVistaPrevia): VistaPrevia {
  interface Leido {
    r: RenglonFormulario;
    articulo: ArticuloParaVenta | null;
    milesimas: number;
    paquetes: number | null;
    factorMilesimas: number | null;
  }
  const leidos: Leido[] = [];
  const renglones: Record<string, RenglonPrevisto | null> = {};
  for (const r of e.renglones) {
    const articulo = e.articulos.get(r.articuloId) ?? null;
    const paquete = paqueteDe(r, articulo ?? undefined, e.guardados);
    const leida = leerCantidadRenglon(r.cantidad, paquete, articulo ? articulo.permiteFraccion : null);
    renglones[r.clave] = null;
    if (!leida.ok) continue;
    leidos.push({
      r,
      articulo,
      milesimas: leida.milesimas,
      paquetes: paquete ? leida.cantidad : null,
      factorMilesimas: paquete ? paquete.factorMilesimas : null,
    });
  }

  // Los escalones de mayoreo cuentan lo suelto de cada producto, como al guardar.
  const sueltas = new Map<string, number>();
  for (const l of leidos) {
    if (l.articulo && l.paquetes === null) sueltas.set(l.articulo.id, (sueltas.get(l.articulo.id) ?? 0) + l.milesimas);
  }

  const guardadoPorId = new Map(e.guardados.map((g) => [g.id, g]));
  const conPrecio: { l: Leido; unitario: number; paquete: number | null; respetado: boolean }[] = [];
  for (const l of leidos) {
    const mismo = l.r.id === null ? null : (guardadoPorId.get(l.r.id) ?? null);
    const precio = precioRenglonCotizacion({
      articulo: l.articulo,
      presentacionId: l.r.presentacionId,
      cantidadMilesimas: l.milesimas,
      paquetes: l.paquetes,
      sueltasMilesimas: l.articulo ? (sueltas.get(l.articulo.id) ?? 0) : 0,
      previo: renglonPrevio(mismo, e.guardados, l.r.articuloId, l.r.presentacionId),
      listaPreciosId: e.listaPreciosId,
      // Un producto que ya no se vende se queda con lo guardado también en la vista previa.
      preciosDeHoy: l.articulo ? e.preciosDeHoy : false,
    });
    if (!precio) continue;
    conPrecio.push({ l, unitario: precio.par.precioUnitarioCentavos, paquete: precio.par.precioPaqueteCentavos, respetado: precio.respetado });
  }

  const calculos = conPrecio.map((c) => ({
      cantidadMilesimas: c.l.milesimas,
      precioUnitarioCentavos: c.unitario,
      ivaPuntosBase: 0,
      presentacion:
        c.l.paquetes === null || c.l.r.presentacionId === null
          ? null
          : { id: c.l.r.presentacionId, nombre: '', factorMilesimas: c.l.factorMilesimas ?? milesimasPorUnidad, cantidad: c.l.paquetes, precioCentavos: c.paquete },
  }));
  let cuenta: ReturnType<typeof calcularCuenta>;
  try {
    cuenta = calcularCuenta(calculos);
  } catch {
    // Cantidades tan grandes que el importe no cabe: no hay precio que mostrar.
    return { renglones, totalCentavos: 0, algunoRespetado: false };
  }
  conPrecio.forEach((c, i) => {
    const porPaquete = c.l.paquetes === null ? null : (c.paquete ?? calcularImporteRenglon(c.l.factorMilesimas ?? milesimasPorUnidad, c.unitario));
    renglones[c.l.r.clave] = {
      precioCentavos: porPaquete ?? c.unitario,
      importeCentavos: cuenta.renglones[i]?.importeCentavos ?? 0,
      respetado: c.respetado,
    };
  });
  return { renglones, totalCentavos: cuenta.totalCentavos, algunoRespetado: conPrecio.some((c) => c.respetado) };
}

/**
 * Cuándo el editor pone los precios de hoy en todos los renglones: con la
 * casilla, con una cotización que ya venció o con otro cliente. Es la misma
 * decisión que toma `editarCotizacion` al guardar.
 */
export function preciosDeHoyForzados(
  anterior: { vigenteHasta: string; clienteId: string | null } | null,
  clienteId: string | null,
  casilla: boolean,
  hoy: string,
): boolean {
  if (anterior === null) return true;
  return casilla || anterior.vigenteHasta < hoy || clienteId !== anterior.clienteId;
}
