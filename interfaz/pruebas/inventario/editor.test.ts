// El guardado del editor de productos contra el host real: un lote con el
// producto, sus empaques y sus precios, una bitácora por cambio y el producto
// encolado una sola vez.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  guardarProductoEditado,
  leerPreciosPorArticulo,
  preciosDeArticulo,
  type EntradaProductoEditado,
  type PresentacionEditada,
} from '../../src/modulos/inventario';
import { abrirEscenarioCatalogo, bitacoraDe, codigo, colaDe, DUENO, NEGOCIO, resultado, type EscenarioCatalogo } from '../ayudantes/escenarios/inventario';

let esc: EscenarioCatalogo;
let mayoreo: string;
let fondas: string;
let listaBaja: string;
beforeAll(async () => {
  esc = await abrirEscenarioCatalogo();
  const lista = async (id: string, nombre: string, baja = false) => {
    await esc.ejecutar(
      'INSERT INTO lista_precios (id, negocio_id, creado_en, nombre, anulado_en, anulado_por, motivo_anulacion) VALUES (?, ?, ?, ?, ?, ?, ?)',
      [id, NEGOCIO, esc.reloj(), nombre, baja ? esc.reloj() : null, baja ? DUENO : null, baja ? 'Ya no' : null],
    );
    return id;
  };
  mayoreo = await lista('01900000-0000-7000-8000-00000000f001', 'Mayoreo');
  fondas = await lista('01900000-0000-7000-8000-00000000f002', 'Fondas');
  listaBaja = await lista('01900000-0000-7000-8000-00000000f003', 'Vieja', true);
});
afterAll(async () => {
  await esc.cerrar();
});

const datosRefresco = { nombre: 'Refresco 600 ml', precioCentavos: 1800, codigo: '7501', unidadId: '' };

/** Un producto nuevo con dos empaques, dos escalones y un precio de lista. */
async function refresco(codigoBase: string): Promise<{ id: string; entrada: EntradaProductoEditado }> {
  const entrada: EntradaProductoEditado = {
    articuloId: null,
    datos: { ...datosRefresco, codigo: codigoBase, unidadId: esc.unidades.pieza },
    existenciaInicialMilesimas: 48000,
    presentaciones: [
      { id: null, datos: { nombre: 'Six', factorMilesimas: 6000, codigo: `${codigoBase}-6`, precioCentavos: 10000 } },
      { id: null, datos: { nombre: 'Caja', factorMilesimas: 24000, codigo: `${codigoBase}-24`, costoCentavos: 30000, seVende: false } },
    ],
    preciosCantidad: [
      { desdeMilesimas: 12000, precioCentavos: 1600 },
      { desdeMilesimas: 6000, precioCentavos: 1700 },
    ],
    preciosLista: [{ listaPreciosId: mayoreo, precioCentavos: 1650 }],
  };
  const { id } = await guardarProductoEditado({ ...esc.como(DUENO), ...entrada }, esc.producto);
  return { id, entrada: { ...entrada, articuloId: id } };
}

/** La entrada de un guardado de ese producto tal como está ahora. */
async function comoEsta(id: string, datos: EntradaProductoEditado['datos']): Promise<EntradaProductoEditado> {
  const vigentes = await esc.producto.repositorio.listarPresentaciones(NEGOCIO, id);
  const presentaciones: PresentacionEditada[] = vigentes.map((p) => ({
    id: p.id,
    datos: { nombre: p.nombre, factorMilesimas: p.factorMilesimas, codigo: p.codigo, precioCentavos: p.precioCentavos, costoCentavos: p.costoCentavos, seVende: p.seVende },
  }));
  return { articuloId: id, datos, presentaciones };
}

const presentaciones = (id: string) =>
  esc.filas(
    'SELECT nombre, factor_milesimas, codigo, precio_centavos, costo_centavos, se_vende, version, motivo_anulacion ' +
      'FROM presentacion WHERE articulo_id = ? ORDER BY creado_en, id',
    [id],
  );
const versionDe = async (id: string) => (await esc.filas('SELECT version FROM articulo WHERE id = ?', [id]))[0]!.version;

describe('un producto nuevo', () => {
  it('se guarda completo en un lote: todo con el instante de la primera bitácora, el producto encolado una vez', async () => {
    const { id } = await refresco('RF1');
    expect(await presentaciones(id)).toEqual([
      { nombre: 'Six', factor_milesimas: 6000, codigo: 'RF1-6', precio_centavos: 10000, costo_centavos: null, se_vende: 1, version: 1, motivo_anulacion: null },
      { nombre: 'Caja', factor_milesimas: 24000, codigo: 'RF1-24', precio_centavos: null, costo_centavos: 30000, se_vende: 0, version: 1, motivo_anulacion: null },
    ]);
    const bitacora = await bitacoraDe(esc, id);
    const [six, caja] = await esc.producto.repositorio.listarPresentaciones(NEGOCIO, id).then((l) => [...l].reverse());
    expect(bitacora.map((b) => [b.accion, b.valor_anterior, b.valor_nuevo])).toEqual([
      ['crear_articulo', null, { nombre: 'Refresco 600 ml', precioCentavos: '1800', llevaIva: 'true' }],
      [
        'crear_presentacion',
        null,
        {
          presentacionId: six!.id,
          nombre: 'Six',
          factorMilesimas: '6000',
          codigo: 'RF1-6',
          precioCentavos: '10000',
          costoCentavos: 'sin costo',
          seVende: 'true',
        },
      ],
      [
        'crear_presentacion',
        null,
        {
          presentacionId: caja!.id,
          nombre: 'Caja',
          factorMilesimas: '24000',
          codigo: 'RF1-24',
          precioCentavos: 'sin precio propio',
          costoCentavos: '30000',
          seVende: 'false',
        },
      ],
      ['cambiar_precio', { preciosCantidad: 'sin precios por cantidad' }, { preciosCantidad: 'desde 6 a 1700, desde 12 a 1600' }],
      ['cambiar_precio', { lista: 'Mayoreo', precioCentavos: 'sin precio' }, { lista: 'Mayoreo', precioCentavos: '1650' }],
    ]);
    expect(await colaDe(esc, 'articulo', id)).toEqual([{ operacion: 'crear' }]);
    const [{ instante }] = (await esc.filas("SELECT creado_en AS instante FROM bitacora_auditoria WHERE entidad_id = ? AND accion = 'crear_articulo'", [
      id,
    ])) as [{ instante: string }];
    const creados = await esc.filas(
      'SELECT creado_en FROM articulo WHERE id = ?1 UNION ALL SELECT creado_en FROM presentacion WHERE articulo_id = ?1 ' +
        'UNION ALL SELECT creado_en FROM precio_cantidad WHERE articulo_id = ?1 UNION ALL SELECT creado_en FROM precio_lista WHERE articulo_id = ?1 ' +
        'UNION ALL SELECT creado_en FROM movimiento_inventario WHERE articulo_id = ?1',
      [id],
    );
    expect(creados.map((c) => c.creado_en)).toEqual(Array(7).fill(instante));
    expect(await esc.filas('SELECT desde_milesimas, precio_centavos FROM precio_cantidad WHERE articulo_id = ? ORDER BY desde_milesimas', [id])).toEqual([
      { desde_milesimas: 6000, precio_centavos: 1700 },
      { desde_milesimas: 12000, precio_centavos: 1600 },
    ]);
  });

  it('quien no cambia precios sí da de alta un producto con precios, empaques y escalones', async () => {
    const { id } = await guardarProductoEditado(
      {
        ...esc.como(esc.encargado),
        articuloId: null,
        datos: { nombre: 'Agua', precioCentavos: 1200 },
        presentaciones: [{ id: null, datos: { nombre: 'Garrafón', factorMilesimas: 20000, precioCentavos: 4000 } }],
        preciosCantidad: [{ desdeMilesimas: 3000, precioCentavos: 1100 }],
        preciosLista: [{ listaPreciosId: fondas, precioCentavos: 1000 }],
      },
      esc.producto,
    );
    expect((await bitacoraDe(esc, id)).map((b) => b.accion)).toEqual(['crear_articulo', 'crear_presentacion', 'cambiar_precio', 'cambiar_precio']);
  });

  it('todo se revisa antes de escribir', async () => {
    const dueno = esc.como(DUENO);
    const base: EntradaProductoEditado = { articuloId: null, datos: { nombre: 'Pan', precioCentavos: 500, unidadId: esc.unidades.pieza }, presentaciones: [] };
    const casos: [Partial<EntradaProductoEditado>, string][] = [
      [{ articuloId: 'no-existe' }, 'producto_no_encontrado: Producto no encontrado'],
      [{ existenciaInicialMilesimas: -5 }, 'cantidad_invalida: Existencia inválida: -5'],
      [{ existenciaInicialMilesimas: 500 }, 'cantidad_fraccion: Esa unidad solo acepta cantidades enteras'],
      [{ presentaciones: [{ id: 'ajeno', datos: { nombre: 'Bolsa', factorMilesimas: 10000 } }] }, 'presentacion_no_encontrada: Presentación no encontrada'],
      [{ presentaciones: [{ id: null, datos: { nombre: 'Bolsa', factorMilesimas: 10500 } }] }, 'cantidad_fraccion: Esa unidad solo acepta cantidades enteras'],
      [
        {
          presentaciones: [
            { id: null, datos: { nombre: 'Bolsa', factorMilesimas: 10000 } },
            { id: null, datos: { nombre: ' BOLSA ', factorMilesimas: 20000 } },
          ],
        },
        'presentacion_repetida: Ese producto ya tiene una presentación con ese nombre',
      ],
      [{ datos: { nombre: 'Pan', precioCentavos: 500, codigo: 'PAN' }, presentaciones: [{ id: null, datos: { nombre: 'Bolsa', factorMilesimas: 10000, codigo: 'PAN' } }] }, 'codigo_repetido: Ese código ya es de otro producto'],
      [
        {
          presentaciones: [
            { id: null, datos: { nombre: 'Bolsa', factorMilesimas: 10000, codigo: 'P1' } },
            { id: null, datos: { nombre: 'Costal', factorMilesimas: 50000, codigo: 'P1' } },
          ],
        },
        'codigo_repetido: Ese código ya es de otro producto',
      ],
      [{ presentaciones: [{ id: null, datos: { nombre: 'Bolsa', factorMilesimas: 10000, codigo: 'RF1-6' } }] }, 'codigo_repetido: Ese código ya es de otro producto'],
      [{ preciosCantidad: [{ desdeMilesimas: 1500, precioCentavos: 400 }] }, 'cantidad_fraccion: Esa unidad solo acepta cantidades enteras'],
      [{ preciosCantidad: [{ desdeMilesimas: 6000, precioCentavos: 500 }] }, 'escalon_no_rebaja: El precio por cantidad debe ser menor que el precio normal'],
      [{ preciosLista: [{ listaPreciosId: listaBaja, precioCentavos: 400 }] }, 'lista_no_encontrada: La lista de precios no existe'],
      [{ preciosLista: [{ listaPreciosId: 'otra', precioCentavos: 400 }] }, 'lista_no_encontrada: La lista de precios no existe'],
      [
        { preciosLista: [{ listaPreciosId: mayoreo, precioCentavos: 400 }, { listaPreciosId: mayoreo, precioCentavos: 450 }] },
        'precio_lista_repetido: Hay dos precios para la misma lista',
      ],
    ];
    const antes = await esc.huella();
    for (const [cambios, esperado] of casos)
      expect(await resultado(guardarProductoEditado({ ...dueno, ...base, ...cambios }, esc.producto)), JSON.stringify(cambios)).toBe(esperado);
    expect(await codigo(guardarProductoEditado({ ...esc.como(esc.cajero), ...base }, esc.producto))).toBe('sin_permiso');
    expect(await esc.huella()).toEqual(antes);
  });
});

describe('reglas de precio de unos pocos productos', () => {
  it('se leen sólo las de los pedidos, en el mismo orden que la lectura de todo el negocio', async () => {
    const [a, b] = [await refresco('7601'), await refresco('7602')];
    const todos = await leerPreciosPorArticulo(esc.adaptador, NEGOCIO);
    const pocos = await leerPreciosPorArticulo(esc.adaptador, NEGOCIO, [a.id]);
    expect([...pocos.keys()]).toEqual([a.id]);
    expect(preciosDeArticulo(pocos, a.id)).toEqual(preciosDeArticulo(todos, a.id));
    expect(preciosDeArticulo(pocos, a.id).preciosCantidad.map((e) => e.desdeMilesimas)).toEqual([6000, 12000]);
    expect(preciosDeArticulo(todos, b.id).preciosLista).toHaveLength(1);
  });
});

describe('un producto que ya existe', () => {
  it('guardarlo sin cambios no escribe nada y devuelve su id', async () => {
    const { id, entrada } = await refresco('RF2');
    const igual = await comoEsta(id, entrada.datos);
    const antes = await esc.huella();
    // Las mismas cosas con espacios, y los precios en otro orden, tampoco son cambios.
    const r = await guardarProductoEditado(
      {
        ...esc.como(esc.encargado),
        ...igual,
        datos: { ...entrada.datos, nombre: ` ${entrada.datos.nombre} `, codigo: ' RF2 ' },
        preciosCantidad: [...entrada.preciosCantidad!].reverse(),
        preciosLista: entrada.preciosLista,
      },
      esc.producto,
    );
    expect(r).toEqual({ id });
    expect(await esc.huella()).toEqual(antes);
  });

  it('un solo empaque cambiado sube la versión del producto en 1 y lo encola una vez', async () => {
    const { id, entrada } = await refresco('RF3');
    const actual = await comoEsta(id, entrada.datos);
    const colaAntes = (await colaDe(esc, 'articulo', id)).length;
    const cambiada = actual.presentaciones.map((p) => (p.datos.nombre === 'Six' ? { ...p, datos: { ...p.datos, nombre: 'Paquete de 6' } } : p));
    await guardarProductoEditado({ ...esc.como(esc.encargado), ...actual, presentaciones: cambiada }, esc.producto);
    expect(await versionDe(id)).toBe(2);
    expect((await colaDe(esc, 'articulo', id)).length).toBe(colaAntes + 1);
    const ultima = (await bitacoraDe(esc, id)).at(-1)!;
    expect(ultima).toMatchObject({ accion: 'editar_presentacion', valor_anterior: { nombre: 'Six' }, valor_nuevo: { nombre: 'Paquete de 6' } });
    expect(Object.keys(ultima.valor_nuevo as object)).toEqual(['presentacionId', 'nombre']);
    expect((await presentaciones(id)).map((p) => `${p.nombre}:${p.version}`)).toEqual(['Paquete de 6:2', 'Caja:1']);
  });

  it('dos empaques se cambian el nombre y el código en un mismo guardado', async () => {
    const { id, entrada } = await refresco('RF4');
    const actual = await comoEsta(id, entrada.datos);
    const six = actual.presentaciones.find((p) => p.datos.nombre === 'Six')!;
    const caja = actual.presentaciones.find((p) => p.datos.nombre === 'Caja')!;
    await guardarProductoEditado(
      {
        ...esc.como(DUENO),
        ...actual,
        presentaciones: [
          { id: six.id, datos: { ...six.datos, nombre: 'Caja', codigo: 'RF4-24' } },
          { id: caja.id, datos: { ...caja.datos, nombre: 'Six', codigo: 'RF4-6' } },
        ],
      },
      esc.producto,
    );
    expect(await versionDe(id)).toBe(2);
    expect((await presentaciones(id)).map((p) => `${p.nombre}:${p.codigo}:${p.factor_milesimas}:${p.version}`)).toEqual([
      'Caja:RF4-24:6000:2',
      'Six:RF4-6:24000:2',
    ]);
    expect((await bitacoraDe(esc, id)).slice(-2).map((b) => [b.accion, b.valor_anterior, b.valor_nuevo])).toEqual([
      ['editar_presentacion', { presentacionId: six.id, nombre: 'Six', codigo: 'RF4-6' }, { presentacionId: six.id, nombre: 'Caja', codigo: 'RF4-24' }],
      ['editar_presentacion', { presentacionId: caja.id, nombre: 'Caja', codigo: 'RF4-24' }, { presentacionId: caja.id, nombre: 'Six', codigo: 'RF4-6' }],
    ]);
  });

  it('quitar un empaque lo da de baja y uno nuevo toma su nombre y su código en el mismo guardado', async () => {
    const { id, entrada } = await refresco('RF5');
    const actual = await comoEsta(id, entrada.datos);
    const six = actual.presentaciones.find((p) => p.datos.nombre === 'Six')!;
    await guardarProductoEditado(
      { ...esc.como(esc.encargado), ...actual, presentaciones: [{ id: null, datos: { nombre: 'Six', factorMilesimas: 6000, codigo: 'RF5-6', precioCentavos: 9900 } }] },
      esc.producto,
    );
    expect((await presentaciones(id)).map((p) => `${p.nombre}:${p.codigo}:${p.motivo_anulacion ?? '-'}`)).toEqual([
      'Six:RF5-6:Se quitó del producto',
      'Caja:RF5-24:Se quitó del producto',
      'Six:RF5-6:-',
    ]);
    expect(await versionDe(id)).toBe(2);
    const filas = (await bitacoraDe(esc, id)).slice(-3);
    expect(filas.map((b) => [b.accion, b.valor_anterior, b.motivo])).toEqual([
      ['crear_presentacion', null, null],
      // En el orden de los guardados: el de más piezas primero.
      ['anular_presentacion', expect.objectContaining({ nombre: 'Caja' }), 'Se quitó del producto'],
      ['anular_presentacion', { presentacionId: six.id, nombre: 'Six' }, 'Se quitó del producto'],
    ]);
    expect(await colaDe(esc, 'articulo', id)).toEqual([{ operacion: 'crear' }, { operacion: 'actualizar' }]);
  });

  it('sin cambiar_precios: nombre sí; precio, escalones, precios de lista y precio de empaque no', async () => {
    const { id, entrada } = await refresco('RF6');
    const actual = await comoEsta(id, entrada.datos);
    const yo = esc.como(esc.encargado);
    const six = actual.presentaciones.find((p) => p.datos.nombre === 'Six')!;
    const otros = actual.presentaciones.filter((p) => p !== six);
    const casos: Partial<EntradaProductoEditado>[] = [
      { datos: { ...entrada.datos, precioCentavos: 1900 } },
      { preciosCantidad: [{ desdeMilesimas: 6000, precioCentavos: 1750 }] },
      { preciosCantidad: [] },
      { preciosLista: [] },
      { preciosLista: [{ listaPreciosId: mayoreo, precioCentavos: 1650 }, { listaPreciosId: fondas, precioCentavos: 1500 }] },
      { presentaciones: [...otros, { id: six.id, datos: { ...six.datos, precioCentavos: 9500 } }] },
      // Junto con un cambio permitido, nada se escribe.
      { datos: { ...entrada.datos, nombre: 'Refresco de cola' }, preciosCantidad: [] },
    ];
    const antes = await esc.huella();
    for (const cambios of casos) expect(await codigo(guardarProductoEditado({ ...yo, ...actual, ...cambios }, esc.producto)), JSON.stringify(cambios)).toBe('sin_permiso');
    expect(await esc.huella()).toEqual(antes);

    await guardarProductoEditado(
      {
        ...yo,
        ...actual,
        datos: { ...entrada.datos, nombre: 'Refresco de cola' },
        presentaciones: [...actual.presentaciones, { id: null, datos: { nombre: 'Caja chica', factorMilesimas: 12000, precioCentavos: 19000 } }],
        preciosCantidad: entrada.preciosCantidad,
      },
      esc.producto,
    );
    expect((await bitacoraDe(esc, id)).slice(-2).map((b) => b.accion)).toEqual(['editar_articulo', 'crear_presentacion']);
    expect(await versionDe(id)).toBe(2);
  });

  it('los escalones se emparejan por cantidad: cambio de precio, cambio de cantidad y quitados', async () => {
    const { id, entrada } = await refresco('RF7');
    const antes = await esc.filas('SELECT id, desde_milesimas FROM precio_cantidad WHERE articulo_id = ? ORDER BY desde_milesimas', [id]);
    await guardarProductoEditado(
      {
        ...esc.como(DUENO),
        ...(await comoEsta(id, entrada.datos)),
        preciosCantidad: [
          { desdeMilesimas: 6000, precioCentavos: 1750 },
          { desdeMilesimas: 24000, precioCentavos: 1500 },
        ],
      },
      esc.producto,
    );
    const escalones = await esc.filas(
      'SELECT id, desde_milesimas, precio_centavos, version, motivo_anulacion FROM precio_cantidad WHERE articulo_id = ? ORDER BY creado_en, desde_milesimas',
      [id],
    );
    expect(escalones).toEqual([
      { id: antes[0]!.id, desde_milesimas: 6000, precio_centavos: 1750, version: 2, motivo_anulacion: null },
      { id: antes[1]!.id, desde_milesimas: 12000, precio_centavos: 1600, version: 2, motivo_anulacion: 'Se quitó el precio' },
      { id: expect.any(String), desde_milesimas: 24000, precio_centavos: 1500, version: 1, motivo_anulacion: null },
    ]);
    expect((await bitacoraDe(esc, id)).at(-1)).toMatchObject({
      accion: 'cambiar_precio',
      valor_anterior: { preciosCantidad: 'desde 6 a 1700, desde 12 a 1600' },
      valor_nuevo: { preciosCantidad: 'desde 6 a 1750, desde 24 a 1500' },
    });
    expect(await versionDe(id)).toBe(2);

    // Una lista vacía los quita todos; sin la lista, quedan como están.
    await guardarProductoEditado({ ...esc.como(DUENO), ...(await comoEsta(id, entrada.datos)), preciosCantidad: [] }, esc.producto);
    expect(await esc.filas('SELECT count(*) AS n FROM precio_cantidad WHERE articulo_id = ? AND anulado_en IS NULL', [id])).toEqual([{ n: 0 }]);
    expect((await bitacoraDe(esc, id)).at(-1)!.valor_nuevo).toEqual({ preciosCantidad: 'sin precios por cantidad' });
  });

  it('los precios de lista: uno nuevo, uno cambiado y uno quitado, cada uno con su fila', async () => {
    const { id, entrada } = await refresco('RF8');
    const actual = await comoEsta(id, entrada.datos);
    await guardarProductoEditado({ ...esc.como(DUENO), ...actual, preciosLista: [{ listaPreciosId: fondas, precioCentavos: 1500 }, { listaPreciosId: mayoreo, precioCentavos: 1600 }] }, esc.producto);
    await guardarProductoEditado({ ...esc.como(DUENO), ...actual, preciosLista: [{ listaPreciosId: fondas, precioCentavos: 1500 }] }, esc.producto);
    expect((await bitacoraDe(esc, id)).slice(-3).map((b) => [b.valor_anterior, b.valor_nuevo])).toEqual([
      [{ lista: 'Fondas', precioCentavos: 'sin precio' }, { lista: 'Fondas', precioCentavos: '1500' }],
      [{ lista: 'Mayoreo', precioCentavos: '1650' }, { lista: 'Mayoreo', precioCentavos: '1600' }],
      [{ lista: 'Mayoreo', precioCentavos: '1600' }, { lista: 'Mayoreo', precioCentavos: 'sin precio' }],
    ]);
    expect(
      await esc.filas('SELECT lista_precios_id, precio_centavos, motivo_anulacion FROM precio_lista WHERE articulo_id = ? ORDER BY creado_en, lista_precios_id', [id]),
    ).toEqual([
      { lista_precios_id: mayoreo, precio_centavos: 1600, motivo_anulacion: 'Se quitó el precio' },
      { lista_precios_id: fondas, precio_centavos: 1500, motivo_anulacion: null },
    ]);
    // Dos guardados, dos versiones más; cada uno encola el producto una vez.
    expect(await versionDe(id)).toBe(3);
    expect(await colaDe(esc, 'articulo', id)).toHaveLength(3);
  });
});
