// Lee los import de la interfaz y encuentra lo que rompe las fronteras entre
// módulos: entrar a archivos de otro módulo por un camino que no es su
// index.ts, traer en tiempo de ejecución el contexto de las pantallas, que la
// base común (nucleo, plataforma, kit) dependa de un módulo, o un ciclo. Y en
// los textos SQL: una pantalla que lleva SQL, o una tabla con dueño escrita
// desde fuera de él.
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, normalize, relative, sep } from 'node:path';
import ts from 'typescript';

export interface Importacion {
  /** Ruta resuelta, relativa a src/ con '/' (sin resolver: el texto tal cual). */
  destino: string;
  especificador: string;
  soloTipos: boolean;
}

export type Archivos = ReadonlyMap<string, string>;

const EXTENSIONES = ['.ts', '.tsx'];
const BASE_COMUN = new Set(['nucleo', 'plataforma', 'kit']);

function esPrueba(ruta: string): boolean {
  return /\.test\.tsx?$/.test(ruta);
}

/** El módulo de una ruta relativa a src/, o null si no está bajo modulos/. */
export function moduloDe(ruta: string): string | null {
  const partes = ruta.split('/');
  return partes[0] === 'modulos' && partes.length > 2 ? (partes[1] ?? null) : null;
}

function resolver(desde: string, especificador: string, existe: (ruta: string) => boolean): string | null {
  if (!especificador.startsWith('.')) return null;
  const base = normalize(join(dirname(desde), especificador)).split(sep).join('/');
  const candidatos = [base, ...EXTENSIONES.map((e) => base + e), ...EXTENSIONES.map((e) => `${base}/index${e}`)];
  return candidatos.find(existe) ?? null;
}

function todoTipos(nodo: ts.ImportDeclaration | ts.ExportDeclaration): boolean {
  if (ts.isExportDeclaration(nodo)) {
    if (nodo.isTypeOnly) return true;
    const nombres = nodo.exportClause && ts.isNamedExports(nodo.exportClause) ? nodo.exportClause.elements : null;
    return nombres !== null && nombres.length > 0 && nombres.every((e) => e.isTypeOnly);
  }
  const clausula = nodo.importClause;
  if (!clausula) return false;
  if (clausula.isTypeOnly) return true;
  if (clausula.name) return false;
  const enlaces = clausula.namedBindings;
  return enlaces !== undefined && ts.isNamedImports(enlaces) && enlaces.elements.length > 0 && enlaces.elements.every((e) => e.isTypeOnly);
}

/** Los import, export ... from e import() de un archivo, con su destino resuelto. */
export function importacionesDe(ruta: string, texto: string, existe: (ruta: string) => boolean): Importacion[] {
  const fuente = ts.createSourceFile(ruta, texto, ts.ScriptTarget.Latest, true, ruta.endsWith('.tsx') ? ts.ScriptKind.TSX : ts.ScriptKind.TS);
  const salida: Importacion[] = [];
  const agregar = (especificador: string, soloTipos: boolean) => {
    const destino = resolver(ruta, especificador, existe);
    if (destino !== null) salida.push({ destino, especificador, soloTipos });
  };
  const visitar = (nodo: ts.Node): void => {
    if ((ts.isImportDeclaration(nodo) || ts.isExportDeclaration(nodo)) && nodo.moduleSpecifier && ts.isStringLiteral(nodo.moduleSpecifier)) {
      agregar(nodo.moduleSpecifier.text, todoTipos(nodo));
    } else if (ts.isCallExpression(nodo) && nodo.expression.kind === ts.SyntaxKind.ImportKeyword) {
      const [arg] = nodo.arguments;
      if (arg && ts.isStringLiteral(arg)) agregar(arg.text, false);
    } else if (ts.isImportTypeNode(nodo) && ts.isLiteralTypeNode(nodo.argument) && ts.isStringLiteral(nodo.argument.literal)) {
      agregar(nodo.argument.literal.text, true);
    }
    ts.forEachChild(nodo, visitar);
  };
  visitar(fuente);
  return salida;
}

function esIndice(ruta: string, modulo: string): boolean {
  return EXTENSIONES.some((e) => ruta === `modulos/${modulo}/index${e}`);
}

/** Los ciclos del grafo, cada uno como la lista de sus nodos en orden (el primero se repite al final). */
export function ciclos(grafo: ReadonlyMap<string, ReadonlySet<string>>): string[][] {
  const encontrados: string[][] = [];
  const vistos = new Set<string>();
  const enCamino: string[] = [];
  const estado = new Map<string, 'abierto' | 'cerrado'>();
  const visitar = (nodo: string) => {
    estado.set(nodo, 'abierto');
    enCamino.push(nodo);
    for (const siguiente of [...(grafo.get(nodo) ?? [])].sort()) {
      const e = estado.get(siguiente);
      if (e === 'abierto') {
        const ciclo = [...enCamino.slice(enCamino.indexOf(siguiente)), siguiente];
        const clave = [...ciclo.slice(0, -1)].sort().join(',');
        if (!vistos.has(clave)) {
          vistos.add(clave);
          encontrados.push(ciclo);
        }
      } else if (e === undefined) {
        visitar(siguiente);
      }
    }
    enCamino.pop();
    estado.set(nodo, 'cerrado');
  };
  for (const nodo of [...grafo.keys()].sort()) if (!estado.has(nodo)) visitar(nodo);
  return encontrados;
}

/** Cada falta como una línea legible: archivo, import y la regla que rompe. */
export function revisarFronteras(archivos: Archivos): string[] {
  const existe = (ruta: string) => archivos.has(ruta);
  const faltas: string[] = [];
  const grafo = new Map<string, Set<string>>();
  for (const [ruta, texto] of [...archivos].sort(([a], [b]) => a.localeCompare(b))) {
    const propio = moduloDe(ruta);
    const carpeta = ruta.split('/')[0] ?? '';
    for (const imp of importacionesDe(ruta, texto, existe)) {
      const ajeno = moduloDe(imp.destino);
      const linea = `${ruta}: '${imp.especificador}'`;
      if (propio !== null && ajeno !== null && ajeno !== propio) {
        if (!esIndice(imp.destino, ajeno)) faltas.push(`${linea} entra a ${ajeno} sin pasar por su index.ts`);
        if (!esPrueba(ruta)) {
          const salidas = grafo.get(propio) ?? new Set<string>();
          salidas.add(ajeno);
          grafo.set(propio, salidas);
        }
      }
      const aContexto = imp.destino.startsWith('contexto/');
      if (propio !== null && aContexto && !imp.soloTipos) faltas.push(`${linea} trae el contexto en tiempo de ejecución; solo se permiten tipos`);
      if (BASE_COMUN.has(carpeta) && (ajeno !== null || aContexto) && !esPrueba(ruta)) {
        faltas.push(`${linea} hace depender ${carpeta} de ${ajeno ?? 'contexto'}`);
      }
    }
  }
  for (const ciclo of ciclos(grafo)) faltas.push(`ciclo entre módulos: ${ciclo.join(' → ')}`);
  return faltas;
}

/** Los .ts y .tsx bajo `raiz`, con rutas relativas a ella separadas por '/'. */
export function leerArchivos(raiz: string): Map<string, string> {
  const archivos = new Map<string, string>();
  const recorrer = (carpeta: string) => {
    for (const nombre of readdirSync(carpeta)) {
      const ruta = join(carpeta, nombre);
      if (statSync(ruta).isDirectory()) recorrer(ruta);
      else if (EXTENSIONES.some((e) => nombre.endsWith(e)) && !nombre.endsWith('.d.ts')) {
        archivos.set(relative(raiz, ruta).split(sep).join('/'), readFileSync(ruta, 'utf8'));
      }
    }
  };
  if (existsSync(raiz)) recorrer(raiz);
  return archivos;
}

/** Las tablas con un solo escritor: el camino (módulo o archivo) que las escribe. */
export const DUENOS_TABLA: Readonly<Record<string, string>> = Object.freeze({
  movimiento_efectivo: 'modulos/caja/',
  movimiento_inventario: 'modulos/existencias/',
  movimiento_fiado: 'modulos/clientes/',
  ajuste_dispositivo: 'modulos/equipo/',
  cola_cambios: 'nucleo/rastro.ts',
});

const SQL = /\b(?:SELECT\s[\s\S]*\bFROM|INSERT(?:\s+OR\s+[A-Z]+)?\s+INTO|UPDATE\s+\w+\s+SET|DELETE\s+FROM)\b/;
const ESCRITURA = /\b(?:INSERT(?:\s+OR\s+[A-Z]+)?\s+INTO|REPLACE\s+INTO|UPDATE|DELETE\s+FROM)\s+([a-z_]+)/g;

/** Los textos literales de un archivo (las partes fijas de una plantilla, cada una). */
function textosDe(ruta: string, texto: string): string[] {
  const fuente = ts.createSourceFile(ruta, texto, ts.ScriptTarget.Latest, true, ruta.endsWith('.tsx') ? ts.ScriptKind.TSX : ts.ScriptKind.TS);
  const salida: string[] = [];
  const visitar = (nodo: ts.Node): void => {
    if (ts.isStringLiteral(nodo) || ts.isNoSubstitutionTemplateLiteral(nodo)) salida.push(nodo.text);
    else if (ts.isTemplateExpression(nodo)) salida.push(nodo.head.text, ...nodo.templateSpans.map((t) => t.literal.text));
    // Lo que va entre import y from no es SQL.
    if (!ts.isImportDeclaration(nodo) && !ts.isExportDeclaration(nodo)) ts.forEachChild(nodo, visitar);
  };
  visitar(fuente);
  return salida;
}

/** Cada falta de SQL fuera de su lugar como una línea legible: archivo y la regla que rompe. */
export function revisarSql(archivos: Archivos): string[] {
  const faltas: string[] = [];
  for (const [ruta, texto] of [...archivos].sort(([a], [b]) => a.localeCompare(b))) {
    if (esPrueba(ruta)) continue;
    const textos = textosDe(ruta, texto);
    const modulo = moduloDe(ruta);
    if (modulo !== null && ruta.startsWith(`modulos/${modulo}/pantallas/`) && textos.some((t) => SQL.test(t))) {
      faltas.push(`${ruta}: una pantalla lleva SQL; va en el repositorio de ${modulo}`);
    }
    const escritas = new Set(textos.flatMap((t) => [...t.matchAll(ESCRITURA)].map((m) => m[1] ?? '')));
    for (const tabla of [...escritas].sort()) {
      const dueno = DUENOS_TABLA[tabla];
      if (dueno !== undefined && !ruta.startsWith(dueno)) faltas.push(`${ruta}: escribe ${tabla}, que solo escribe ${dueno}`);
    }
  }
  return faltas;
}
