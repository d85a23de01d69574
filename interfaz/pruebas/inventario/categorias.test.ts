// Categorías, unidades y unidades base contra el host real.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  crearArticulo,
  crearCategoria,
  crearUnidad,
  crearUnidadesBase,
  darDeBajaArticulo,
  darDeBajaCategoria,
  darDeBajaUnidad,
  editarCategoria,
  editarUnidad,
  listarCategorias,
  listarCategoriasParaElegir,
  listarUnidades,
  listarUnidadesParaElegir,
} from '../../src/modulos/inventario';
import { abrirEscenario, DUENO, NEGOCIO, type Escenario } from '../ayudantes/escenarios/usuarios';
import { abrirEscenarioCatalogo, bitacoraDe, codigo, colaDe, resultado, type EscenarioCatalogo } from '../ayudantes/escenarios/inventario';

describe('crearUnidadesBase', () => {
  let esc: Escenario;
  beforeAll(async () => {
    esc = await abrirEscenario({ pinDueno: false });
  });
  afterAll(async () => {
    await esc.cerrar();
  });

  const unidades = (negocio: string) =>
    esc.filas('SELECT nombre, abreviatura, permite_fraccion, creado_en FROM unidad WHERE negocio_id = ? AND anulado_en IS NULL ORDER BY creado_en, id', [negocio]);

  it('crea Pieza, Kilo, Litro y Metro una vez, con su cola y sin bitácora', async () => {
    const ahora = esc.reloj();
    await crearUnidadesBase(esc.adaptador, { negocioId: NEGOCIO, generarId: esc.deps.generarId, ahora });
    expect(await unidades(NEGOCIO)).toEqual([
      { nombre: 'Pieza', abreviatura: 'pza', permite_fraccion: 0, creado_en: ahora },
      { nombre: 'Kilo', abreviatura: 'kg', permite_fraccion: 1, creado_en: ahora },
      { nombre: 'Litro', abreviatura: 'L', permite_fraccion: 1, creado_en: ahora },
      { nombre: 'Metro', abreviatura: 'm', permite_fraccion: 1, creado_en: ahora },
    ]);
    const cola = await esc.filas(
      "SELECT c.entidad_id, c.operacion, c.creado_en FROM cola_cambios c WHERE c.entidad = 'unidad' ORDER BY c.id",
    );
    const ids = await esc.filas('SELECT id FROM unidad ORDER BY id');
    expect(cola).toEqual(ids.map((u) => ({ entidad_id: u.id, operacion: 'crear', creado_en: ahora })));
    expect(await esc.filas("SELECT count(*) AS n FROM bitacora_auditoria WHERE entidad = 'unidad'")).toEqual([{ n: 0 }]);
    expect(await esc.filas("SELECT valor FROM ajuste_dispositivo WHERE clave = 'unidades_base_creadas'")).toEqual([{ valor: NEGOCIO }]);

    // El segundo arranque en el mismo negocio no agrega nada.
    const antes = await esc.filas('SELECT (SELECT count(*) FROM unidad) AS u, (SELECT count(*) FROM cola_cambios) AS c');
    esc.reloj.avanzar(1000);
    await crearUnidadesBase(esc.adaptador, { negocioId: NEGOCIO, generarId: esc.deps.generarId, ahora: esc.reloj() });
    expect(await esc.filas('SELECT (SELECT count(*) FROM unidad) AS u, (SELECT count(*) FROM cola_cambios) AS c')).toEqual(antes);
  });

  it('un equipo que pasa a otro negocio siembra ese una vez, y respeta los nombres que ya existen', async () => {
    const otro = '01900000-0000-7000-8000-0000000000ff';
    // Una base vieja que ya tenía "Kilo" (y una "Pieza" dada de baja) sin el ajuste.
    await esc.ejecutar(
      "INSERT INTO unidad (id, negocio_id, nombre, abreviatura, permite_fraccion, creado_en) VALUES ('u-vieja', ?, 'Kilo', 'kgs', 1, '2024-01-01T00:00:00.000Z')",
      [otro],
    );
    await esc.ejecutar(
      "INSERT INTO unidad (id, negocio_id, nombre, abreviatura, permite_fraccion, creado_en, anulado_en) VALUES ('u-baja', ?, 'Pieza', 'p', 0, '2024-01-01T00:00:00.000Z', '2024-02-01T00:00:00.000Z')",
      [otro],
    );
    await crearUnidadesBase(esc.adaptador, { negocioId: otro, generarId: esc.deps.generarId, ahora: esc.reloj() });
    expect((await unidades(otro)).map((u) => `${u.nombre}:${u.abreviatura}`)).toEqual(['Kilo:kgs', 'Pieza:pza', 'Litro:L', 'Metro:m']);
    expect(await esc.filas("SELECT valor FROM ajuste_dispositivo WHERE clave = 'unidades_base_creadas'")).toEqual([{ valor: otro }]);
    await crearUnidadesBase(esc.adaptador, { negocioId: otro, generarId: esc.deps.generarId, ahora: esc.reloj() });
    expect(await unidades(otro)).toHaveLength(4);
  });
});

describe('categorías', () => {
  let esc: EscenarioCatalogo;
  beforeAll(async () => {
    esc = await abrirEscenarioCatalogo();
  });
  afterAll(async () => {
    await esc.cerrar();
  });

  it('el alta recorta, distingue mayúsculas y deja su bitácora y su cola', async () => {
    const dueno = esc.como(DUENO);
    const { id } = await crearCategoria({ ...dueno, nombre: '  Bebidas ' }, esc.catalogo);
    const { id: otra } = await crearCategoria({ ...dueno, nombre: 'bebidas' }, esc.catalogo);
    expect(await esc.filas('SELECT nombre, version FROM categoria WHERE id IN (?, ?) ORDER BY id', [id, otra])).toEqual([
      { nombre: 'Bebidas', version: 1 },
      { nombre: 'bebidas', version: 1 },
    ]);
    expect(await bitacoraDe(esc, id)).toEqual([
      { accion: 'crear_categoria', entidad: 'categoria', usuario_id: DUENO, valor_anterior: null, valor_nuevo: { nombre: 'Bebidas' }, motivo: null },
    ]);
    expect(await colaDe(esc, 'categoria', id)).toEqual([{ operacion: 'crear' }]);

    const antes = await esc.huella();
    const casos: [string, string][] = [
      ['   ', 'nombre_invalido: Texto inválido: nombre_invalido'],
      ['x'.repeat(81), 'nombre_invalido: Texto inválido: nombre_invalido'],
      ['Bebidas', 'nombre_repetido: Ya existe con ese nombre'],
    ];
    for (const [nombre, esperado] of casos) expect(await resultado(crearCategoria({ ...dueno, nombre }, esc.catalogo))).toBe(esperado);
    expect(await codigo(crearCategoria({ ...esc.como(esc.cajero), nombre: 'Limpieza' }, esc.catalogo))).toBe('sin_permiso');
    expect(await esc.huella()).toEqual(antes);
    // 80 caracteres de varios bytes caben.
    await crearCategoria({ ...dueno, nombre: 'ñ'.repeat(80) }, esc.catalogo);
  });

  it('cambiar nombre: igual no escribe; repetido no; con cambio sube la versión', async () => {
    const dueno = esc.como(DUENO);
    const { id } = await crearCategoria({ ...dueno, nombre: 'Dulces' }, esc.catalogo);
    await crearCategoria({ ...dueno, nombre: 'Botanas' }, esc.catalogo);
    const antes = await esc.huella();
    await editarCategoria({ ...dueno, categoriaId: id, nombre: ' Dulces ' }, esc.catalogo);
    expect(await esc.huella()).toEqual(antes);
    expect(await codigo(editarCategoria({ ...dueno, categoriaId: id, nombre: 'Botanas' }, esc.catalogo))).toBe('nombre_repetido');
    expect(await codigo(editarCategoria({ ...dueno, categoriaId: 'no-existe', nombre: 'X' }, esc.catalogo))).toBe('categoria_no_encontrada');

    await editarCategoria({ ...esc.como(esc.encargado), categoriaId: id, nombre: 'Dulces y chocolates' }, esc.catalogo);
    expect(await esc.filas('SELECT nombre, version FROM categoria WHERE id = ?', [id])).toEqual([{ nombre: 'Dulces y chocolates', version: 2 }]);
    expect((await bitacoraDe(esc, id)).at(-1)).toMatchObject({
      accion: 'editar_categoria',
      usuario_id: esc.encargado,
      valor_anterior: { nombre: 'Dulces' },
      valor_nuevo: { nombre: 'Dulces y chocolates' },
    });
    expect(await colaDe(esc, 'categoria', id)).toEqual([{ operacion: 'crear' }, { operacion: 'actualizar' }]);
  });

  it('dar de baja: con productos vigentes no; con productos dados de baja sí, y el nombre queda libre', async () => {
    const dueno = esc.como(DUENO);
    const { id } = await crearCategoria({ ...dueno, nombre: 'Lácteos' }, esc.catalogo);
    const { id: leche } = await crearArticulo({ ...dueno, datos: { nombre: 'Leche', precioCentavos: 2800, categoriaId: id } }, esc.catalogo);
    expect(await resultado(darDeBajaCategoria({ ...dueno, categoriaId: id, motivo: 'ya no' }, esc.catalogo))).toBe(
      'catalogo_en_uso: Todavía tiene productos',
    );
    expect(await resultado(darDeBajaCategoria({ ...dueno, categoriaId: id, motivo: '  ' }, esc.catalogo))).toBe(
      'motivo_requerido: Falta el motivo de la baja',
    );
    expect((await listarCategorias(esc.adaptador, NEGOCIO)).find((c) => c.id === id)?.productos).toBe(1);

    await darDeBajaArticulo({ ...dueno, articuloId: leche, motivo: 'Ya no se surte' }, esc.catalogo);
    expect((await listarCategorias(esc.adaptador, NEGOCIO)).find((c) => c.id === id)?.productos).toBe(0);
    esc.reloj.avanzar(5);
    await darDeBajaCategoria({ ...dueno, categoriaId: id, motivo: ' Se juntó con Abarrotes ' }, esc.catalogo);
    const [fila] = await esc.filas('SELECT anulado_en, anulado_por, motivo_anulacion, version FROM categoria WHERE id = ?', [id]);
    expect(fila).toEqual({ anulado_en: esc.reloj(), anulado_por: DUENO, motivo_anulacion: 'Se juntó con Abarrotes', version: 2 });
    expect((await bitacoraDe(esc, id)).at(-1)).toMatchObject({
      accion: 'anular_categoria',
      valor_anterior: { nombre: 'Lácteos' },
      valor_nuevo: null,
      motivo: 'Se juntó con Abarrotes',
    });
    expect(await codigo(darDeBajaCategoria({ ...dueno, categoriaId: id, motivo: 'otra vez' }, esc.catalogo))).toBe('categoria_no_encontrada');
    expect((await listarCategorias(esc.adaptador, NEGOCIO)).some((c) => c.id === id)).toBe(false);
    await crearCategoria({ ...dueno, nombre: 'Lácteos' }, esc.catalogo);
  });

  it('la lista va por nombre sin distinguir mayúsculas', async () => {
    const nombres = (await listarCategorias(esc.adaptador, NEGOCIO)).map((c) => c.nombre);
    expect(nombres.slice(0, 5)).toEqual(['Bebidas', 'bebidas', 'Botanas', 'Dulces y chocolates', 'Lácteos']);
  });

  it('para elegir son las mismas vigentes en el mismo orden, sin la cuenta de productos', async () => {
    const contadas = await listarCategorias(esc.adaptador, NEGOCIO);
    expect(contadas.length).toBeGreaterThan(2);
    expect(await listarCategoriasParaElegir(esc.adaptador, NEGOCIO)).toEqual(contadas.map(({ id, nombre }) => ({ id, nombre })));
  });
});

describe('unidades', () => {
  let esc: EscenarioCatalogo;
  beforeAll(async () => {
    esc = await abrirEscenarioCatalogo();
  });
  afterAll(async () => {
    await esc.cerrar();
  });

  it('el alta valida nombre y abreviatura, y registra solo nombre y abreviatura', async () => {
    const dueno = esc.como(DUENO);
    const antes = await esc.huella();
    const casos: [string, string, string][] = [
      ['', 'cj', 'nombre_invalido'],
      ['x'.repeat(41), 'cj', 'nombre_invalido'],
      ['Caja', ' ', 'abreviatura_invalida'],
      ['Caja', 'abcdefghijk', 'abreviatura_invalida'],
      ['Kilo', 'k', 'nombre_repetido'],
    ];
    for (const [nombre, abreviatura, esperado] of casos)
      expect(await codigo(crearUnidad({ ...dueno, nombre, abreviatura, permiteFraccion: false }, esc.catalogo))).toBe(esperado);
    expect(await esc.huella()).toEqual(antes);

    const { id } = await crearUnidad({ ...dueno, nombre: ' Costal ', abreviatura: ' cos. ', permiteFraccion: true }, esc.catalogo);
    expect(await esc.filas('SELECT nombre, abreviatura, permite_fraccion FROM unidad WHERE id = ?', [id])).toEqual([
      { nombre: 'Costal', abreviatura: 'cos.', permite_fraccion: 1 },
    ]);
    expect(await bitacoraDe(esc, id)).toEqual([
      {
        accion: 'crear_unidad',
        entidad: 'unidad',
        usuario_id: DUENO,
        valor_anterior: null,
        valor_nuevo: { nombre: 'Costal', abreviatura: 'cos.' },
        motivo: null,
      },
    ]);
  });

  it('editar registra solo lo que cambió, y con el nombre igual no lo revisa', async () => {
    const dueno = esc.como(DUENO);
    const { id } = await crearUnidad({ ...dueno, nombre: 'Paquete', abreviatura: 'paq', permiteFraccion: false }, esc.catalogo);
    let revisiones = 0;
    const repositorio = {
      ...esc.catalogo.repositorio,
      existeUnidadConNombre: (...a: Parameters<typeof esc.catalogo.repositorio.existeUnidadConNombre>) => {
        revisiones++;
        return esc.catalogo.repositorio.existeUnidadConNombre(...a);
      },
    };
    const deps = { ...esc.catalogo, repositorio };
    const antes = await esc.huella();
    await editarUnidad({ ...dueno, unidadId: id, nombre: 'Paquete', abreviatura: 'paq', permiteFraccion: false }, deps);
    expect(await esc.huella()).toEqual(antes);

    await editarUnidad({ ...dueno, unidadId: id, nombre: 'Paquete', abreviatura: 'pq', permiteFraccion: false }, deps);
    expect(revisiones).toBe(0);
    expect((await bitacoraDe(esc, id)).at(-1)).toMatchObject({
      accion: 'editar_unidad',
      valor_anterior: { abreviatura: 'paq' },
      valor_nuevo: { abreviatura: 'pq' },
    });
    await editarUnidad({ ...dueno, unidadId: id, nombre: 'Paquetito', abreviatura: 'pq', permiteFraccion: true }, deps);
    expect(revisiones).toBe(1);
    expect((await bitacoraDe(esc, id)).at(-1)).toMatchObject({
      valor_anterior: { nombre: 'Paquete', permiteFraccion: 'no' },
      valor_nuevo: { nombre: 'Paquetito', permiteFraccion: 'si' },
    });
    expect(await esc.filas('SELECT nombre, abreviatura, permite_fraccion, version FROM unidad WHERE id = ?', [id])).toEqual([
      { nombre: 'Paquetito', abreviatura: 'pq', permite_fraccion: 1, version: 3 },
    ]);
    expect(await codigo(editarUnidad({ ...dueno, unidadId: id, nombre: 'Litro', abreviatura: 'pq', permiteFraccion: true }, deps))).toBe(
      'nombre_repetido',
    );
  });

  it('quitar fracciones falla mientras un producto vigente la use, aunque su existencia sea entera', async () => {
    const dueno = esc.como(DUENO);
    const { id } = await crearUnidad({ ...dueno, nombre: 'Tramo', abreviatura: 'tr', permiteFraccion: true }, esc.catalogo);
    const { id: cable } = await crearArticulo(
      { ...dueno, datos: { nombre: 'Cable', precioCentavos: 900, unidadId: id }, existenciaInicialMilesimas: 3000 },
      esc.catalogo,
    );
    const sinFracciones = { ...dueno, unidadId: id, nombre: 'Tramo', abreviatura: 'tr', permiteFraccion: false };
    expect(await resultado(editarUnidad(sinFracciones, esc.catalogo))).toBe(
      'unidad_con_fracciones_en_uso: Hay productos que se venden en fracciones con esta unidad',
    );
    expect(await codigo(darDeBajaUnidad({ ...dueno, unidadId: id, motivo: 'x' }, esc.catalogo))).toBe('catalogo_en_uso');
    expect((await listarUnidades(esc.adaptador, NEGOCIO)).find((u) => u.id === id)).toEqual({
      id,
      nombre: 'Tramo',
      abreviatura: 'tr',
      permiteFraccion: true,
      productos: 1,
    });
    // Para elegir son las mismas vigentes en el mismo orden, sin la cuenta de productos.
    expect(await listarUnidadesParaElegir(esc.adaptador, NEGOCIO)).toEqual(
      (await listarUnidades(esc.adaptador, NEGOCIO)).map(({ productos: _productos, ...unidad }) => unidad),
    );

    await darDeBajaArticulo({ ...dueno, articuloId: cable, motivo: 'Se acabó' }, esc.catalogo);
    await editarUnidad(sinFracciones, esc.catalogo);
    // Volver a permitirlas siempre se puede.
    await editarUnidad({ ...sinFracciones, permiteFraccion: true }, esc.catalogo);
    await darDeBajaUnidad({ ...dueno, unidadId: id, motivo: ' Sin uso ' }, esc.catalogo);
    expect((await bitacoraDe(esc, id)).at(-1)).toMatchObject({ accion: 'anular_unidad', valor_anterior: { nombre: 'Tramo' }, motivo: 'Sin uso' });
    expect(await codigo(editarUnidad({ ...sinFracciones, permiteFraccion: true }, esc.catalogo))).toBe('unidad_no_encontrada');
    expect((await listarUnidades(esc.adaptador, NEGOCIO)).map((u) => u.nombre)).toEqual(['Costal', 'Kilo', 'Litro', 'Metro', 'Paquetito', 'Pieza']);
  });
});
