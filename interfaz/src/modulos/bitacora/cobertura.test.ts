// Ningún módulo puede escribir en la bitácora una acción que la actividad no
// sepa contar. Se leen las fuentes de todos los módulos con el compilador de
// TypeScript y se juntan los valores de `accion` de cada cambio auditado (lo
// que recibe `armarRastro`, aunque pase por una función intermedia); cada
// nombre tiene que estar en el catálogo.
import { readdirSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';
import { esAccionAuditoria } from './reglasAcciones';

const RAIZ_MODULOS = resolve(import.meta.dirname, '..');
const RAIZ_INTERFAZ = resolve(RAIZ_MODULOS, '../..');

function fuentes(carpeta: string): string[] {
  return readdirSync(carpeta, { withFileTypes: true }).flatMap((e) => {
    const ruta = join(carpeta, e.name);
    if (e.isDirectory()) return fuentes(ruta);
    return /\.tsx?$/.test(e.name) && !/\.test\.tsx?$/.test(e.name) && !e.name.endsWith('.d.ts') ? [ruta] : [];
  });
}

interface Uso {
  lugar: string;
  nombres: string[] | null;
  expresion: string;
}

// Un cambio auditado se reconoce por su tipo: tiene `accion` y las listas de
// documentos por encolar. Así también cuenta el que se arma para pasarlo a
// `armarRastro` por otra función (un `Omit<CambioAuditado, …>`).
function esCambioAuditado(tipo: ts.Type | undefined): boolean {
  if (!tipo) return false;
  const tipos = tipo.isUnion() ? tipo.types : [tipo];
  return tipos.some((t) => ['accion', 'soloCambios', 'otrosCambios'].every((p) => t.getProperty(p) !== undefined));
}

function nombresDeTipo(tipo: ts.Type): string[] | null {
  const tipos = tipo.isUnion() ? tipo.types : [tipo];
  const nombres: string[] = [];
  for (const t of tipos) {
    if (!t.isStringLiteral()) return null;
    nombres.push(t.value);
  }
  return nombres;
}

function usosDeAcciones(): Uso[] {
  const archivos = fuentes(RAIZ_MODULOS);
  const opciones: ts.CompilerOptions = {
    target: ts.ScriptTarget.ES2022,
    module: ts.ModuleKind.ESNext,
    moduleResolution: ts.ModuleResolutionKind.Bundler,
    jsx: ts.JsxEmit.ReactJSX,
    strict: true,
    noEmit: true,
    skipLibCheck: true,
    types: [],
  };
  const programa = ts.createProgram(archivos, opciones);
  const revisor = programa.getTypeChecker();
  const usos: Uso[] = [];
  for (const archivo of archivos) {
    const fuente = programa.getSourceFile(archivo);
    if (!fuente) throw new Error(`No se pudo leer ${archivo}`);
    const visitar = (nodo: ts.Node): void => {
      if (ts.isObjectLiteralExpression(nodo) && esCambioAuditado(revisor.getContextualType(nodo))) {
        for (const propiedad of nodo.properties) {
          // `accion: …` o la forma corta `{ accion }`.
          const valor = ts.isPropertyAssignment(propiedad)
            ? propiedad.initializer
            : ts.isShorthandPropertyAssignment(propiedad)
              ? propiedad.name
              : null;
          if (valor === null || propiedad.name?.getText(fuente) !== 'accion') continue;
          const { line } = fuente.getLineAndCharacterOfPosition(propiedad.getStart(fuente));
          usos.push({
            lugar: `${relative(RAIZ_INTERFAZ, archivo)}:${line + 1}`,
            nombres: nombresDeTipo(revisor.getTypeAtLocation(valor)),
            expresion: valor.getText(fuente),
          });
        }
      }
      ts.forEachChild(nodo, visitar);
    };
    visitar(fuente);
  }
  return usos;
}

describe('acciones que escriben los módulos', () => {
  const usos = usosDeAcciones();

  it('se encuentran en las fuentes (la búsqueda sí ve los módulos)', () => {
    const lugares = usos.filter((u) => u.nombres?.includes('abrir_caja') || u.nombres?.includes('crear_presentacion'));
    expect(lugares.map((u) => u.lugar.split(':')[0])).toEqual(
      expect.arrayContaining(['src/modulos/caja/operaciones.ts', 'src/modulos/inventario/productoEditado.ts']),
    );
  });

  it('todas están en el catálogo de la bitácora', () => {
    const faltan = usos.flatMap((u) => (u.nombres ?? []).filter((n) => !esAccionAuditoria(n)).map((n) => `${n} (${u.lugar})`));
    const sinNombre = usos.filter((u) => u.nombres === null).map((u) => `${u.lugar}: accion: ${u.expresion}`);
    if (faltan.length > 0) console.error(`Acciones que la bitácora no sabe contar:\n  ${faltan.join('\n  ')}`);
    if (sinNombre.length > 0) {
      console.error(`Acciones que no se pueden revisar (escribe el nombre como texto fijo o dale el tipo AccionAuditoria):\n  ${sinNombre.join('\n  ')}`);
    }
    expect(faltan).toEqual([]);
    expect(sinNombre).toEqual([]);
  });
});
