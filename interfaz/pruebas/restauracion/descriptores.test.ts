// Lo que se declara de cada tabla que viaja a la nube contra el esquema migrado
// de verdad: cada columna declarada existe, y cada columna de la tabla viaja, es
// de control o está declarada como local. Una migración que agrega una columna
// sin decir si sube falla aquí, antes de perder ese dato en una restauración.
// Las listas de cada documento apuntan a columnas que existen, y el contrato de
// cada documento trae exactamente los campos que la subida arma y la
// restauración escribe a partir de la misma declaración. Lo que un documento
// puede traer nulo o no traer tiene dónde guardarse sin romper un NOT NULL.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { z } from 'zod';
import {
  COLUMNA_PRECIO_PAQUETE,
  COLUMNAS_CONTROL,
  camposDocumento,
  entidadesSync,
  esquemasPorEntidad,
  mutabilidadPorEntidad,
  tablas,
  type EntidadSync,
} from '../../src/modulos/nube';
import { abrirEscenario, type Escenario } from '../ayudantes/escenarios/usuarios';

let e: Escenario;

beforeAll(async () => {
  e = await abrirEscenario();
});
afterAll(() => e?.cerrar());

async function columnasDe(tabla: string): Promise<string[]> {
  return (await e.filas('SELECT name FROM pragma_table_info(?) ORDER BY cid', [tabla])).map((f) => String(f.name));
}

describe('descriptores de las tablas que viajan', () => {
  it.each(Object.entries(tablas))('%s coincide con PRAGMA table_info', async (tabla, d) => {
    const reales = await columnasDe(tabla);
    expect(reales.length).toBeGreaterThan(0);
    expect(d.columnas.filter((c) => !reales.includes(c))).toEqual([]);
    const conocidas = new Set([...d.columnas, ...COLUMNAS_CONTROL, ...(d.locales ?? [])]);
    expect(reales.filter((c) => !conocidas.has(c))).toEqual([]);
    expect(d.columnas.filter((c) => COLUMNAS_CONTROL.includes(c) || (d.locales ?? []).includes(c))).toEqual([]);
  });

  it.each(Object.entries(tablas))('lo que %s deja viajar nulo o ausente cabe en su columna al restaurar', async (tabla, d) => {
    const reales = await e.filas('SELECT name, "notnull" AS obligatoria, dflt_value AS predeterminado FROM pragma_table_info(?)', [tabla]);
    const obligatorias = new Set(reales.filter((f) => Number(f.obligatoria) === 1 && f.predeterminado === null).map((f) => String(f.name)));
    const sinValor = Object.entries(d.campos)
      .filter(([c, campo]) => (campo.nulo || campo.puedeFaltar) && obligatorias.has(c) && !Object.hasOwn(d.predeterminados ?? {}, c))
      .map(([c]) => c);
    expect(sinValor).toEqual([]);
    // Lo que viaja como sí/no se guarda como número.
    const tipos = new Map(
      (await e.filas('SELECT name, type FROM pragma_table_info(?)', [tabla])).map((f) => [String(f.name), String(f.type).toUpperCase()]),
    );
    const siNo = Object.entries(d.campos).filter(([, campo]) => campo.clase === 'siNo').map(([c]) => c);
    expect(siNo.filter((c) => tipos.get(c) !== 'INTEGER')).toEqual([]);
  });

  it.each(Object.entries(tablas).filter(([, d]) => (d.listas ?? []).length > 0))(
    'las listas de %s se enlazan por columnas que existen',
    async (tabla, d) => {
      const propias = await columnasDe(tabla);
      for (const l of d.listas ?? []) {
        const hijas = await columnasDe(l.tabla);
        expect(Object.hasOwn(tablas, l.tabla), l.tabla).toBe(true);
        for (const [hija, padre] of Object.entries(l.enlace)) {
          expect(hijas, `${l.tabla}.${hija}`).toContain(hija);
          expect(propias, `${tabla}.${padre}`).toContain(padre);
        }
        if (l.tipos) expect(hijas).toContain('tipo');
      }
    },
  );

  it.each(Object.entries(tablas))('lo que %s declara de sus columnas nombra columnas que viajan', (tabla, d) => {
    const nombradas = [
      ...(d.enlaces ?? []),
      ...(d.opcionales ?? []).flat(),
      ...(d.json ?? []),
      ...Object.keys(d.predeterminados ?? {}),
      ...(d.llave?.columnas ?? []),
      ...(d.paquete ? [COLUMNA_PRECIO_PAQUETE].filter(() => d.paquete?.conPrecio) : []),
    ];
    expect(nombradas.filter((c) => !d.columnas.includes(c)), tabla).toEqual([]);
  });

  it('cada tabla que no es documento viaja dentro de alguno', () => {
    const dentro = new Set(Object.values(tablas).flatMap((d) => (d.listas ?? []).map((l) => l.tabla)));
    const sueltas = Object.keys(tablas).filter((t) => !entidadesSync.includes(t as EntidadSync) && !dentro.has(t));
    expect(sueltas).toEqual([]);
  });

  it.each([...entidadesSync])('el contrato de %s trae los campos de su declaración, también en sus listas', (entidad) => {
    const forma = objeto(esquemasPorEntidad[entidad]);
    expect(Object.keys(forma).sort()).toEqual(camposDocumento(entidad).sort());
    for (const l of tablas[entidad]?.listas ?? []) {
      const fila = forma[l.campo];
      expect(fila, l.campo).toBeInstanceOf(z.ZodType);
      const elemento = objeto(arreglo(fila as z.ZodType).element as z.ZodType);
      expect(Object.keys(elemento).sort(), `${entidad}.${l.campo}`).toEqual(camposDocumento(l.tabla, true).sort());
      const paquete = tablas[l.tabla]?.paquete;
      if (paquete) {
        const campos = Object.keys(objeto(elemento.presentacion as z.ZodType)).sort();
        expect(campos).toEqual(['cantidad', 'factorMilesimas', 'id', 'nombre', ...(paquete.conPrecio ? ['precioCentavos'] : [])].sort());
      }
    }
  });

  it('cada clase de documento tiene su tabla declarada y su mutabilidad', () => {
    expect(entidadesSync.filter((entidad) => !Object.hasOwn(tablas, entidad))).toEqual([]);
    expect([...entidadesSync].sort()).toEqual(Object.keys(mutabilidadPorEntidad).sort());
  });
});

/** Quita lo opcional y lo nulo de un esquema hasta llegar a lo que envuelven. */
function desenvolver(esquema: z.ZodType): z.ZodType {
  let e = esquema;
  while (e instanceof z.ZodOptional || e instanceof z.ZodNullable) e = e.unwrap() as z.ZodType;
  return e;
}

function objeto(esquema: z.ZodType): Record<string, z.ZodType> {
  const e = desenvolver(esquema);
  if (!(e instanceof z.ZodObject)) throw new Error('Se esperaba un objeto');
  return e.shape as Record<string, z.ZodType>;
}

function arreglo(esquema: z.ZodType): z.ZodArray<z.ZodType> {
  const e = desenvolver(esquema);
  if (!(e instanceof z.ZodArray)) throw new Error('Se esperaba una lista');
  return e as z.ZodArray<z.ZodType>;
}
