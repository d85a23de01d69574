// Documentos de una cotización: el ticket que se imprime como cualquier otro,
// y el contenido del PDF ya en textos y filas, listo para que lo dibuje el
// escritor de PDF.
import { fechaNumerica, formatearPesos } from '../../nucleo';
import {
  filaCentrada,
  filaConcepto,
  filaEtiquetaValor,
  filasEncabezadoNegocio,
  filaTitulo,
  formatearFechaTicket,
  fragmento,
  SEPARADOR,
  type CeldaTicket,
  type DocumentoTicket,
  type Fragmento,
} from '../impresion';
import type { DatosNegocio } from '../impresion';
import { filasCotizacion, ivaDeCotizacion, numeroCotizacion, PUBLICO_GENERAL } from './reglas';
import type { RenglonCotizacion } from './tipos';

export interface DatosDocumentoCotizacion {
  negocio: DatosNegocio;
  folio: number;
  creadoEn: string;
  vigenteHasta: string;
  /** Nombre del cliente, o null para público en general. */
  cliente: string | null;
  atendio: string;
  nota: string | null;
  renglones: readonly RenglonCotizacion[];
  totalCentavos: number;
  zonaHoraria: string;
}

function celdas(cantidad: Fragmento, descripcion: Fragmento, precio: Fragmento, importe: Fragmento): CeldaTicket[] {
  return [
    { fragmentos: [cantidad], ancho: 0.1 },
    { fragmentos: [descripcion] },
    { fragmentos: [precio], alineacion: 'derecha', ancho: 0.2 },
    { fragmentos: [importe], alineacion: 'derecha', ancho: 0.22 },
  ];
}

export function armarTicketCotizacion(datos: DatosDocumentoCotizacion): DocumentoTicket {
  const doc: DocumentoTicket = [...filasEncabezadoNegocio(datos.negocio), SEPARADOR];
  doc.push(
    filaTitulo('COTIZACIÓN', 16),
    filaConcepto('Folio', numeroCotizacion(datos.folio), true),
    filaConcepto('Fecha', formatearFechaTicket(datos.creadoEn, datos.zonaHoraria)),
    filaConcepto('Cliente', datos.cliente ?? PUBLICO_GENERAL),
    filaConcepto('Atendió', datos.atendio),
    SEPARADOR,
  );
  doc.push({
    tipo: 'fila',
    tamano: 11,
    celdas: celdas(fragmento('CANT', 700), fragmento('DESCRIPCIÓN', 700), fragmento('P.UNIT', 700), fragmento('IMPORTE', 700)),
  });
  for (const f of filasCotizacion(datos.renglones)) {
    doc.push({
      tipo: 'fila',
      tamano: 12,
      celdas: celdas(
        fragmento(f.cantidad, 700),
        fragmento(f.descripcion),
        fragmento(formatearPesos(f.precioCentavos)),
        fragmento(formatearPesos(f.importeCentavos), 700),
      ),
    });
  }
  doc.push(SEPARADOR, filaConcepto('TOTAL', formatearPesos(datos.totalCentavos), true));
  const iva = ivaDeCotizacion(datos.renglones);
  if (iva > 0) doc.push(filaConcepto('IVA incluido', formatearPesos(iva)));
  if (datos.nota) doc.push(SEPARADOR, filaEtiquetaValor([fragmento(datos.nota)], []));
  doc.push(
    SEPARADOR,
    filaCentrada(`Válida hasta el ${fechaNumerica(datos.vigenteHasta)}`, 13, 800),
    filaCentrada('No es comprobante de venta', 11),
  );
  return doc;
}

// ------------------------------------------------------------------- PDF

/** Las fuentes estándar del PDF no traen estos dos signos. */
export function textoParaPdf(texto: string): string {
  return texto.replaceAll('→', '›').replaceAll('−', '-');
}

function fechaLargaEnZona(instante: string, zona: string): string {
  return new Intl.DateTimeFormat('es-MX', { dateStyle: 'long', timeZone: zona }).format(new Date(instante));
}

/** Lo que dice el PDF de la cotización, sin posiciones ni fuentes. */
export interface ContenidoPdfCotizacion {
  negocio: string;
  /** RFC, dirección y teléfono, los que haya. */
  datosNegocio: string[];
  titulo: string;
  numero: string;
  fecha: string;
  para: string;
  validaHasta: string;
  encabezadoTabla: [string, string, string, string];
  filas: [string, string, string, string][];
  total: string;
  /** Null cuando no lleva IVA. */
  ivaIncluido: string | null;
  cierre: string[];
  pie: string;
}

export function contenidoPdfCotizacion(datos: DatosDocumentoCotizacion): ContenidoPdfCotizacion {
  const t = textoParaPdf;
  const n = datos.negocio;
  const datosNegocio: string[] = [];
  if (n.rfc) datosNegocio.push(t(`RFC: ${n.rfc}`));
  if (n.direccion) datosNegocio.push(t(n.direccion));
  if (n.telefono) datosNegocio.push(t(`Tel: ${n.telefono}`));
  const vigencia = fechaNumerica(datos.vigenteHasta);
  const iva = ivaDeCotizacion(datos.renglones);
  const cierre: string[] = [];
  if (datos.nota) cierre.push(t(datos.nota));
  cierre.push(`Precios válidos hasta el ${vigencia}. Esta cotización no es comprobante de venta.`, t(`Atendió: ${datos.atendio}`));
  return {
    negocio: t(n.nombre),
    datosNegocio,
    titulo: 'Cotización',
    numero: numeroCotizacion(datos.folio),
    fecha: fechaLargaEnZona(datos.creadoEn, datos.zonaHoraria),
    para: t(datos.cliente ?? PUBLICO_GENERAL),
    validaHasta: vigencia,
    encabezadoTabla: ['Cantidad', 'Descripción', 'Precio', 'Importe'],
    filas: filasCotizacion(datos.renglones).map((f) => [
      f.cantidad,
      t(f.descripcion),
      formatearPesos(f.precioCentavos),
      formatearPesos(f.importeCentavos),
    ]),
    total: formatearPesos(datos.totalCentavos),
    ivaIncluido: iva > 0 ? formatearPesos(iva) : null,
    cierre,
    pie: 'Hecha con Quelma',
  };
}

/** "cotizacion-C-0000042" y, si hay, el nombre del cliente hecho slug de hasta 40. */
export function nombreArchivoCotizacion(folio: number, cliente: string | null): string {
  const base = `cotizacion-${numeroCotizacion(folio)}`;
  const slug = (cliente ?? '')
    .normalize('NFD')
    .replace(/\p{M}/gu, '')
    .replace(/[^A-Za-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '')
    .slice(0, 40);
  return slug === '' ? base : `${base}-${slug}`;
}
