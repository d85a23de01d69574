// Lector de la primera hoja de un libro XLSX: la primera en el orden del
// libro (no la de nombre de archivo más bajo), con cadenas compartidas y en
// línea, textos con formato (sin la guía fonética), fechas por formato
// integrado o propio en los sistemas 1900 y 1904, el valor guardado de las
// fórmulas, sí/no y errores, y renglones con huecos puestos por su referencia.
import { LectorZip, type TopesZip } from './zip';
import { ErrorXml, hijo, hijos, leerXml, recorrerXml, type Atributos, type NodoXml } from './xml';

export class ErrorLibro extends Error {
  override readonly name = 'ErrorLibro';
}

export type CeldaLeida =
  | null
  | { tipo: 'texto'; valor: string }
  | { tipo: 'numero'; valor: number }
  | { tipo: 'booleano'; valor: boolean }
  | { tipo: 'fecha'; dia: string }
  | { tipo: 'error'; valor: string };

export interface HojaLeida {
  nombre: string;
  /** Renglón por renglón desde el 1, con huecos en null; sin renglones vacíos al final. */
  filas: CeldaLeida[][];
}

export interface LimitesLibro extends TopesZip {
  /** Renglones con algo que se aceptan; pasarse lanza ErrorLibroGrande. */
  renglones: number;
  /** Celdas en total contando los huecos de en medio. */
  celdas: number;
}

/** El libro trae más renglones o celdas de las que se aceptan. */
export class ErrorLibroGrande extends Error {
  override readonly name = 'ErrorLibroGrande';
}

// Lo que infla un libro legítimo de 20,000 renglones queda muy por debajo.
export const limitesLibro: LimitesLibro = {
  porParte: 80 * 1024 * 1024,
  total: 128 * 1024 * 1024,
  renglones: 20_000,
  celdas: 4_000_000,
};

const TIPO_DOCUMENTO = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument';

function textoParte(bytes: Uint8Array): string {
  // UTF-16 con su marca cuando un escritor lo elige; si no, UTF-8.
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder('utf-16le').decode(bytes);
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder('utf-16be').decode(bytes);
  return new TextDecoder('utf-8').decode(bytes);
}

function carpetaDe(ruta: string): string {
  const i = ruta.lastIndexOf('/');
  return i < 0 ? '' : ruta.slice(0, i + 1);
}

/** El destino de una relación, resuelto desde la carpeta de su origen. */
function resolver(base: string, destino: string): string {
  const partes = (destino.startsWith('/') ? destino.slice(1) : base + destino).split('/');
  const salida: string[] = [];
  for (const p of partes) {
    if (p === '..') salida.pop();
    else if (p !== '.' && p !== '') salida.push(p);
  }
  return salida.join('/');
}

function rutaRels(parte: string): string {
  const carpeta = carpetaDe(parte);
  return `${carpeta}_rels/${parte.slice(carpeta.length)}.rels`;
}

interface Relacion {
  id: string;
  tipo: string;
  destino: string;
}

// ---------------------------------------------------------------- fechas

// Formatos integrados que son fecha u hora.
const FECHAS_INTEGRADAS = new Set([14, 15, 16, 17, 18, 19, 20, 21, 22, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 45, 46, 47, 50, 51, 52, 53, 54, 55, 56, 57, 58]);

/** Si un código de formato propio muestra una fecha u hora. */
export function esFormatoFecha(codigo: string): boolean {
  // Solo cuenta la primera sección; fuera van textos entre comillas,
  // caracteres escapados y corchetes de color o de idioma.
  const seccion = codigo.split(';')[0] ?? '';
  const limpio = seccion
    .replace(/"[^"]*"/g, '')
    .replace(/\\./g, '')
    .replace(/_./g, '')
    .replace(/\*./g, '')
    .replace(/\[(?![hms]+\])[^\]]*\]/gi, '');
  if (/general/i.test(limpio)) return false;
  return /[dmyhs]/i.test(limpio);
}

const DIA_MS = 86_400_000;
// El 1900 cuenta un 29 de febrero que no existió: del 61 en adelante se
// cuenta desde el 30 de diciembre de 1899.
const BASE_1900 = Date.UTC(1899, 11, 30);
const BASE_1900_ANTES = Date.UTC(1899, 11, 31);
const BASE_1904 = Date.UTC(1904, 0, 1);

/** 'YYYY-MM-DD' de un número de serie de fecha, o null si no cae en un día. */
export function diaDeSerie(serie: number, sistema1904: boolean): string | null {
  if (!Number.isFinite(serie) || serie < 0) return null;
  const dias = Math.floor(serie);
  let ms: number;
  if (sistema1904) ms = BASE_1904 + dias * DIA_MS;
  else if (dias === 60) return '1900-02-29';
  else if (dias < 60) ms = BASE_1900_ANTES + dias * DIA_MS;
  else ms = BASE_1900 + dias * DIA_MS;
  const fecha = new Date(ms);
  const anio = fecha.getUTCFullYear();
  if (anio > 9999) return null;
  return `${String(anio).padStart(4, '0')}-${String(fecha.getUTCMonth() + 1).padStart(2, '0')}-${String(fecha.getUTCDate()).padStart(2, '0')}`;
}

// --------------------------------------------------------------- cadenas

// Los escritores guardan así los caracteres que XML no admite: _x000D_.
function desescapar(texto: string): string {
  if (!texto.includes('_x')) return texto;
  return texto.replace(/_x([0-9A-Fa-f]{4})_/g, (_t, h: string) => String.fromCharCode(Number.parseInt(h, 16)));
}

/** El texto de un <si> o <is>: su <t> o sus tramos <r>, sin la guía <rPh>. */
function textoRico(nodo: NodoXml): string {
  let t = '';
  for (const h of nodo.hijos) {
    if (h.nombre === 't') t += h.texto;
    else if (h.nombre === 'r') for (const x of h.hijos) if (x.nombre === 't') t += x.texto;
  }
  return desescapar(t);
}

// ----------------------------------------------------------- referencias

/** "B12" → {columna: 1, renglon: 11}, con base 0; null si no se entiende. */
function referencia(ref: string): { columna: number; renglon: number } | null {
  const m = /^\$?([A-Za-z]{1,3})\$?([0-9]{1,7})$/.exec(ref);
  if (!m) return null;
  let columna = 0;
  for (const letra of m[1]!.toUpperCase()) columna = columna * 26 + (letra.charCodeAt(0) - 64);
  const renglon = Number(m[2]);
  if (renglon < 1 || columna > 16384) return null;
  return { columna: columna - 1, renglon: renglon - 1 };
}

// ----------------------------------------------------------------- libro

interface Estilos {
  /** Por índice de estilo de celda: si muestra fecha. */
  fechas: boolean[];
}

function leerEstilos(xml: string | null): Estilos {
  if (xml === null) return { fechas: [] };
  const raiz = leerXml(xml);
  const propios = new Map<number, string>();
  const numFmts = hijo(raiz, 'numFmts');
  if (numFmts) for (const f of hijos(numFmts, 'numFmt')) propios.set(Number(f.atributos.numFmtId), f.atributos.formatCode ?? '');
  const fechas: boolean[] = [];
  const xfs = hijo(raiz, 'cellXfs');
  if (xfs)
    for (const xf of hijos(xfs, 'xf')) {
      const id = Number(xf.atributos.numFmtId ?? '0');
      const propio = propios.get(id);
      fechas.push(propio !== undefined ? esFormatoFecha(propio) : FECHAS_INTEGRADAS.has(id));
    }
  return { fechas };
}

function leerRelaciones(zip: LectorZip, parte: string): Relacion[] {
  const bytes = zip.leer(rutaRels(parte));
  if (!bytes) return [];
  const base = carpetaDe(parte);
  return hijos(leerXml(textoParte(bytes)), 'Relationship').map((r) => ({
    id: r.atributos.Id ?? '',
    tipo: r.atributos.Type ?? '',
    destino: r.atributos.TargetMode === 'External' ? '' : resolver(base, r.atributos.Target ?? ''),
  }));
}

function leerTexto(zip: LectorZip, parte: string): string | null {
  const bytes = zip.leer(parte);
  return bytes ? textoParte(bytes) : null;
}

/** Lee la primera hoja del libro. Lanza ErrorLibro (o ErrorLibroGrande) si no se puede. */
export function leerPrimeraHoja(bytes: Uint8Array, limites: LimitesLibro = limitesLibro): HojaLeida {
  try {
    return leerPrimeraHojaSinAtrapar(bytes, limites);
  } catch (e) {
    if (e instanceof ErrorLibroGrande || e instanceof ErrorLibro) throw e;
    throw new ErrorLibro(e instanceof Error ? `${e.name}: ${e.message}` : String(e));
  }
}

function leerPrimeraHojaSinAtrapar(bytes: Uint8Array, limites: LimitesLibro): HojaLeida {
  const zip = new LectorZip(bytes, limites);
  const principal = leerRelaciones(zip, '').find((r) => r.tipo === TIPO_DOCUMENTO)?.destino ?? 'xl/workbook.xml';
  const libroXml = leerTexto(zip, principal);
  if (libroXml === null) throw new ErrorLibro('Falta el libro');
  const libro = leerXml(libroXml);
  const propiedades = hijo(libro, 'workbookPr');
  const fecha1904 = propiedades?.atributos.date1904;
  const sistema1904 = fecha1904 === '1' || fecha1904 === 'true';
  const primera = hijos(hijo(libro, 'sheets') ?? libro, 'sheet')[0];
  if (!primera) throw new ErrorLibro('El libro no tiene hojas');
  const relaciones = leerRelaciones(zip, principal);
  const idHoja = primera.atributos['r:id'] ?? primera.atributos.id ?? '';
  const rutaHoja = relaciones.find((r) => r.id === idHoja)?.destino;
  if (!rutaHoja) throw new ErrorLibro('No se encontró la primera hoja');
  const porTipo = (fin: string) => relaciones.find((r) => r.tipo.endsWith(fin))?.destino;
  const rutaCadenas = porTipo('/sharedStrings');
  const rutaEstilos = porTipo('/styles');

  const cadenasXml = rutaCadenas ? leerTexto(zip, rutaCadenas) : null;
  const cadenas = cadenasXml === null ? [] : hijos(leerXml(cadenasXml), 'si').map(textoRico);
  const estilos = leerEstilos(rutaEstilos ? leerTexto(zip, rutaEstilos) : null);
  const hojaXml = leerTexto(zip, rutaHoja);
  if (hojaXml === null) throw new ErrorLibro('Falta la hoja');
  return { nombre: primera.atributos.name ?? '', filas: leerCeldas(hojaXml, cadenas, estilos, sistema1904, limites) };
}

function leerCeldas(xml: string, cadenas: readonly string[], estilos: Estilos, sistema1904: boolean, limites: LimitesLibro): CeldaLeida[][] {
  const filas = new Map<number, Map<number, CeldaLeida>>();
  let renglon = -1;
  let columna = -1;
  let enDatos = false;
  // La celda abierta.
  let celda: { tipo: string; estilo: number; valor: string; enValor: boolean; rico: NodoXml | null } | null = null;
  const pilaRica: NodoXml[] = [];
  let ultimo = -1;

  function guardar(valor: CeldaLeida) {
    if (valor === null) return;
    if (valor.tipo === 'texto' && valor.valor === '') return;
    if (renglon + 1 > limites.renglones) throw new ErrorLibroGrande('Demasiados renglones');
    let fila = filas.get(renglon);
    if (!fila) {
      fila = new Map();
      filas.set(renglon, fila);
    }
    fila.set(columna, valor);
    if (renglon > ultimo) ultimo = renglon;
  }

  function valorCelda(c: NonNullable<typeof celda>): CeldaLeida {
    switch (c.tipo) {
      case 's': {
        const i = Number(c.valor.trim());
        if (!Number.isInteger(i) || i < 0 || i >= cadenas.length) throw new ErrorLibro(`Cadena compartida ${c.valor} inexistente`);
        return { tipo: 'texto', valor: cadenas[i]! };
      }
      case 'inlineStr':
        return { tipo: 'texto', valor: c.rico ? textoRico(c.rico) : desescapar(c.valor) };
      case 'str':
        return { tipo: 'texto', valor: desescapar(c.valor) };
      case 'b':
        return c.valor.trim() === '' ? null : { tipo: 'booleano', valor: c.valor.trim() === '1' || c.valor.trim() === 'true' };
      case 'e':
        return c.valor.trim() === '' ? null : { tipo: 'error', valor: c.valor.trim() };
      case 'd': {
        const dia = /^\d{4}-\d{2}-\d{2}/.exec(c.valor.trim());
        return dia ? { tipo: 'fecha', dia: dia[0] } : null;
      }
      default: {
        const t = c.valor.trim();
        if (t === '') return null;
        const n = Number(t);
        if (!Number.isFinite(n)) throw new ErrorLibro(`Número no válido: ${t}`);
        if (estilos.fechas[c.estilo] === true) {
          const dia = diaDeSerie(n, sistema1904);
          if (dia !== null) return { tipo: 'fecha', dia };
        }
        return { tipo: 'numero', valor: n };
      }
    }
  }

  recorrerXml(xml, {
    abrir(nombre: string, a: Atributos) {
      if (celda && pilaRica.length > 0) {
        const nodo: NodoXml = { nombre, atributos: a, hijos: [], texto: '' };
        pilaRica[pilaRica.length - 1]!.hijos.push(nodo);
        pilaRica.push(nodo);
        return;
      }
      if (nombre === 'sheetData') enDatos = true;
      if (!enDatos) return;
      if (nombre === 'row') {
        const r = a.r === undefined ? renglon + 1 : Number(a.r) - 1;
        if (!Number.isInteger(r) || r < 0) throw new ErrorLibro(`Renglón no válido: ${String(a.r)}`);
        renglon = r;
        columna = -1;
      } else if (nombre === 'c') {
        if (a.r !== undefined) {
          const ref = referencia(a.r);
          if (!ref) throw new ErrorLibro(`Referencia no válida: ${a.r}`);
          // Una celda con referencia de otro renglón manda.
          renglon = ref.renglon;
          columna = ref.columna;
        } else columna++;
        if (renglon < 0) renglon = 0;
        celda = { tipo: a.t ?? 'n', estilo: Number(a.s ?? '0'), valor: '', enValor: false, rico: null };
      } else if (celda && nombre === 'v') {
        celda.enValor = true;
      } else if (celda && nombre === 'is') {
        celda.rico = { nombre, atributos: a, hijos: [], texto: '' };
        pilaRica.push(celda.rico);
      }
    },
    cerrar(nombre: string) {
      if (celda && pilaRica.length > 0) {
        pilaRica.pop();
        return;
      }
      if (nombre === 'sheetData') enDatos = false;
      else if (celda && nombre === 'v') celda.enValor = false;
      else if (celda && nombre === 'c') {
        guardar(valorCelda(celda));
        celda = null;
      }
    },
    texto(t: string) {
      if (!celda) return;
      if (pilaRica.length > 0) pilaRica[pilaRica.length - 1]!.texto += t;
      else if (celda.enValor) celda.valor += t;
    },
  });

  const salida: CeldaLeida[][] = [];
  let densas = 0;
  for (let r = 0; r <= ultimo; r++) {
    const fila = filas.get(r);
    if (!fila) {
      salida.push([]);
      continue;
    }
    const ancho = Math.max(...fila.keys()) + 1;
    densas += ancho;
    if (densas > limites.celdas) throw new ErrorLibroGrande('Demasiadas celdas');
    const densa: CeldaLeida[] = new Array<CeldaLeida>(ancho).fill(null);
    for (const [k, v] of fila) densa[k] = v;
    salida.push(densa);
  }
  return salida;
}

export { ErrorXml };
