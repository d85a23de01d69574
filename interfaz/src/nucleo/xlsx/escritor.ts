// Escritor mínimo de libros XLSX sobre un ZIP: hojas con celdas de texto y de
// número, estilos (negrita, tamaño, borde inferior, alineación, formato de
// número, fondo), filas fijas y anchos de columna. Lo comparten los reportes y la
// plantilla de importación.
import { zipSync, strToU8 } from 'fflate';

export interface EstiloCelda {
  negrita?: boolean;
  /** Puntos de la letra; 11 por omisión. */
  tamano?: number;
  bordeInferior?: boolean;
  alineacion?: 'izquierda' | 'derecha';
  /** Código de formato de número ("$#,##0.00"); General por omisión. */
  formato?: string;
  /** Color de fondo en hexadecimal, sin "#": "EAF0FC". */
  fondo?: string;
}

/** Una celda: texto, número, o vacía con estilo (para dejar lista su forma). */
export type CeldaHoja =
  | null
  | { texto: string; estilo?: EstiloCelda }
  | { numero: number; estilo?: EstiloCelda }
  | { vacia: true; estilo: EstiloCelda };

export interface HojaXlsx {
  nombre: string;
  filas: CeldaHoja[][];
  /** Cuántas filas de arriba quedan fijas al desplazarse. */
  filasFijas?: number;
  /** Ancho de cada columna en caracteres. */
  anchos?: number[];
}

// Lo que XML 1.0 no admite (controles, sustitutos sueltos, FFFE y FFFF) haría
// que la hoja de cálculo pidiera reparar el libro: se quita.
const ILEGAL_XML = /[^\t\n\r\u0020-\uD7FF\uE000-\uFFFD\u{10000}-\u{10FFFF}]/gu;

export function textoXml(texto: string): string {
  return texto
    .replace(ILEGAL_XML, '')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}

/** A, B, …, Z, AA, AB… */
export function letraColumna(indice: number): string {
  let n = indice + 1;
  let r = '';
  while (n > 0) {
    const m = (n - 1) % 26;
    r = String.fromCharCode(65 + m) + r;
    n = Math.floor((n - 1) / 26);
  }
  return r;
}

// Formatos que ya trae el programa; los demás se declaran desde el 164.
const FORMATOS_INTEGRADOS: Record<string, number> = { General: 0, '0': 1, '0.00': 2, '#,##0': 3, '#,##0.00': 4, '@': 49 };

class Estilos {
  private fuentes = ['<font><sz val="11"/><name val="Calibri"/><family val="2"/></font>'];
  private bordes = ['<border><left/><right/><top/><bottom/><diagonal/></border>'];
  private fondos = ['<fill><patternFill patternType="none"/></fill>', '<fill><patternFill patternType="gray125"/></fill>'];
  private formatos = new Map<string, number>();
  private xfs = ['<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'];
  private indices = new Map<string, number>([['', 0]]);

  indice(e: EstiloCelda | undefined): number {
    if (!e) return 0;
    const clave = JSON.stringify([e.negrita ?? false, e.tamano ?? 11, e.bordeInferior ?? false, e.alineacion ?? '', e.formato ?? 'General', e.fondo ?? '']);
    const hecho = this.indices.get(clave);
    if (hecho !== undefined) return hecho;
    const fuente = `<font>${e.negrita ? '<b/>' : ''}<sz val="${e.tamano ?? 11}"/><name val="Calibri"/><family val="2"/></font>`;
    let fontId = this.fuentes.indexOf(fuente);
    if (fontId < 0) fontId = this.fuentes.push(fuente) - 1;
    let borderId = 0;
    if (e.bordeInferior) {
      const borde = '<border><left/><right/><top/><bottom style="thin"><color auto="1"/></bottom><diagonal/></border>';
      borderId = this.bordes.indexOf(borde);
      if (borderId < 0) borderId = this.bordes.push(borde) - 1;
    }
    let fillId = 0;
    if (e.fondo !== undefined) {
      if (!/^[0-9A-Fa-f]{6}$/.test(e.fondo)) throw new Error(`Color no válido: ${e.fondo}`);
      const fondo = `<fill><patternFill patternType="solid"><fgColor rgb="FF${e.fondo.toUpperCase()}"/><bgColor indexed="64"/></patternFill></fill>`;
      fillId = this.fondos.indexOf(fondo);
      if (fillId < 0) fillId = this.fondos.push(fondo) - 1;
    }
    const codigo = e.formato ?? 'General';
    let numFmtId = FORMATOS_INTEGRADOS[codigo] ?? this.formatos.get(codigo);
    if (numFmtId === undefined) {
      numFmtId = 164 + this.formatos.size;
      this.formatos.set(codigo, numFmtId);
    }
    const alineacion = e.alineacion ? `<alignment horizontal="${e.alineacion === 'derecha' ? 'right' : 'left'}"/>` : '';
    const xf =
      `<xf numFmtId="${numFmtId}" fontId="${fontId}" fillId="${fillId}" borderId="${borderId}" xfId="0"` +
      `${numFmtId ? ' applyNumberFormat="1"' : ''}${fontId ? ' applyFont="1"' : ''}${fillId ? ' applyFill="1"' : ''}${borderId ? ' applyBorder="1"' : ''}` +
      (alineacion ? ` applyAlignment="1">${alineacion}</xf>` : '/>');
    const i = this.xfs.push(xf) - 1;
    this.indices.set(clave, i);
    return i;
  }

  xml(): string {
    const formatos = [...this.formatos.entries()]
      .map(([codigo, id]) => `<numFmt numFmtId="${id}" formatCode="${textoXml(codigo)}"/>`)
      .join('');
    return (
      '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' +
      '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">' +
      (this.formatos.size ? `<numFmts count="${this.formatos.size}">${formatos}</numFmts>` : '') +
      `<fonts count="${this.fuentes.length}">${this.fuentes.join('')}</fonts>` +
      `<fills count="${this.fondos.length}">${this.fondos.join('')}</fills>` +
      `<borders count="${this.bordes.length}">${this.bordes.join('')}</borders>` +
      '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>' +
      `<cellXfs count="${this.xfs.length}">${this.xfs.join('')}</cellXfs>` +
      '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>' +
      '</styleSheet>'
    );
  }
}

class Cadenas {
  private lista: string[] = [];
  private indices = new Map<string, number>();
  private usos = 0;

  indice(texto: string): number {
    this.usos++;
    const limpio = texto.replace(ILEGAL_XML, '');
    let i = this.indices.get(limpio);
    if (i === undefined) {
      i = this.lista.push(limpio) - 1;
      this.indices.set(limpio, i);
    }
    return i;
  }

  xml(): string {
    // xml:space conserva los espacios de las orillas.
    const si = this.lista.map((t) => `<si><t xml:space="preserve">${textoXml(t)}</t></si>`).join('');
    return (
      '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' +
      `<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="${this.usos}" uniqueCount="${this.lista.length}">${si}</sst>`
    );
  }
}

function hojaXml(hoja: HojaXlsx, estilos: Estilos, cadenas: Cadenas): string {
  const partes: string[] = [];
  const fijas = hoja.filasFijas ?? 0;
  if (fijas > 0) {
    const celda = `A${fijas + 1}`;
    partes.push(
      `<sheetViews><sheetView workbookViewId="0"><pane ySplit="${fijas}" topLeftCell="${celda}" activePane="bottomLeft" state="frozen"/>` +
        `<selection pane="bottomLeft" activeCell="${celda}" sqref="${celda}"/></sheetView></sheetViews>`,
    );
  } else {
    partes.push('<sheetViews><sheetView workbookViewId="0"/></sheetViews>');
  }
  partes.push('<sheetFormatPr defaultRowHeight="15"/>');
  if (hoja.anchos && hoja.anchos.length > 0) {
    const cols = hoja.anchos.map((a, i) => `<col min="${i + 1}" max="${i + 1}" width="${a}" customWidth="1"/>`).join('');
    partes.push(`<cols>${cols}</cols>`);
  }
  const filas: string[] = [];
  hoja.filas.forEach((fila, r) => {
    const celdas: string[] = [];
    fila.forEach((c, k) => {
      if (c === null) return;
      const ref = `${letraColumna(k)}${r + 1}`;
      const s = estilos.indice(c.estilo);
      const atributoS = s ? ` s="${s}"` : '';
      if ('vacia' in c) {
        celdas.push(`<c r="${ref}"${atributoS}/>`);
      } else if ('numero' in c) {
        if (!Number.isFinite(c.numero)) throw new Error(`Número no válido en ${ref}`);
        celdas.push(`<c r="${ref}"${atributoS}><v>${String(c.numero)}</v></c>`);
      } else {
        celdas.push(`<c r="${ref}"${atributoS} t="s"><v>${cadenas.indice(c.texto)}</v></c>`);
      }
    });
    filas.push(celdas.length ? `<row r="${r + 1}">${celdas.join('')}</row>` : `<row r="${r + 1}"/>`);
  });
  partes.push(`<sheetData>${filas.join('')}</sheetData>`);
  partes.push('<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>');
  return (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' +
    '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" ' +
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">' +
    partes.join('') +
    '</worksheet>'
  );
}

// Los nombres de hoja no admiten estos signos ni más de 31 caracteres.
function nombreHoja(nombre: string): string {
  const limpio = nombre.replace(ILEGAL_XML, '').replace(/[\\/?*[\]:]/g, ' ').trim().slice(0, 31);
  return limpio === '' ? 'Hoja' : limpio;
}

export function bytesLibro(hojas: HojaXlsx[]): Uint8Array {
  if (hojas.length === 0) throw new Error('Un libro necesita al menos una hoja');
  const estilos = new Estilos();
  const cadenas = new Cadenas();
  // El tipo de contenido va primero en el ZIP: algunos lectores lo esperan ahí.
  const archivos: Record<string, Uint8Array> = {};
  const partesHojas = hojas.map((h) => strToU8(hojaXml(h, estilos, cadenas)));
  const tiposHojas = hojas
    .map((_, i) => `<Override PartName="/xl/worksheets/sheet${i + 1}.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>`)
    .join('');
  archivos['[Content_Types].xml'] = strToU8(
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' +
      '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>' +
      '<Default Extension="xml" ContentType="application/xml"/>' +
      '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>' +
      tiposHojas +
      '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>' +
      '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>' +
      '</Types>',
  );
  archivos['_rels/.rels'] = strToU8(
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' +
      '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
      '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>' +
      '</Relationships>',
  );
  const hojasLibro = hojas.map((h, i) => `<sheet name="${textoXml(nombreHoja(h.nombre))}" sheetId="${i + 1}" r:id="rId${i + 1}"/>`).join('');
  archivos['xl/workbook.xml'] = strToU8(
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' +
      '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" ' +
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">' +
      `<bookViews><workbookView/></bookViews><sheets>${hojasLibro}</sheets></workbook>`,
  );
  const n = hojas.length;
  const relHojas = hojas
    .map((_, i) => `<Relationship Id="rId${i + 1}" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet${i + 1}.xml"/>`)
    .join('');
  archivos['xl/_rels/workbook.xml.rels'] = strToU8(
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' +
      '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
      relHojas +
      `<Relationship Id="rId${n + 1}" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>` +
      `<Relationship Id="rId${n + 2}" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>` +
      '</Relationships>',
  );
  partesHojas.forEach((b, i) => {
    archivos[`xl/worksheets/sheet${i + 1}.xml`] = b;
  });
  archivos['xl/styles.xml'] = strToU8(estilos.xml());
  archivos['xl/sharedStrings.xml'] = strToU8(cadenas.xml());
  return zipSync(archivos, { level: 6 });
}
