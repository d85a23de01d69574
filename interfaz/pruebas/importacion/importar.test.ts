// Importar contra el host real: un lote por producto por las operaciones del
// catálogo, detener y repetir sin duplicar, categorías nuevas según permiso,
// cambios de precio y costo, y la plantilla de ida y vuelta.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { darDeBajaArticulo, editarArticulo } from '../../src/modulos/inventario';
import {
  detectarEncabezado,
  generarPlantilla,
  importarProductos,
  leerArchivoProductos,
  leerDatosRevision,
  revisarArchivo,
  type ResultadoImportacion,
} from '../../src/modulos/inventario/importacion';
import { abrirEscenarioCatalogo, codigo, DUENO, NEGOCIO, type EscenarioCatalogo } from '../ayudantes/escenarios/inventario';

let esc: EscenarioCatalogo;
let carpeta: string;
beforeAll(async () => {
  esc = await abrirEscenarioCatalogo();
  carpeta = mkdtempSync(join(tmpdir(), 'quelma-importacion-'));
});
afterAll(async () => {
  await esc.cerrar();
  rmSync(carpeta, { recursive: true, force: true });
});

const csv = (texto: string) => new TextEncoder().encode(texto);

/** Lee, revisa sobre el catálogo de ese momento e importa, como la pantalla. */
async function importar(
  nombre: string,
  bytes: Uint8Array,
  opciones: { actor?: string; actualizar?: boolean; detenerEn?: number; iva?: boolean } = {},
): Promise<ResultadoImportacion & { avances: number[] }> {
  const filas = leerArchivoProductos(nombre, bytes);
  const datos = await leerDatosRevision(esc.adaptador, NEGOCIO);
  const { revision } = revisarArchivo(filas, detectarEncabezado(filas), datos, opciones.iva ?? true);
  const avances: number[] = [];
  const r = await importarProductos(
    { ...esc.como(opciones.actor ?? DUENO), revision, actualizarExistentes: opciones.actualizar ?? false, categorias: datos.categorias },
    esc.catalogo,
    { alAvanzar: (n) => avances.push(n), seguir: () => opciones.detenerEn === undefined || avances.length < opciones.detenerEn },
  );
  return { ...r, avances };
}

const cuenta = async (sql: string, p: (string | number)[] = []) => Number((await esc.filas(sql, p))[0]!.n);

describe('importarProductos', () => {
  it('detener tras 30 de 100 guarda esos 30; importar el mismo archivo crea solo los otros 70', async () => {
    const lineas = ['Nombre,Precio,Código,Existencia'];
    for (let i = 0; i < 100; i++) lineas.push(`Lote ${i},${10 + i}.50,LOTE${i},${i % 3}`);
    const archivo = csv(lineas.join('\n'));
    const primera = await importar('lote.csv', archivo, { detenerEn: 30 });
    expect(primera).toMatchObject({ creados: 30, actualizados: 0, errores: [], detenida: true });
    expect(primera.avances).toEqual(Array.from({ length: 30 }, (_, i) => i + 1));
    expect(await cuenta("SELECT count(*) AS n FROM articulo WHERE nombre LIKE 'Lote %'")).toBe(30);

    const segunda = await importar('lote.csv', archivo);
    expect(segunda).toMatchObject({ creados: 70, detenida: false, errores: [] });
    expect(await cuenta("SELECT count(*) AS n FROM articulo WHERE nombre LIKE 'Lote %'")).toBe(100);
    expect(await cuenta("SELECT count(DISTINCT codigo) AS n FROM articulo WHERE nombre LIKE 'Lote %'")).toBe(100);
    // Un lote por producto, con su bitácora y su existencia inicial cuando la trae.
    expect(await cuenta("SELECT count(*) AS n FROM bitacora_auditoria WHERE accion = 'crear_articulo'")).toBeGreaterThanOrEqual(100);
    expect(
      await cuenta(
        "SELECT count(*) AS n FROM movimiento_inventario m JOIN articulo a ON a.id = m.articulo_id WHERE a.nombre LIKE 'Lote %' AND m.tipo = 'entrada_inicial'",
      ),
    ).toBe(66);

    const tercera = await importar('lote.csv', archivo);
    expect(tercera).toMatchObject({ creados: 0, actualizados: 0, errores: [] });
  });

  it('categorías: las que ya hay sin distinguir acentos, las nuevas solo con permiso sobre categorías', async () => {
    const archivo = (sufijo: string) =>
      csv(`Nombre,Precio,Departamento,Unidad,Existencia\nSandía ${sufijo},30,frutas,kg,-2\nMelón ${sufijo},25,Frutas,kilo,1.250\nPera ${sufijo},20,Lácteos,,`);
    const sinPermiso = await importar('c.csv', archivo('A'), { actor: esc.cajero }).catch((e: unknown) => e);
    expect(await codigo(Promise.reject(sinPermiso))).toBe('sin_permiso');

    const r = await importar('c.csv', archivo('B'));
    expect(r).toMatchObject({ creados: 3, errores: [] });
    const categorias = await esc.filas("SELECT nombre FROM categoria WHERE anulado_en IS NULL AND nombre IN ('frutas', 'Frutas', 'Lácteos') ORDER BY nombre");
    expect(categorias.map((c) => c.nombre)).toEqual(['Lácteos', 'frutas']);
    const productos = await esc.filas(
      "SELECT a.nombre, c.nombre AS categoria, a.unidad_id, (SELECT coalesce(sum(cantidad_milesimas), 0) FROM movimiento_inventario m WHERE m.articulo_id = a.id) AS existencia FROM articulo a LEFT JOIN categoria c ON c.id = a.categoria_id WHERE a.nombre LIKE '% B' ORDER BY a.nombre",
    );
    expect(productos).toEqual([
      { nombre: 'Melón B', categoria: 'frutas', unidad_id: esc.unidades.kilo, existencia: 1250 },
      { nombre: 'Pera B', categoria: 'Lácteos', unidad_id: esc.unidades.pieza, existencia: 0 },
      { nombre: 'Sandía B', categoria: 'frutas', unidad_id: esc.unidades.kilo, existencia: 0 },
    ]);

    // El encargado escribe categorías; un rol sin ellas deja el producto sin categoría.
    const { crearRol, crearUsuario } = await import('../../src/modulos/usuarios');
    const { id: rol } = await crearRol({ ...esc.como(DUENO), nombre: 'Solo productos', niveles: { 'inventario.productos': 'escritura' } }, esc.deps);
    const soloProductos = (await crearUsuario({ ...esc.como(DUENO), nombre: 'Pablo', rolId: rol, pin: '9753' }, esc.deps)).id;
    const sinCategorias = await importar('d.csv', csv('Nombre,Precio,Categoría\nUva D,40,Uvas nuevas\nKiwi D,40,Frutas'), { actor: soloProductos });
    expect(sinCategorias).toMatchObject({ creados: 2, errores: [] });
    expect(await esc.filas("SELECT a.nombre, c.nombre AS categoria FROM articulo a LEFT JOIN categoria c ON c.id = a.categoria_id WHERE a.nombre LIKE '% D' ORDER BY a.nombre")).toEqual([
      { nombre: 'Kiwi D', categoria: 'frutas' },
      { nombre: 'Uva D', categoria: null },
    ]);
  });

  it('los que ya están: costo siempre, precio solo con cambiar_precios; la existencia no cambia', async () => {
    await importar('e.csv', csv('Nombre,Precio,Costo,Código,Existencia\nAtún,25,18,ATUN,10\nSardina,20,15,,5'));
    const cambios = csv('Nombre,Precio,Costo,Código,Existencia\nAtún,27,19,ATUN,99\nSardina,22,,,99');
    const sinActualizar = await importar('e.csv', cambios);
    expect(sinActualizar).toMatchObject({ creados: 0, actualizados: 0 });

    const encargado = await importar('e.csv', cambios, { actor: esc.encargado, actualizar: true });
    // Sardina solo cambia de precio y el encargado no puede cambiarlo: no se toca.
    expect(encargado).toMatchObject({ creados: 0, actualizados: 1, errores: [] });
    const leer = () =>
      esc.filas(
        "SELECT nombre, precio_centavos, costo_centavos, (SELECT sum(cantidad_milesimas) FROM movimiento_inventario m WHERE m.articulo_id = a.id) AS existencia FROM articulo a WHERE nombre IN ('Atún', 'Sardina') ORDER BY nombre",
      );
    expect(await leer()).toEqual([
      { nombre: 'Atún', precio_centavos: 2500, costo_centavos: 1900, existencia: 10000 },
      { nombre: 'Sardina', precio_centavos: 2000, costo_centavos: 1500, existencia: 5000 },
    ]);

    const dueno = await importar('e.csv', cambios, { actualizar: true });
    expect(dueno).toMatchObject({ actualizados: 2, errores: [] });
    expect(await leer()).toEqual([
      { nombre: 'Atún', precio_centavos: 2700, costo_centavos: 1900, existencia: 10000 },
      { nombre: 'Sardina', precio_centavos: 2200, costo_centavos: 1500, existencia: 5000 },
    ]);
    expect(await cuenta("SELECT count(*) AS n FROM bitacora_auditoria WHERE accion = 'cambiar_precio'")).toBe(2);
  });

  it('lo que cambia mientras se importa va a los errores del renglón y la importación sigue', async () => {
    await importar('f.csv', csv('Nombre,Precio,Costo\nQueso F,80,60\nCrema F,40,30'));
    const filas = leerArchivoProductos('f.csv', csv('Nombre,Precio,Costo,Código\nQueso F,85,61,\nCrema F,45,31,\nNuevo F,10,,CODF\nOtro F,10,,CODG'));
    const datos = await leerDatosRevision(esc.adaptador, NEGOCIO);
    const { revision } = revisarArchivo(filas, detectarEncabezado(filas), datos, true);
    // Entre la revisión y el guardado: uno se da de baja y otro toma un código del archivo.
    const queso = datos.catalogo.find((a) => a.nombre === 'Queso F')!;
    await darDeBajaArticulo({ ...esc.como(DUENO), articuloId: queso.id, motivo: 'Ya no' }, esc.catalogo);
    const crema = datos.catalogo.find((a) => a.nombre === 'Crema F')!;
    await editarArticulo({ ...esc.como(DUENO), articuloId: crema.id, datos: { ...crema, codigo: 'CODG' } }, esc.catalogo);
    const r = await importarProductos({ ...esc.como(DUENO), revision, actualizarExistentes: true, categorias: datos.categorias }, esc.catalogo, {
      alAvanzar: () => {},
      seguir: () => true,
    });
    expect(r).toEqual({
      creados: 1,
      actualizados: 1,
      detenida: false,
      errores: [
        { renglon: 5, nombre: 'Otro F', codigo: 'codigo_repetido' },
        { renglon: 2, nombre: 'Queso F', codigo: 'producto_no_encontrado' },
      ],
    });
  });
});

describe('la plantilla', () => {
  const plantilla = () => {
    const ruta = join(carpeta, 'productos-quelma.xlsx');
    writeFileSync(ruta, generarPlantilla());
    return ruta;
  };

  it('importada sin cambios no trae nada que importar', async () => {
    const filas = leerArchivoProductos('productos-quelma.xlsx', generarPlantilla());
    const e = detectarEncabezado(filas);
    expect(e.encabezado).toBe(0);
    expect(Object.keys(e.columnas)).toHaveLength(9);
    const datos = await leerDatosRevision(esc.adaptador, NEGOCIO);
    const { revision, errores } = revisarArchivo(filas, e, datos, true);
    expect([revision.nuevos.length, revision.existentes.length, errores.length]).toEqual([0, 0, 0]);
  });

  it('openpyxl ve la hoja, los títulos con su fondo, la fila fija, los anchos y el código como texto', () => {
    const guion = `
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
print(json.dumps({
  "hojas": wb.sheetnames,
  "titulos": [c.value for c in ws[1]],
  "negrita": all(c.font.b for c in ws[1]),
  "fondos": [c.fill.fgColor.rgb for c in ws[1]],
  "fijo": ws.freeze_panes,
  "anchos": [ws.column_dimensions[l].width for l in "ABCDEFGHI"],
  "ejemplo": [c.value for c in ws[2]],
  "ejemplo2": [c.value for c in ws[3]],
  "codigo": [ws.cell(row=r, column=3).number_format for r in (4, 1500, 3003)],
  "ultimo": ws.max_row,
}))`;
    const r = JSON.parse(execFileSync('/usr/bin/python3', ['-c', guion, plantilla()], { encoding: 'utf8' })) as Record<string, unknown>;
    expect(r).toEqual({
      hojas: ['Productos'],
      titulos: ['Nombre', 'Precio de venta', 'Código de barras', 'Costo', 'Existencia', 'Mínimo', 'Categoría', 'Unidad', 'Lleva IVA'],
      negrita: true,
      fondos: ['FFEAF0FC', 'FFEAF0FC', ...Array<string>(7).fill('FFF2F2EF')],
      fijo: 'A2',
      anchos: [36, 18, 18, 18, 18, 18, 18, 18, 18],
      ejemplo: ['EJEMPLO Refresco de cola 600 ml', '18.50', '0000000000017', '13.20', '24', '6', 'Refrescos', 'Pieza', 'Sí'],
      ejemplo2: ['EJEMPLO Frijol negro', '42', null, '31', '12.5', '5', 'Abarrotes', 'Kilo', 'No'],
      codigo: ['@', '@', '@'],
      ultimo: 3003,
    });
  });

  it('la hoja de cálculo la abre tal cual: sin reparar, convierte y conserva el código largo', () => {
    const ruta = plantilla();
    const salida = join(carpeta, 'csv');
    execFileSync(
      'soffice',
      ['--headless', '--norestore', `-env:UserInstallation=file://${join(carpeta, 'perfil')}`, '--convert-to', 'csv:Text - txt - csv (StarCalc):44,34,76', '--outdir', salida, ruta],
      { timeout: 120_000, stdio: 'pipe' },
    );
    const [csvSalida] = readdirSync(salida);
    const texto = readFileSync(join(salida, csvSalida!), 'utf8');
    const lineas = texto.split('\n');
    expect(lineas[0]).toBe('Nombre,Precio de venta,Código de barras,Costo,Existencia,Mínimo,Categoría,Unidad,Lleva IVA');
    expect(lineas[1]).toBe('EJEMPLO Refresco de cola 600 ml,18.50,0000000000017,13.20,24,6,Refrescos,Pieza,Sí');
  });
});
