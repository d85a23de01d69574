// El PDF de un reporte: hoja carta con el encabezado del negocio, las cifras,
// las gráficas, la tabla y las notas, y el pie con la página en cada hoja.
// Solo usa la Helvetica estándar: todo texto pasa antes por textoParaPdf.
import { jsPDF } from 'jspdf';
import { autoTable, type CellHookData } from 'jspdf-autotable';
import { formatearPesos, separarMiles } from '../../../nucleo';
import type { DatosNegocio } from '../../impresion';
import type { GraficaResumen, ResumenReporte, TablaReporte } from '../catalogo/tabla';
import { textoCelda, textoParaPdf } from './valores';

export interface OpcionesPdf {
  negocio: DatosNegocio;
  seccion: string;
  generadoPor: string;
  resumen: ResumenReporte | null;
  /** Fecha del pie; ahora por omisión. */
  generadoEn?: Date;
}

type Rgb = [number, number, number];

const C = {
  texto: [23, 24, 28],
  secundario: [61, 64, 73],
  apagado: [91, 95, 106],
  marca: [27, 79, 209],
  marcaOscura: [21, 63, 168],
  borde: [231, 229, 224],
  cabeza: [242, 242, 239],
  claro: [247, 247, 245],
  negativo: [180, 35, 24],
  avisoFondo: [253, 246, 220],
  avisoTexto: [122, 89, 0],
} satisfies Record<string, Rgb>;

const COLORES_TEMA: Record<string, Rgb> = {
  '--color-marca': C.marca,
  '--color-serie-efectivo': C.marca,
  '--color-marca-oscura': C.marcaOscura,
  '--color-serie-transferencia': [14, 159, 142],
  '--color-exito-punto': [14, 159, 142],
  '--color-serie-fiado': [139, 92, 246],
  '--color-serie-mixto': [201, 148, 0],
  '--color-serie-tenue': [181, 199, 242],
  '--color-error-punto': [217, 63, 63],
};

function deHex(hex: string): Rgb | null {
  const m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(hex.trim());
  return m ? [parseInt(m[1] ?? '0', 16), parseInt(m[2] ?? '0', 16), parseInt(m[3] ?? '0', 16)] : null;
}

export function colorPdf(nombre: string): Rgb {
  const fijo = COLORES_TEMA[nombre];
  if (fijo) return fijo;
  const directo = deHex(nombre);
  if (directo) return directo;
  if (nombre.startsWith('--') && typeof document !== 'undefined') {
    const actual = deHex(getComputedStyle(document.documentElement).getPropertyValue(nombre));
    if (actual) return actual;
  }
  return C.marca;
}

const MARGEN = 42;
const MARGEN_ABAJO = 56;

const pesosEnteros = (centavos: number) => `${centavos < 0 ? '-' : ''}$${separarMiles(Math.floor((Math.abs(centavos) + 50) / 100))}`;

class Hoja {
  readonly ancho: number;
  readonly alto: number;
  readonly util: number;

  constructor(readonly doc: jsPDF) {
    this.ancho = doc.internal.pageSize.getWidth();
    this.alto = doc.internal.pageSize.getHeight();
    this.util = this.ancho - 2 * MARGEN;
  }

  letra(tamano: number, negrita = false, color: Rgb = C.texto) {
    this.doc.setFont('helvetica', negrita ? 'bold' : 'normal');
    this.doc.setFontSize(tamano);
    this.doc.setTextColor(...color);
  }

  texto(t: string, x: number, y: number, o: { derecha?: boolean; anchoMaximo?: number } = {}) {
    let limpio = textoParaPdf(t);
    if (o.anchoMaximo !== undefined) limpio = this.recortar(limpio, o.anchoMaximo);
    this.doc.text(limpio, x, y, o.derecha ? { align: 'right' } : {});
  }

  recortar(t: string, ancho: number): string {
    if (this.doc.getTextWidth(t) <= ancho) return t;
    let r = t;
    while (r.length > 1 && this.doc.getTextWidth(`${r}…`) > ancho) r = r.slice(0, -1);
    return `${r}…`;
  }

  lineas(t: string, ancho: number): string[] {
    return this.doc.splitTextToSize(textoParaPdf(t), ancho) as string[];
  }

  relleno(color: Rgb) {
    this.doc.setFillColor(...color);
  }
}

function encabezado(h: Hoja, tabla: TablaReporte, o: OpcionesPdf) {
  const { doc } = h;
  h.relleno(C.marca);
  doc.roundedRect(MARGEN, MARGEN, 30, 30, 5, 5, 'F');
  // Una hoja con el doblez: el distintivo del documento.
  doc.setFillColor(255, 255, 255);
  doc.rect(MARGEN + 10, MARGEN + 8, 10, 14, 'F');
  h.relleno(C.marca);
  doc.rect(MARGEN + 12, MARGEN + 12, 6, 1.2, 'F');
  doc.rect(MARGEN + 12, MARGEN + 15, 6, 1.2, 'F');
  doc.rect(MARGEN + 12, MARGEN + 18, 4, 1.2, 'F');

  const x = 82;
  h.letra(12, true);
  h.texto(o.negocio.nombre, x, MARGEN + 10, { anchoMaximo: h.util * 0.55 });
  const datos = [o.negocio.rfc ? `RFC ${o.negocio.rfc}` : null, o.negocio.telefono ? `Tel. ${o.negocio.telefono}` : null].filter(
    (d): d is string => d !== null,
  );
  let y = MARGEN + 23;
  if (datos.length > 0) {
    h.letra(9, false, C.apagado);
    h.texto(datos.join(' · '), x, y, { anchoMaximo: h.util * 0.55 });
    y += 12;
  }
  const direccion = o.negocio.direccion?.split(/\r?\n/)[0]?.trim();
  if (direccion) {
    h.letra(9, false, C.secundario);
    h.texto(direccion, x, y, { anchoMaximo: h.util * 0.55 });
  }

  const derecha = h.ancho - MARGEN;
  const anchoDerecho = h.util * 0.4;
  h.letra(8.5, true, C.marca);
  h.texto(o.seccion.toLocaleUpperCase('es-MX'), derecha, MARGEN + 6, { derecha: true, anchoMaximo: anchoDerecho });
  h.letra(18, true);
  h.texto(tabla.titulo, derecha, MARGEN + 26, { derecha: true, anchoMaximo: anchoDerecho });
  h.letra(9.5, false, C.apagado);
  h.texto(tabla.periodo, derecha, MARGEN + 40, { derecha: true, anchoMaximo: anchoDerecho });

  doc.setDrawColor(...C.texto);
  doc.setLineWidth(1.5);
  doc.line(MARGEN, 94, derecha, 94);
}

function cuadroAviso(h: Hoja, aviso: string, y: number): number {
  h.letra(9, false, C.avisoTexto);
  const lineas = h.lineas(aviso, h.util - 24);
  const alto = lineas.length * 11 + 14;
  h.relleno(C.avisoFondo);
  h.doc.roundedRect(MARGEN, y, h.util, alto, 6, 6, 'F');
  h.doc.text(lineas, MARGEN + 12, y + 16);
  return y + alto + 10;
}

function cifras(h: Hoja, resumen: ResumenReporte, y: number): number {
  const lista = resumen.cifras.slice(0, 4);
  if (lista.length === 0) return y;
  const ancho = (h.util - 8 * (lista.length - 1)) / lista.length;
  lista.forEach((c, i) => {
    const x = MARGEN + i * (ancho + 8);
    h.relleno(C.claro);
    h.doc.setDrawColor(...C.borde);
    h.doc.setLineWidth(0.75);
    h.doc.roundedRect(x, y, ancho, 48, 6, 6, 'FD');
    h.letra(9, false, C.apagado);
    h.texto(c.titulo, x + 10, y + 17, { anchoMaximo: ancho - 20 });
    h.letra(15, true, c.destacada ? C.marca : C.texto);
    h.texto(c.valor, x + 10, y + 37, { anchoMaximo: ancho - 20 });
  });
  return y + 48 + 14;
}

function altoGrafica(g: GraficaResumen): number {
  switch (g.tipo) {
    case 'dias':
      return 16 + 14 + 128 + 14;
    case 'nombres':
      return 16 + Math.max(1, g.filas.length) * 13 + 4;
    case 'cascada':
      return 16 + Math.max(1, Math.min(8, g.escalones.length)) * 13 + 4;
    case 'partes':
      return 16 + 9 + 8 + g.partes.length * 13;
  }
}

function graficaDias(h: Hoja, g: Extract<GraficaResumen, { tipo: 'dias' }>, x: number, y: number, ancho: number) {
  const { doc } = h;
  const n = g.puntos.length;
  if (n === 0) return;
  const arriba = y + 14;
  const base = arriba + 128;
  const maximo = Math.max(1, ...g.puntos.map((p) => p.valor));
  const hueco = ancho / n;
  const anchoBarra = Math.min(46, hueco * 0.62);
  const mayores = g.puntos.filter((p) => p.valor === maximo).length;
  const cadaCuantos = Math.ceil(n / 12);
  g.puntos.forEach((p, i) => {
    const alto = (Math.max(0, p.valor) / maximo) * (128 - 12);
    const bx = x + i * hueco + (hueco - anchoBarra) / 2;
    h.relleno(p.valor === maximo && n > 1 && mayores >= 1 ? C.marcaOscura : C.marca);
    if (alto > 0) doc.rect(bx, base - alto, anchoBarra, alto, 'F');
    if (n <= 12) {
      h.letra(7, false, C.secundario);
      doc.text(textoParaPdf(pesosEnteros(p.valor)), bx + anchoBarra / 2, base - alto - 3, { align: 'center' });
    }
    if (i % cadaCuantos === 0) {
      h.letra(7, false, C.apagado);
      doc.text(textoParaPdf(p.etiqueta), bx + anchoBarra / 2, base + 10, { align: 'center' });
    }
  });
  doc.setDrawColor(...C.borde);
  doc.setLineWidth(1);
  doc.line(x, base, x + ancho, base);
}

function graficaFilas(h: Hoja, filas: { nombre: string; valor: number; color?: string }[], x: number, y: number, ancho: number) {
  const { doc } = h;
  const lista = filas.slice(0, 8);
  const maximo = Math.max(1, ...lista.map((f) => Math.abs(f.valor)));
  const anchoNombre = ancho * 0.32;
  const anchoImporte = 62;
  const anchoBarras = Math.max(10, ancho - anchoNombre - anchoImporte - 8);
  lista.forEach((f, i) => {
    const fy = y + i * 13;
    h.letra(8, false, C.secundario);
    h.texto(f.nombre, x, fy + 8, { anchoMaximo: anchoNombre - 4 });
    h.relleno(colorPdf(f.color ?? '--color-marca'));
    const largo = (Math.abs(f.valor) / maximo) * anchoBarras;
    if (largo > 0) doc.rect(x + anchoNombre, fy + 1.5, largo, 8, 'F');
    h.letra(8, false, C.texto);
    h.texto(formatearPesos(f.valor), x + ancho, fy + 8, { derecha: true });
  });
}

function graficaPartes(h: Hoja, g: Extract<GraficaResumen, { tipo: 'partes' }>, x: number, y: number, ancho: number) {
  const { doc } = h;
  const suma = g.partes.reduce((s, p) => s + Math.max(0, p.valor), 0);
  let px = x;
  if (suma > 0) {
    for (const p of g.partes) {
      if (p.valor <= 0) continue;
      const w = (p.valor / suma) * ancho;
      h.relleno(colorPdf(p.color));
      doc.rect(px, y, w, 9, 'F');
      px += w;
    }
  } else {
    h.relleno(C.borde);
    doc.rect(x, y, ancho, 9, 'F');
  }
  g.partes.forEach((p, i) => {
    const ly = y + 9 + 8 + i * 13;
    h.relleno(colorPdf(p.color));
    doc.rect(x, ly, 7, 7, 'F');
    h.letra(8, false, C.secundario);
    h.texto(p.nombre, x + 11, ly + 6.5, { anchoMaximo: ancho - 80 });
    h.letra(8, true, C.texto);
    h.texto(formatearPesos(p.valor), x + ancho, ly + 6.5, { derecha: true });
  });
}

function dibujarGrafica(h: Hoja, g: GraficaResumen, x: number, y: number, ancho: number) {
  h.letra(10.5, true);
  h.texto(g.titulo, x, y + 8, { anchoMaximo: ancho });
  const cuerpo = y + 16;
  switch (g.tipo) {
    case 'dias':
      return graficaDias(h, g, x, cuerpo, ancho);
    case 'nombres':
      return graficaFilas(h, g.filas, x, cuerpo, ancho);
    case 'cascada':
      return graficaFilas(h, g.escalones, x, cuerpo, ancho);
    case 'partes':
      return graficaPartes(h, g, x, cuerpo, ancho);
  }
}

function graficas(h: Hoja, resumen: ResumenReporte, y: number): number {
  const izquierda = resumen.graficas.find((g) => g.tipo !== 'partes');
  const partes = resumen.graficas.find((g) => g.tipo === 'partes');
  if (!izquierda && !partes) return y;
  let alto = 0;
  if (izquierda) {
    const ancho = partes ? h.util - 194 : h.util;
    dibujarGrafica(h, izquierda, MARGEN, y, ancho);
    alto = altoGrafica(izquierda);
  }
  if (partes) {
    const ancho = izquierda ? 170 : Math.min(300, h.util);
    const x = izquierda ? h.ancho - MARGEN - 170 : MARGEN;
    dibujarGrafica(h, partes, x, y, ancho);
    alto = Math.max(alto, altoGrafica(partes));
  }
  return y + alto + 14;
}

function esNegativo(v: unknown): boolean {
  return typeof v === 'number' && v < 0;
}

function tablaDetalle(h: Hoja, tabla: TablaReporte, y: number): number {
  const { doc } = h;
  h.letra(12, true);
  h.texto('Detalle', MARGEN, y + 10);
  const tamano = tabla.columnas.length > 6 ? 8.5 : 9.5;
  const ultima = tabla.columnas.length - 1;
  const totalAlFinal = tabla.columnas[ultima]?.titulo === 'Total';
  const texto = (fila: (string | number | null)[]) => fila.map((v, i) => textoParaPdf(textoCelda(v, tabla.columnas[i]?.tipo ?? 'texto')));
  const columnStyles: Record<number, { halign: 'left' | 'right'; fontStyle?: 'bold' }> = {};
  tabla.columnas.forEach((c, i) => {
    columnStyles[i] = { halign: c.tipo === 'texto' ? 'left' : 'right', ...(totalAlFinal && i === ultima ? { fontStyle: 'bold' } : {}) };
  });
  autoTable(doc, {
    startY: y + 18,
    theme: 'plain',
    margin: { top: MARGEN, left: MARGEN, right: MARGEN, bottom: MARGEN_ABAJO },
    head: [tabla.columnas.map((c) => textoParaPdf(c.titulo))],
    body: tabla.filas.map(texto),
    foot: tabla.total ? [texto(tabla.total)] : undefined,
    showFoot: 'lastPage',
    showHead: 'everyPage',
    styles: { font: 'helvetica', fontSize: tamano, cellPadding: 6, textColor: C.texto, overflow: 'linebreak' },
    headStyles: { fontStyle: 'bold', fillColor: C.cabeza, textColor: C.texto },
    bodyStyles: { fillColor: false },
    alternateRowStyles: { fillColor: C.claro },
    footStyles: { fontStyle: 'bold', fillColor: false, textColor: C.texto, lineWidth: { top: 1.5 }, lineColor: C.texto },
    columnStyles,
    didParseCell(d: CellHookData) {
      const i = d.column.index;
      const c = tabla.columnas[i];
      if (!c) return;
      d.cell.styles.halign = c.tipo === 'texto' ? 'left' : 'right';
      if (d.section === 'head') return;
      const fila = d.section === 'foot' ? tabla.total : tabla.filas[d.row.index];
      const valor = fila?.[i];
      if (esNegativo(valor)) d.cell.styles.textColor = C.negativo;
      else if (d.section === 'foot' && totalAlFinal && i === ultima) d.cell.styles.textColor = C.marca;
    },
  });
  const final = (doc as jsPDF & { lastAutoTable?: { finalY: number } }).lastAutoTable?.finalY;
  return (final ?? y + 18) + 16;
}

function notas(h: Hoja, tabla: TablaReporte, y: number) {
  if (tabla.notas.length === 0) return;
  h.letra(8.5, false, C.secundario);
  const lineas = h.lineas(tabla.notas.join(' '), h.util - 24);
  const alto = 14 + 12 + lineas.length * 10.5 + 8;
  let arriba = y;
  if (arriba + alto > h.alto - MARGEN_ABAJO) {
    h.doc.addPage();
    arriba = MARGEN;
  }
  h.relleno(C.claro);
  h.doc.roundedRect(MARGEN, arriba, h.util, alto, 6, 6, 'F');
  h.letra(9.5, true);
  h.texto('Cómo leer este reporte', MARGEN + 12, arriba + 18);
  h.letra(8.5, false, C.secundario);
  h.doc.text(lineas, MARGEN + 12, arriba + 32, { lineHeightFactor: 1.235 });
}

function pies(h: Hoja, o: OpcionesPdf) {
  const { doc } = h;
  const n = doc.getNumberOfPages();
  const fecha = new Intl.DateTimeFormat('es-MX', {
    day: 'numeric',
    month: 'short',
    year: 'numeric',
    hour: 'numeric',
    minute: '2-digit',
  }).format(o.generadoEn ?? new Date());
  for (let i = 1; i <= n; i++) {
    doc.setPage(i);
    doc.setDrawColor(...C.borde);
    doc.setLineWidth(0.75);
    doc.line(MARGEN, h.alto - 40, h.ancho - MARGEN, h.alto - 40);
    h.letra(8, false, C.apagado);
    h.texto(`Generado por ${o.generadoPor} · ${fecha}`, MARGEN, h.alto - 27, { anchoMaximo: h.util * 0.65 });
    h.texto(`Quelma · Página ${i} de ${n}`, h.ancho - MARGEN, h.alto - 27, { derecha: true });
  }
}

export function bytesPdf(tabla: TablaReporte, o: OpcionesPdf): Uint8Array {
  const doc = new jsPDF({ unit: 'pt', format: 'letter', orientation: tabla.columnas.length > 10 ? 'landscape' : 'portrait', compress: true });
  const h = new Hoja(doc);
  encabezado(h, tabla, o);
  let y = 110;
  if (o.resumen) {
    if (o.resumen.aviso) y = cuadroAviso(h, o.resumen.aviso, y);
    y = cifras(h, o.resumen, y);
    y = graficas(h, o.resumen, y);
  }
  y = tablaDetalle(h, tabla, y);
  notas(h, tabla, y);
  pies(h, o);
  return new Uint8Array(doc.output('arraybuffer'));
}
