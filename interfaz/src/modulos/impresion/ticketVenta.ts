// El ticket de una venta, armado de los registros que guardó la venta.
import { formatearCantidad, formatearPesos, milesimasPorUnidad, calcularImporteRenglon, formatearFolio } from '../../nucleo';
import { SEPARADOR, filaCentrada, filaEtiquetaValor, filasEncabezadoNegocio, formatearFechaTicket, fragmento, nombresMetodoPago, type CeldaTicket, type DocumentoTicket, type EncabezadoNegocio, type FilaTicket, type Fragmento, type MetodoPago } from './documento';

/** Lo que el ticket lee de los registros de una venta (los de la aritmética de la venta). */
export interface PresentacionEnTicket {
  nombre: string;
  factorMilesimas: number;
  cantidad: number;
  precioCentavos: number | null;
}

export interface DetalleEnTicket {
  articuloId: string;
  nombreArticulo?: string | null;
  cantidadMilesimas: number;
  precioUnitarioCentavos: number;
  importeCentavos: number;
  ivaCentavos: number;
  presentacion?: PresentacionEnTicket | null;
  promocionId?: string | null;
  ahorroCentavos: number;
}

export interface CobroEnTicket {
  metodoPago: MetodoPago;
  montoCentavos: number;
  recibidoCentavos: number;
}

export interface VentaEnTicket {
  creadoEn: string;
  totalCentavos: number;
  cambioCentavos: number;
  descuentoCentavos: number;
  redondeoEfectivoCentavos: number;
}

export interface RegistrosVentaTicket {
  venta: VentaEnTicket;
  detalles: readonly DetalleEnTicket[];
  cobros: readonly CobroEnTicket[];
}

export interface OpcionesTicket {
  negocio: EncabezadoNegocio;
  mensajePie: string | null;
  cajero: string;
  /** Nombre frente al del cajero; no lo llevan las ventas reales. */
  terminal?: string;
  cliente: string | null;
  folio: number;
  nombresArticulos: Readonly<Record<string, string>>;
  nombresPromociones: Readonly<Record<string, string>>;
  zonaHoraria: string;
  /** Aviso en negritas: "*** REIMPRESIÓN ***", "*** VENTA CANCELADA ***"… */
  mensajeEncabezado?: string;
}

function nombreDe(mapa: Readonly<Record<string, string>>, clave: string | null | undefined): string | undefined {
  if (clave == null || !Object.hasOwn(mapa, clave)) return undefined;
  return mapa[clave];
}

function celdasRenglon(cantidad: Fragmento, descripcion: Fragmento, precio: Fragmento, importe: Fragmento): CeldaTicket[] {
  return [
    { fragmentos: [cantidad], ancho: 0.1 },
    { fragmentos: [descripcion] },
    { fragmentos: [precio], alineacion: 'derecha', ancho: 0.2 },
    { fragmentos: [importe], alineacion: 'derecha', ancho: 0.22 },
  ];
}

function filaDosMitades(izquierda: Fragmento[], derecha: Fragmento[]): FilaTicket {
  return {
    tipo: 'fila',
    tamano: 11,
    celdas: [
      { fragmentos: izquierda, ancho: 0.5 },
      { fragmentos: derecha, alineacion: 'derecha', ancho: 0.5 },
    ],
  };
}

export function armarTicketVenta(registros: RegistrosVentaTicket, opciones: OpcionesTicket): DocumentoTicket {
  const { venta, detalles, cobros } = registros;
  // Primero el folio: uno que no sirve detiene el ticket antes de armar nada.
  const folio = formatearFolio(opciones.folio);
  const doc: DocumentoTicket = [...filasEncabezadoNegocio(opciones.negocio), SEPARADOR];

  doc.push(
    filaDosMitades(
      [fragmento('Folio: '), fragmento(`#${folio}`, 700)],
      [fragmento(formatearFechaTicket(venta.creadoEn, opciones.zonaHoraria))],
    ),
  );
  const cajero = opciones.cajero.trim() === '' ? '-' : opciones.cajero;
  doc.push(filaDosMitades([fragmento('Cajero: '), fragmento(cajero, 700)], [fragmento(opciones.terminal ?? '')]));
  if (opciones.cliente) {
    doc.push({
      tipo: 'fila',
      tamano: 11,
      celdas: [{ fragmentos: [fragmento('Cliente: '), fragmento(opciones.cliente, 700)] }],
    });
  }

  doc.push(SEPARADOR, {
    tipo: 'fila',
    tamano: 11,
    celdas: celdasRenglon(
      fragmento('CANT', 700),
      fragmento('DESCRIPCIÓN', 700),
      fragmento('P.UNIT', 700),
      fragmento('IMPORTE', 700),
    ),
  });

  let articulos = 0;
  let iva = 0;
  let ahorro = 0;
  for (const d of detalles) {
    const nombre = d.nombreArticulo || nombreDe(opciones.nombresArticulos, d.articuloId) || d.articuloId;
    const p = d.presentacion ?? null;
    const cantidadMilesimas = p ? p.cantidad * milesimasPorUnidad : d.cantidadMilesimas;
    const precio = p
      ? (p.precioCentavos ?? calcularImporteRenglon(p.factorMilesimas, d.precioUnitarioCentavos))
      : d.precioUnitarioCentavos;
    articulos += cantidadMilesimas;
    iva += d.ivaCentavos;
    ahorro += d.ahorroCentavos;
    doc.push({
      tipo: 'fila',
      tamano: 12,
      celdas: celdasRenglon(
        fragmento(formatearCantidad(cantidadMilesimas), 700),
        fragmento(p ? `${p.nombre} · ${nombre}` : nombre),
        fragmento(formatearPesos(precio)),
        fragmento(formatearPesos(d.importeCentavos), 700),
      ),
    });
    if (d.promocionId && d.ahorroCentavos > 0) {
      const promo = nombreDe(opciones.nombresPromociones, d.promocionId) || 'Promoción';
      doc.push(
        filaEtiquetaValor([fragmento(`   Promo: ${promo}`)], [fragmento(`ahorras ${formatearPesos(d.ahorroCentavos)}`)], 11),
      );
    }
  }

  doc.push(SEPARADOR);
  doc.push(filaEtiquetaValor([fragmento('Artículos vendidos:')], [fragmento(formatearCantidad(articulos), 700)]));
  doc.push(
    filaEtiquetaValor([fragmento('Subtotal:')], [fragmento(formatearPesos(venta.totalCentavos + venta.descuentoCentavos))]),
  );
  if (venta.descuentoCentavos > 0) {
    doc.push(filaEtiquetaValor([fragmento('Descuento:')], [fragmento(formatearPesos(-venta.descuentoCentavos))]));
  }
  doc.push(filaEtiquetaValor([fragmento('TOTAL:', 800)], [fragmento(formatearPesos(venta.totalCentavos), 800)], 18, 4));
  if (iva > 0) doc.push(filaEtiquetaValor([fragmento('IVA incluido:')], [fragmento(formatearPesos(iva))]));
  if (ahorro > 0) {
    doc.push(filaEtiquetaValor([fragmento('Ahorraste:', 700)], [fragmento(formatearPesos(ahorro), 700)], 13, 2));
  }
  if (venta.redondeoEfectivoCentavos > 0) {
    doc.push(filaEtiquetaValor([fragmento('Redondeo:')], [fragmento(formatearPesos(venta.redondeoEfectivoCentavos))]));
    doc.push(
      filaEtiquetaValor(
        [fragmento('Total a pagar:', 700)],
        [fragmento(formatearPesos(venta.totalCentavos + venta.redondeoEfectivoCentavos), 700)],
        14,
      ),
    );
  }

  doc.push(SEPARADOR);
  // Lo pagado: en fiado cuenta lo que se apuntó, en los demás lo recibido.
  const pagado = (c: CobroEnTicket): number => (c.metodoPago === 'fiado' ? c.montoCentavos : c.recibidoCentavos);
  const unico = cobros.length === 1 ? cobros[0] : undefined;
  if (unico) {
    doc.push(filaEtiquetaValor([fragmento('Método de pago:')], [fragmento(nombresMetodoPago[unico.metodoPago], 700)]));
    doc.push(
      filaEtiquetaValor(
        [fragmento(unico.metodoPago === 'fiado' ? 'Se apunta:' : 'Recibido:')],
        [fragmento(formatearPesos(pagado(unico)))],
      ),
    );
  } else {
    doc.push(filaEtiquetaValor([fragmento('Método de pago:')], [fragmento('Mixto', 700)]));
    for (const c of cobros) {
      doc.push(filaEtiquetaValor([fragmento(`   ${nombresMetodoPago[c.metodoPago]}`)], [fragmento(formatearPesos(pagado(c)))]));
    }
  }
  doc.push(filaEtiquetaValor([fragmento('Cambio:', 700)], [fragmento(formatearPesos(venta.cambioCentavos), 700)], 14));

  const aviso = opciones.mensajeEncabezado || null;
  const pie = opciones.mensajePie || null;
  if (aviso || pie) {
    doc.push(SEPARADOR);
    if (aviso) doc.push(filaCentrada(aviso, 13, 700, 4));
    if (pie) doc.push(filaCentrada(pie, 11, undefined, 2));
  }
  doc.push({ tipo: 'codigoBarras', datos: folio });
  return doc;
}
