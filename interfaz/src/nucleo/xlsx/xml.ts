// Lector de XML estricto y pequeño para las partes de un libro. No admite
// DTD ni declaraciones de entidades (así no hay entidades que crezcan sin
// fin ni que lean archivos); solo las cinco entidades de XML y las
// referencias numéricas a caracteres válidos. Cualquier cosa mal formada
// lanza ErrorXml. Los nombres se entregan sin prefijo de espacio de nombres.

export class ErrorXml extends Error {
  override readonly name = 'ErrorXml';
}

export type Atributos = Readonly<Record<string, string>>;

export interface OyenteXml {
  abrir(nombre: string, atributos: Atributos): void;
  cerrar(nombre: string): void;
  texto(texto: string): void;
}

const ENTIDADES: Readonly<Record<string, string>> = { lt: '<', gt: '>', amp: '&', quot: '"', apos: "'" };
const REFERENCIA = /&(#x[0-9a-fA-F]+|#[0-9]+|[A-Za-z][A-Za-z0-9]*);|&/g;

function caracterValido(c: number): boolean {
  return c === 0x9 || c === 0xa || c === 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd) || (c >= 0x10000 && c <= 0x10ffff);
}

function decodificar(texto: string): string {
  if (!texto.includes('&')) return texto;
  return texto.replace(REFERENCIA, (_todo, ref: string | undefined) => {
    if (ref === undefined) throw new ErrorXml('Un "&" suelto');
    if (ref.startsWith('#')) {
      const codigo = ref[1] === 'x' ? Number.parseInt(ref.slice(2), 16) : Number.parseInt(ref.slice(1), 10);
      if (!caracterValido(codigo)) throw new ErrorXml(`Carácter no válido: ${ref}`);
      return String.fromCodePoint(codigo);
    }
    const valor = ENTIDADES[ref];
    if (valor === undefined) throw new ErrorXml(`Entidad desconocida: ${ref}`);
    return valor;
  });
}

function local(nombre: string): string {
  const dos = nombre.indexOf(':');
  return dos < 0 ? nombre : nombre.slice(dos + 1);
}

function esEspacio(c: number): boolean {
  return c === 0x20 || c === 0x9 || c === 0xa || c === 0xd;
}

// Lo que no puede ir en un nombre: espacios y los signos de la sintaxis.
function terminaNombre(c: number): boolean {
  return esEspacio(c) || c === 0x3d /* = */ || c === 0x2f /* / */ || c === 0x3e /* > */ || c === 0x3c /* < */ || c === 0x22 || c === 0x27;
}

/** Recorre el documento y avisa de cada etiqueta y texto, en orden. */
export function recorrerXml(texto: string, oyente: OyenteXml): void {
  const n = texto.length;
  let i = texto.charCodeAt(0) === 0xfeff ? 1 : 0;
  const pila: string[] = [];
  let huboRaiz = false;
  while (i < n) {
    const menor = texto.indexOf('<', i);
    const fin = menor < 0 ? n : menor;
    if (fin > i) {
      const trozo = texto.slice(i, fin);
      if (pila.length > 0) oyente.texto(decodificar(trozo));
      else if (trozo.trim() !== '') throw new ErrorXml('Texto fuera del elemento raíz');
    }
    if (menor < 0) break;
    const siguiente = texto.charCodeAt(menor + 1);
    if (siguiente === 0x3f /* ? */) {
      const cierre = texto.indexOf('?>', menor + 2);
      if (cierre < 0) throw new ErrorXml('Instrucción sin cerrar');
      i = cierre + 2;
      continue;
    }
    if (siguiente === 0x21 /* ! */) {
      if (texto.startsWith('<!--', menor)) {
        const cierre = texto.indexOf('-->', menor + 4);
        if (cierre < 0) throw new ErrorXml('Comentario sin cerrar');
        i = cierre + 3;
        continue;
      }
      if (texto.startsWith('<![CDATA[', menor)) {
        if (pila.length === 0) throw new ErrorXml('CDATA fuera del elemento raíz');
        const cierre = texto.indexOf(']]>', menor + 9);
        if (cierre < 0) throw new ErrorXml('CDATA sin cerrar');
        oyente.texto(texto.slice(menor + 9, cierre));
        i = cierre + 3;
        continue;
      }
      // <!DOCTYPE, <!ENTITY y cualquier otra declaración.
      throw new ErrorXml('El documento trae una declaración que no se admite');
    }
    if (siguiente === 0x2f /* / */) {
      const cierre = texto.indexOf('>', menor + 2);
      if (cierre < 0) throw new ErrorXml('Etiqueta sin cerrar');
      const nombre = texto.slice(menor + 2, cierre).trimEnd();
      const abierto = pila.pop();
      if (abierto !== nombre) throw new ErrorXml(`Se cierra ${nombre} y estaba abierto ${String(abierto)}`);
      oyente.cerrar(local(nombre));
      i = cierre + 1;
      continue;
    }
    // Etiqueta de apertura: el nombre y los atributos, a mano porque un ">"
    // puede ir dentro de un valor entre comillas.
    let j = menor + 1;
    while (j < n && !terminaNombre(texto.charCodeAt(j))) j++;
    const nombre = texto.slice(menor + 1, j);
    if (nombre === '') throw new ErrorXml('Etiqueta sin nombre');
    if (pila.length === 0 && huboRaiz) throw new ErrorXml('Hay más de un elemento raíz');
    const atributos: Record<string, string> = {};
    const vistos = new Set<string>();
    let vacia = false;
    for (;;) {
      while (j < n && esEspacio(texto.charCodeAt(j))) j++;
      if (j >= n) throw new ErrorXml('Etiqueta sin cerrar');
      const c = texto.charCodeAt(j);
      if (c === 0x3e /* > */) {
        j++;
        break;
      }
      if (c === 0x2f /* / */) {
        if (texto.charCodeAt(j + 1) !== 0x3e) throw new ErrorXml('Se esperaba "/>"');
        vacia = true;
        j += 2;
        break;
      }
      const inicio = j;
      while (j < n && !terminaNombre(texto.charCodeAt(j))) j++;
      const clave = texto.slice(inicio, j);
      if (clave === '') throw new ErrorXml(`Atributo mal escrito en ${nombre}`);
      while (j < n && esEspacio(texto.charCodeAt(j))) j++;
      if (texto.charCodeAt(j) !== 0x3d) throw new ErrorXml(`Falta "=" en ${clave}`);
      j++;
      while (j < n && esEspacio(texto.charCodeAt(j))) j++;
      const comilla = texto[j];
      if (comilla !== '"' && comilla !== "'") throw new ErrorXml(`Valor sin comillas en ${clave}`);
      const cierre = texto.indexOf(comilla, j + 1);
      if (cierre < 0) throw new ErrorXml(`Valor sin cerrar en ${clave}`);
      const crudo = texto.slice(j + 1, cierre);
      if (crudo.includes('<')) throw new ErrorXml(`"<" dentro de ${clave}`);
      if (vistos.has(clave)) throw new ErrorXml(`Atributo repetido: ${clave}`);
      vistos.add(clave);
      const valor = decodificar(crudo);
      atributos[clave] = valor;
      // También por su nombre sin prefijo, si no choca con otro (las declaraciones de espacio de nombres no).
      const corto = local(clave);
      if (corto !== clave && !clave.startsWith('xmlns:') && !(corto in atributos)) atributos[corto] = valor;
      j = cierre + 1;
    }
    huboRaiz = true;
    oyente.abrir(local(nombre), atributos);
    if (vacia) oyente.cerrar(local(nombre));
    else pila.push(nombre);
    i = j;
  }
  if (pila.length > 0) throw new ErrorXml(`Quedó abierto ${pila[pila.length - 1] ?? ''}`);
  if (!huboRaiz) throw new ErrorXml('Documento vacío');
}

export interface NodoXml {
  nombre: string;
  atributos: Atributos;
  hijos: NodoXml[];
  /** El texto directo del elemento, sin el de sus hijos. */
  texto: string;
}

/** El documento entero como árbol: para las partes chicas del libro. */
export function leerXml(texto: string): NodoXml {
  const raiz: NodoXml = { nombre: '', atributos: {}, hijos: [], texto: '' };
  const pila: NodoXml[] = [raiz];
  recorrerXml(texto, {
    abrir(nombre, atributos) {
      const nodo: NodoXml = { nombre, atributos, hijos: [], texto: '' };
      pila[pila.length - 1]!.hijos.push(nodo);
      pila.push(nodo);
    },
    cerrar() {
      pila.pop();
    },
    texto(t) {
      pila[pila.length - 1]!.texto += t;
    },
  });
  const documento = raiz.hijos[0];
  if (!documento) throw new ErrorXml('Documento vacío');
  return documento;
}

export function hijos(nodo: NodoXml, nombre: string): NodoXml[] {
  return nodo.hijos.filter((h) => h.nombre === nombre);
}

export function hijo(nodo: NodoXml, nombre: string): NodoXml | undefined {
  return nodo.hijos.find((h) => h.nombre === nombre);
}
