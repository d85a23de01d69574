// El ticket en vivo: se recalcula del carrito en cada cambio con el mismo
// camino de precios que usa `registrarVenta`, así lo que se ve es lo que se guarda.
import { calcularCuenta, calcularImporteRenglon, ErrorDominio, milesimasPorUnidad, type CuentaVenta, type Descuento, type RenglonCalculo } from '../../../nucleo';
import {
  ahorroPromocion,
  aplicarPromociones,
  resolverPrecio,
  respetarPrecioCotizado,
  type OrigenPrecio,
  type PromocionMotor,
  type RenglonMotor,
} from '../precios';
import type { Carrito } from './carrito';
import type { LineaCarrito, PresentacionTerminal, ProductoTerminal } from './tipos';

/** Un renglón cotizado tal como lo compara el precio. */
export interface RenglonCotizadoTerminal {
  articuloId: string;
  presentacionId: string | null;
  cantidadMilesimas: number;
  precioUnitarioCentavos: number;
  presentacionPrecioCentavos: number | null;
}

export type MarcaCotizacion = 'respetado' | 'lleva_menos' | null;

export interface LineaTicket {
  linea: LineaCarrito;
  producto: ProductoTerminal;
  presentacion: PresentacionTerminal | null;
  paquetes: number | null;
  unidadesMilesimas: number;
  precioCentavos: number;
  precioNormalCentavos: number;
  origen: OrigenPrecio;
  marca: MarcaCotizacion;
  ahorroCentavos: number;
  promocionId: string | null;
  importeCentavos: number;
  /** La existencia menos todas las unidades del producto en el ticket. */
  quedariaMilesimas: number;
}

export interface TicketTerminal {
  cuenta: CuentaVenta;
  /** El descuento que sí se cobra: null si la cuenta lo rechazó. */
  descuento: Descuento | null;
  ahorroCentavos: number;
  lineas: LineaTicket[];
}

export interface EntradaTicket {
  carrito: Carrito;
  porId: ReadonlyMap<string, ProductoTerminal>;
  listaPreciosId: string | null;
  /** Solo los de una cotización vigente. */
  cotizados: readonly RenglonCotizadoTerminal[] | null;
  promociones: readonly PromocionMotor[];
  hoy: string;
  ivaPuntosBase: number;
  descuento: Descuento | null;
}

interface Base {
  linea: LineaCarrito;
  producto: ProductoTerminal;
  presentacion: PresentacionTerminal | null;
  paquetes: number | null;
  unidades: number;
}

export function calcularTicketTerminal(e: EntradaTicket): TicketTerminal {
  // Lo que ya no se vende se cae del ticket y no se cobra.
  const bases: Base[] = [];
  for (const linea of e.carrito) {
    const producto = e.porId.get(linea.articuloId);
    if (!producto) continue;
    if (linea.presentacionId === null) {
      bases.push({ linea, producto, presentacion: null, paquetes: null, unidades: linea.cantidadMilesimas });
      continue;
    }
    const presentacion = producto.presentaciones.find((p) => p.id === linea.presentacionId);
    if (!presentacion) continue;
    const paquetes = linea.cantidadMilesimas / milesimasPorUnidad;
    bases.push({ linea, producto, presentacion, paquetes, unidades: paquetes * presentacion.factorMilesimas });
  }

  const unidadesPorProducto = new Map<string, number>();
  const sueltasPorProducto = new Map<string, number>();
  for (const b of bases) {
    unidadesPorProducto.set(b.producto.id, (unidadesPorProducto.get(b.producto.id) ?? 0) + b.unidades);
    if (b.presentacion === null) sueltasPorProducto.set(b.producto.id, (sueltasPorProducto.get(b.producto.id) ?? 0) + b.unidades);
  }

  const precios = bases.map((b) => {
    const aplicado = resolverPrecio(b.producto, b.presentacion ? 0 : (sueltasPorProducto.get(b.producto.id) ?? 0), e.listaPreciosId);
    let unitario = aplicado.precioCentavos;
    let paquete = b.presentacion ? b.presentacion.precioCentavos : null;
    let marca: MarcaCotizacion = null;
    const cotizado = e.cotizados?.find((c) => c.articuloId === b.producto.id && c.presentacionId === (b.presentacion?.id ?? null));
    if (cotizado) {
      const decidido = respetarPrecioCotizado({
        cotizado: { precioUnitarioCentavos: cotizado.precioUnitarioCentavos, precioPaqueteCentavos: cotizado.presentacionPrecioCentavos },
        hoy: { precioUnitarioCentavos: unitario, precioPaqueteCentavos: paquete },
        cantidadCotizadaMilesimas: cotizado.cantidadMilesimas,
        cantidadMilesimas: b.unidades,
        paquetes: b.paquetes,
      });
      unitario = decidido.precioUnitarioCentavos;
      paquete = decidido.precioPaqueteCentavos;
      if (decidido.respetado) marca = 'respetado';
      else if (b.unidades < cotizado.cantidadMilesimas) marca = 'lleva_menos';
    }
    return { aplicado, unitario, paquete, marca };
  });

  const motor = aplicarPromociones(
    bases.map((b, i): RenglonMotor => {
      const p = precios[i]!;
      return {
        articuloId: b.producto.id,
        participa: b.presentacion === null && !b.producto.permiteFraccion && p.marca !== 'respetado',
        cantidadMilesimas: b.unidades,
        precioUnitarioCentavos: p.unitario,
        precioNormalCentavos: b.producto.precioCentavos,
        promocion: ahorroPromocion(p.aplicado, p.unitario, p.paquete, b.producto.precioCentavos, b.unidades),
      };
    }),
    e.promociones,
    e.hoy,
  );

  const renglones = bases.map((b, i): RenglonCalculo => {
    const p = precios[i]!;
    const m = motor[i]!;
    return {
      cantidadMilesimas: b.unidades,
      precioUnitarioCentavos: m.precioUnitarioCentavos,
      ivaPuntosBase: b.producto.llevaIva ? e.ivaPuntosBase : 0,
      presentacion: b.presentacion
        ? { id: b.presentacion.id, nombre: b.presentacion.nombre, factorMilesimas: b.presentacion.factorMilesimas, cantidad: b.paquetes ?? 0, precioCentavos: p.paquete }
        : null,
      rebajaCentavos: m.promocion?.rebajaCentavos ?? 0,
    };
  });

  let descuento = e.descuento;
  let cuenta: CuentaVenta;
  try {
    cuenta = calcularCuenta(renglones, descuento);
  } catch (error) {
    // Un descuento que ya no cabe (el ticket bajó) se deja de cobrar y de guardar.
    if (!(error instanceof ErrorDominio) || error.codigo !== 'descuento_invalido' || descuento === null) throw error;
    descuento = null;
    cuenta = calcularCuenta(renglones, null);
  }

  let ahorroTotal = 0;
  const lineas = bases.map((b, i): LineaTicket => {
    const p = precios[i]!;
    const m = motor[i]!;
    let precio: number;
    let normal: number;
    if (b.presentacion === null) {
      precio = m.precioUnitarioCentavos;
      normal = b.producto.precioCentavos;
    } else if (b.presentacion.precioCentavos !== null) {
      precio = p.paquete ?? b.presentacion.precioCentavos;
      normal = b.presentacion.precioCentavos;
    } else {
      precio = calcularImporteRenglon(b.presentacion.factorMilesimas, m.precioUnitarioCentavos);
      normal = calcularImporteRenglon(b.presentacion.factorMilesimas, b.producto.precioCentavos);
    }
    const ahorro = m.promocion?.ahorroCentavos ?? 0;
    ahorroTotal += ahorro;
    return {
      linea: b.linea,
      producto: b.producto,
      presentacion: b.presentacion,
      paquetes: b.paquetes,
      unidadesMilesimas: b.unidades,
      precioCentavos: precio,
      precioNormalCentavos: normal,
      origen: p.aplicado.origen,
      marca: p.marca,
      ahorroCentavos: ahorro,
      promocionId: m.promocion?.id ?? null,
      importeCentavos: cuenta.renglones[i]?.importeCentavos ?? 0,
      quedariaMilesimas: b.producto.existenciaMilesimas - (unidadesPorProducto.get(b.producto.id) ?? 0),
    };
  });
  return { cuenta, descuento, ahorroCentavos: ahorroTotal, lineas };
}
