// El PDF de la cotización: hoja carta en puntos, Helvetica estándar. Se carga
// la primera vez que alguien guarda un PDF, así la librería no pesa al abrir.
import { jsPDF } from 'jspdf';
import { autoTable, type CellHookData } from 'jspdf-autotable';
import { contenidoPdfCotizacion, textoParaPdf, type DatosDocumentoCotizacion } from './documentos';

type Rgb = [number, number, number];

const ACENTO: Rgb = [30, 107, 255];
const TEXTO: Rgb = [31, 41, 55];
const APAGADO: Rgb = [107, 114, 128];
const PANEL: Rgb = [248, 249, 250];
const REGLA: Rgb = [229, 231, 235];

const MARGEN = 48;
const MARGEN_ABAJO = 60;

function letra(doc: jsPDF, tamano: number, negrita: boolean, color: Rgb) {
  doc.setFont('helvetica', negrita ? 'bold' : 'normal');
  doc.setFontSize(tamano);
  doc.setTextColor(...color);
}

function escribir(doc: jsPDF, texto: string, x: number, y: number, derecha = false) {
  doc.text(textoParaPdf(texto), x, y, derecha ? { align: 'right' } : {});
}

export function armarPdfCotizacion(datos: DatosDocumentoCotizacion): Uint8Array {
  const c = contenidoPdfCotizacion(datos);
  const doc = new jsPDF({ unit: 'pt', format: 'letter', orientation: 'portrait', compress: true });
  const ancho = doc.internal.pageSize.getWidth();
  const alto = doc.internal.pageSize.getHeight();
  const derecha = ancho - MARGEN;
  const util = ancho - 2 * MARGEN;

  doc.setDrawColor(...ACENTO);
  doc.setLineWidth(1.5);
  doc.line(MARGEN, 36, 76, 36);

  letra(doc, 15, true, TEXTO);
  escribir(doc, c.negocio, MARGEN, 60);
  letra(doc, 9.5, false, APAGADO);
  let finEncabezado = 60;
  c.datosNegocio.forEach((linea, i) => {
    finEncabezado = 76 + i * 13;
    escribir(doc, linea, MARGEN, finEncabezado);
  });

  letra(doc, 20, true, ACENTO);
  escribir(doc, c.titulo, derecha, 60, true);
  letra(doc, 11, true, TEXTO);
  escribir(doc, c.numero, derecha, 78, true);
  letra(doc, 9.5, false, APAGADO);
  escribir(doc, c.fecha, derecha, 92, true);

  const panel = Math.max(finEncabezado, 100) + 18;
  doc.setFillColor(...PANEL);
  doc.roundedRect(MARGEN, panel, util, 46, 4, 4, 'F');
  letra(doc, 8.5, false, APAGADO);
  escribir(doc, 'PARA', 62, panel + 17);
  escribir(doc, 'VÁLIDA HASTA', derecha - 14, panel + 17, true);
  letra(doc, 11, true, TEXTO);
  escribir(doc, c.para, 62, panel + 34);
  escribir(doc, c.validaHasta, derecha - 14, panel + 34, true);

  const alineacion = (i: number): 'left' | 'right' => (i === 1 ? 'left' : 'right');
  autoTable(doc, {
    startY: panel + 64,
    theme: 'plain',
    margin: { top: MARGEN, left: MARGEN, right: MARGEN, bottom: MARGEN_ABAJO },
    head: [c.encabezadoTabla.map(textoParaPdf)],
    body: c.filas.map((f) => f.map(textoParaPdf)),
    showHead: 'everyPage',
    styles: { font: 'helvetica', fontSize: 10, cellPadding: 6, textColor: TEXTO, overflow: 'linebreak' },
    headStyles: { fontStyle: 'bold', textColor: APAGADO, fillColor: PANEL },
    columnStyles: { 0: { cellWidth: 60 }, 1: { cellWidth: 'auto' }, 2: { cellWidth: 80 }, 3: { cellWidth: 90 } },
    didParseCell(d: CellHookData) {
      d.cell.styles.halign = alineacion(d.column.index);
    },
    // La raya bajo cada renglón: más gruesa bajo el encabezado.
    didDrawCell(d: CellHookData) {
      doc.setDrawColor(...REGLA);
      doc.setLineWidth(d.section === 'head' ? 0.75 : 0.5);
      const y = d.cell.y + d.cell.height;
      doc.line(d.cell.x, y, d.cell.x + d.cell.width, y);
    },
  });
  const finTabla = (doc as jsPDF & { lastAutoTable?: { finalY: number } }).lastAutoTable?.finalY ?? panel + 64;

  let y = finTabla + 22;
  if (alto - MARGEN_ABAJO - finTabla < 90) {
    doc.addPage();
    y = 60;
  }
  letra(doc, 13, true, TEXTO);
  escribir(doc, 'Total', derecha - 110, y);
  escribir(doc, c.total, derecha, y, true);
  if (c.ivaIncluido !== null) {
    y += 16;
    letra(doc, 9.5, false, APAGADO);
    escribir(doc, 'IVA incluido', derecha - 110, y);
    escribir(doc, c.ivaIncluido, derecha, y, true);
  }

  y += 10;
  letra(doc, 10, false, TEXTO);
  for (const parrafo of c.cierre) {
    const lineas = doc.splitTextToSize(textoParaPdf(parrafo), util) as string[];
    for (const linea of lineas) {
      y += 12;
      // Un cierre largo sigue en otra hoja en lugar de pisar el pie.
      if (y > alto - MARGEN_ABAJO) {
        doc.addPage();
        y = 60;
        letra(doc, 10, false, TEXTO);
      }
      doc.text(linea, MARGEN, y);
    }
    y += 4;
  }

  const paginas = doc.getNumberOfPages();
  for (let i = 1; i <= paginas; i++) {
    doc.setPage(i);
    letra(doc, 8, false, APAGADO);
    escribir(doc, c.pie, MARGEN, alto - 30);
    escribir(doc, `Página ${i} de ${paginas}`, derecha, alto - 30, true);
  }
  return new Uint8Array(doc.output('arraybuffer'));
}
