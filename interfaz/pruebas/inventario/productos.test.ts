// Alta, edición y baja de productos contra el host real: el orden de las
// revisiones, los códigos de barras entre productos y empaques, y la bitácora.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  crearArticulo,
  crearCategoria,
  darDeBajaArticulo,
  darDeBajaCategoria,
  editarArticulo,
  guardarProductoEditado,
  type DatosArticulo,
} from '../../src/modulos/inventario';
import { leerDocumentoSync, validarDocumentoSync } from '../../src/modulos/nube';
import { abrirEscenarioCatalogo, bitacoraDe, codigo, colaDe, DUENO, NEGOCIO, resultado, type EscenarioCatalogo } from '../ayudantes/escenarios/inventario';

let esc: EscenarioCatalogo;
let categoriaBaja: string;
beforeAll(async () => {
  esc = await abrirEscenarioCatalogo();
  ({ id: categoriaBaja } = await crearCategoria({ ...esc.como(DUENO), nombre: 'Temporada' }, esc.catalogo));
  await darDeBajaCategoria({ ...esc.como(DUENO), categoriaId: categoriaBaja, motivo: 'Pasó' }, esc.catalogo);
});
afterAll(async () => {
  await esc.cerrar();
});

const articulo = (id: string) =>
  esc.filas(
    'SELECT nombre, codigo, categoria_id, unidad_id, precio_centavos, costo_centavos, minimo_milesimas, lleva_iva, tiene_caducidad, ' +
      'dias_aviso_caducidad, version, anulado_en FROM articulo WHERE id = ?',
    [id],
  );

describe('crearArticulo', () => {
  it('revisa los datos en orden: cada caso trae también el error de la regla siguiente', async () => {
    await crearArticulo({ ...esc.como(DUENO), datos: { nombre: 'Refresco', precioCentavos: 1800, codigo: '7501' } }, esc.catalogo);
    const base: DatosArticulo = { nombre: 'Galletas', precioCentavos: 1500 };
    const casos: [Partial<DatosArticulo>, number | undefined, string][] = [
      [{ nombre: '  ', precioCentavos: -1 }, undefined, 'nombre_invalido: Nombre de producto inválido'],
      [{ nombre: 'x'.repeat(121) }, undefined, 'nombre_invalido: Nombre de producto inválido'],
      [{ precioCentavos: -1, costoCentavos: -1 }, undefined, 'precio_invalido: Precio inválido: -1'],
      [{ precioCentavos: 10.5 }, undefined, 'precio_invalido: Precio inválido: 10.5'],
      [{ costoCentavos: -1, minimoMilesimas: -1 }, undefined, 'costo_invalido: Costo inválido: -1'],
      [{ minimoMilesimas: -1, tieneCaducidad: true, diasAvisoCaducidad: 400 }, undefined, 'minimo_invalido: Mínimo inválido: -1'],
      [{ tieneCaducidad: true, diasAvisoCaducidad: 366, codigo: 'ñ' }, undefined, 'dias_aviso_invalidos: Días de aviso inválidos: 366'],
      [{ tieneCaducidad: true, diasAvisoCaducidad: -1 }, undefined, 'dias_aviso_invalidos: Días de aviso inválidos: -1'],
      [{ codigo: '1'.repeat(41), categoriaId: 'no-existe' }, undefined, 'codigo_invalido: Código de barras inválido'],
      [{ codigo: ' 7501 ', categoriaId: 'no-existe' }, undefined, 'codigo_repetido: Ese código ya es de otro producto'],
      [{ categoriaId: 'no-existe', unidadId: 'no-existe' }, undefined, 'categoria_no_encontrada: Categoría no encontrada'],
      [{ categoriaId: categoriaBaja }, undefined, 'categoria_no_encontrada: Categoría no encontrada'],
      [{ unidadId: 'no-existe' }, -1, 'unidad_no_encontrada: Unidad no encontrada'],
      [{ unidadId: esc.unidades.pieza, minimoMilesimas: 1500 }, -1, 'cantidad_fraccion: Esa unidad solo acepta cantidades enteras'],
      [{ unidadId: esc.unidades.pieza }, -1, 'cantidad_invalida: Existencia inválida: -1'],
      [{ unidadId: esc.unidades.pieza }, 2.5, 'cantidad_invalida: Existencia inválida: 2.5'],
      [{ unidadId: esc.unidades.pieza }, 1500, 'cantidad_fraccion: Esa unidad solo acepta cantidades enteras'],
    ];
    const antes = await esc.huella();
    for (const [cambios, inicial, esperado] of casos)
      expect(
        await resultado(crearArticulo({ ...esc.como(DUENO), datos: { ...base, ...cambios }, existenciaInicialMilesimas: inicial }, esc.catalogo)),
        JSON.stringify(cambios),
      ).toBe(esperado);
    expect(await codigo(crearArticulo({ ...esc.como(esc.cajero), datos: base }, esc.catalogo))).toBe('sin_permiso');
    expect(await esc.huella()).toEqual(antes);
  });

  it('guarda con su existencia inicial, su bitácora y su cola; precio 0 vale y la caducidad se resuelve', async () => {
    const { id } = await crearArticulo(
      {
        ...esc.como(esc.encargado),
        datos: { nombre: ' Queso fresco ', precioCentavos: 0, codigo: '  ', unidadId: esc.unidades.kilo, minimoMilesimas: 500, tieneCaducidad: true },
        existenciaInicialMilesimas: 2250,
      },
      esc.catalogo,
    );
    expect(await articulo(id)).toEqual([
      {
        nombre: 'Queso fresco',
        codigo: null,
        categoria_id: null,
        unidad_id: esc.unidades.kilo,
        precio_centavos: 0,
        costo_centavos: null,
        minimo_milesimas: 500,
        lleva_iva: 1,
        tiene_caducidad: 1,
        dias_aviso_caducidad: 7,
        version: 1,
        anulado_en: null,
      },
    ]);
    const [movimiento] = await esc.filas(
      'SELECT id, cantidad_milesimas, tipo, usuario_id, motivo, creado_en FROM movimiento_inventario WHERE articulo_id = ?',
      [id],
    );
    const [bitacora] = await esc.filas("SELECT id, creado_en FROM bitacora_auditoria WHERE entidad_id = ?", [id]);
    expect(movimiento).toMatchObject({ cantidad_milesimas: 2250, tipo: 'entrada_inicial', usuario_id: esc.encargado, motivo: null });
    expect(movimiento!.creado_en).toBe(bitacora!.creado_en);
    expect(await bitacoraDe(esc, id)).toEqual([
      {
        accion: 'crear_articulo',
        entidad: 'articulo',
        usuario_id: esc.encargado,
        valor_anterior: null,
        valor_nuevo: { nombre: 'Queso fresco', precioCentavos: '0', llevaIva: 'true' },
        motivo: null,
      },
    ]);
    // El producto, luego su movimiento, luego la bitácora.
    const cola = await esc.filas('SELECT entidad, entidad_id FROM cola_cambios WHERE entidad_id IN (?, ?, ?) ORDER BY id', [
      id,
      String(movimiento!.id),
      String(bitacora!.id),
    ]);
    expect(cola).toEqual([
      { entidad: 'articulo', entidad_id: id },
      { entidad: 'movimiento_inventario', entidad_id: movimiento!.id },
      { entidad: 'bitacora_auditoria', entidad_id: bitacora!.id },
    ]);

    // Sin caducidad, los días se guardan null aunque lleguen; sin existencia no hay movimiento.
    const { id: jabon } = await crearArticulo(
      { ...esc.como(DUENO), datos: { nombre: 'Jabón', precioCentavos: 1775, llevaIva: false, tieneCaducidad: false, diasAvisoCaducidad: 30 } },
      esc.catalogo,
    );
    expect(await articulo(jabon)).toMatchObject([{ lleva_iva: 0, tiene_caducidad: 0, dias_aviso_caducidad: null }]);
    expect(await esc.filas('SELECT count(*) AS n FROM movimiento_inventario WHERE articulo_id = ?', [jabon])).toEqual([{ n: 0 }]);
    expect((await bitacoraDe(esc, jabon))[0]!.valor_nuevo).toEqual({ nombre: 'Jabón', precioCentavos: '1775', llevaIva: 'false' });
  });
});

describe('códigos de barras entre productos y empaques', () => {
  let conCaja: string;
  let retirado: string;
  beforeAll(async () => {
    const dueno = esc.como(DUENO);
    ({ id: conCaja } = await guardarProductoEditado(
      {
        ...dueno,
        articuloId: null,
        datos: { nombre: 'Agua 1 L', precioCentavos: 1200, codigo: 'AGUA' },
        presentaciones: [{ id: null, datos: { nombre: 'Paquete', factorMilesimas: 6000, codigo: 'AGUA-6' } }],
      },
      esc.producto,
    ));
    ({ id: retirado } = await guardarProductoEditado(
      {
        ...dueno,
        articuloId: null,
        datos: { nombre: 'Jugo viejo', precioCentavos: 1500, codigo: 'JUGO' },
        presentaciones: [{ id: null, datos: { nombre: 'Caja', factorMilesimas: 24000, codigo: 'JUGO-24' } }],
      },
      esc.producto,
    ));
    await darDeBajaArticulo({ ...dueno, articuloId: retirado, motivo: 'Descontinuado' }, esc.catalogo);
  });

  const empaques = (articuloId: string) =>
    esc.filas('SELECT codigo, anulado_en IS NOT NULL AS anulado, motivo_anulacion, version FROM presentacion WHERE articulo_id = ? ORDER BY codigo', [
      articuloId,
    ]);
  const documentoValido = async (articuloId: string) => {
    const documento = await leerDocumentoSync(esc.adaptador, NEGOCIO, 'articulo', articuloId);
    return documento !== null && validarDocumentoSync(documento).ok;
  };

  it('la baja anula los empaques del producto en el mismo lote y su documento sigue valiendo', async () => {
    expect(await empaques(retirado)).toEqual([{ codigo: 'JUGO-24', anulado: 1, motivo_anulacion: 'El producto se dio de baja', version: 2 }]);
    // Versión 1 al crearse; la baja la sube una sola vez aunque anule su caja.
    expect(await esc.filas('SELECT version FROM articulo WHERE id = ?', [retirado])).toEqual([{ version: 2 }]);
    expect(await documentoValido(retirado)).toBe(true);
  });

  it.each<[string, string, string]>([
    ['el de otro producto vigente', 'AGUA', 'codigo_repetido'],
    ['el de un empaque de otro producto', 'AGUA-6', 'codigo_repetido'],
    ['el de un empaque de un producto dado de baja', 'JUGO-24', 'ok'],
    ['el de un producto dado de baja', 'JUGO', 'ok'],
  ])('un producto nuevo con %s', async (_, codigoPedido, esperado) => {
    const r = await codigo(crearArticulo({ ...esc.como(DUENO), datos: { nombre: 'Nuevo', precioCentavos: 100, codigo: codigoPedido } }, esc.catalogo));
    expect(r).toBe(esperado);
  });

  it('el código de una caja que quedó vigente en un producto dado de baja se reusa y esa caja se anula en el mismo lote', async () => {
    const dueno = esc.como(DUENO);
    const { id: viejo } = await guardarProductoEditado(
      {
        ...dueno,
        articuloId: null,
        datos: { nombre: 'Refresco viejo', precioCentavos: 1500 },
        presentaciones: [{ id: null, datos: { nombre: 'Caja', factorMilesimas: 12000, codigo: 'REF-12' } }],
      },
      esc.producto,
    );
    await darDeBajaArticulo({ ...dueno, articuloId: viejo, motivo: 'Descontinuado' }, esc.catalogo);
    // Así quedaban las bajas de antes: el producto fuera y su caja vigente.
    await esc.adaptador.ejecutarLote([
      { sql: 'UPDATE presentacion SET anulado_en = NULL, anulado_por = NULL, motivo_anulacion = NULL, version = 1 WHERE articulo_id = ?', parametros: [viejo] },
    ]);
    const [{ version: versionVieja } = { version: 0 }] = (await esc.filas('SELECT version FROM articulo WHERE id = ?', [viejo])) as { version: number }[];
    const colaAntes = (await colaDe(esc, 'articulo', viejo)).length;

    const { id: nuevo } = await guardarProductoEditado(
      {
        ...dueno,
        articuloId: null,
        datos: { nombre: 'Refresco nuevo', precioCentavos: 1800 },
        presentaciones: [{ id: null, datos: { nombre: 'Caja', factorMilesimas: 12000, codigo: 'REF-12' } }],
      },
      esc.producto,
    );
    expect(await empaques(nuevo)).toEqual([{ codigo: 'REF-12', anulado: 0, motivo_anulacion: null, version: 1 }]);
    expect(await empaques(viejo)).toEqual([{ codigo: 'REF-12', anulado: 1, motivo_anulacion: 'El producto se dio de baja', version: 2 }]);
    expect(await esc.filas('SELECT version FROM articulo WHERE id = ?', [viejo])).toEqual([{ version: versionVieja + 1 }]);
    expect(await colaDe(esc, 'articulo', viejo)).toHaveLength(colaAntes + 1);
    expect(await documentoValido(viejo)).toBe(true);
    expect(await documentoValido(nuevo)).toBe(true);
  });

  it('en el editor: un empaque nuevo no toma el código de un empaque de otro producto vigente y no escribe nada', async () => {
    await guardarProductoEditado(
      {
        ...esc.como(DUENO),
        articuloId: null,
        datos: { nombre: 'Leche', precioCentavos: 2800 },
        presentaciones: [{ id: null, datos: { nombre: 'Caja', factorMilesimas: 12000, codigo: 'LECHE-12' } }],
      },
      esc.producto,
    );
    const antes = await esc.huella();
    const r = await resultado(
      guardarProductoEditado(
        {
          ...esc.como(DUENO),
          articuloId: conCaja,
          datos: { nombre: 'Agua 1 L', precioCentavos: 1200, codigo: 'AGUA' },
          presentaciones: [
            { id: (await esc.producto.repositorio.listarPresentaciones(esc.como(DUENO).negocioId, conCaja))[0]!.id, datos: { nombre: 'Paquete', factorMilesimas: 6000, codigo: 'AGUA-6' } },
            { id: null, datos: { nombre: 'Caja', factorMilesimas: 24000, codigo: 'LECHE-12' } },
          ],
        },
        esc.producto,
      ),
    );
    expect(r).toBe('codigo_repetido: Ese código ya es de otro producto');
    expect(await esc.huella()).toEqual(antes);
  });

  it('al editar, el producto no choca con su propio código pero sí con el de su empaque', async () => {
    const datos = { nombre: 'Agua 1 L', precioCentavos: 1200, codigo: 'AGUA' };
    await editarArticulo({ ...esc.como(DUENO), articuloId: conCaja, datos }, esc.catalogo);
    expect(await codigo(editarArticulo({ ...esc.como(DUENO), articuloId: conCaja, datos: { ...datos, codigo: 'AGUA-6' } }, esc.catalogo))).toBe(
      'codigo_repetido',
    );
  });
});

describe('editarArticulo y darDeBajaArticulo', () => {
  let id: string;
  const datos: DatosArticulo = { nombre: 'Café molido', precioCentavos: 8900, costoCentavos: 6000, codigo: 'CAFE' };
  beforeAll(async () => {
    ({ id } = await crearArticulo({ ...esc.como(DUENO), datos }, esc.catalogo));
  });

  it('sin cambiar_precios se cambia el nombre pero no el precio; sin cambios no escribe', async () => {
    const yo = esc.como(esc.encargado);
    const antes = await esc.huella();
    await editarArticulo({ ...yo, articuloId: id, datos: { ...datos, nombre: ' Café molido ', codigo: ' CAFE ' } }, esc.catalogo);
    expect(await esc.huella()).toEqual(antes);
    expect(await resultado(editarArticulo({ ...yo, articuloId: id, datos: { ...datos, precioCentavos: 9500 } }, esc.catalogo))).toBe(
      'sin_permiso: Sin permiso para cambiar precios',
    );
    expect(await esc.huella()).toEqual(antes);

    await editarArticulo(
      { ...yo, articuloId: id, datos: { ...datos, nombre: 'Café de olla', costoCentavos: null, unidadId: esc.unidades.pieza, llevaIva: false } },
      esc.catalogo,
    );
    expect((await bitacoraDe(esc, id)).at(-1)).toEqual({
      accion: 'editar_articulo',
      entidad: 'articulo',
      usuario_id: esc.encargado,
      valor_anterior: { nombre: 'Café molido', unidadId: 'null', costoCentavos: '6000', llevaIva: 'true' },
      valor_nuevo: { nombre: 'Café de olla', unidadId: esc.unidades.pieza, costoCentavos: 'null', llevaIva: 'false' },
      motivo: null,
    });
    expect(await articulo(id)).toMatchObject([{ nombre: 'Café de olla', costo_centavos: null, unidad_id: esc.unidades.pieza, lleva_iva: 0, version: 2 }]);
  });

  it('un cambio de precio es cambiar_precio para quien puede cambiar precios', async () => {
    await editarArticulo(
      { ...esc.como(DUENO), articuloId: id, datos: { nombre: 'Café de olla', precioCentavos: 9500, codigo: 'CAFE', unidadId: esc.unidades.pieza, llevaIva: false } },
      esc.catalogo,
    );
    expect((await bitacoraDe(esc, id)).at(-1)).toMatchObject({
      accion: 'cambiar_precio',
      valor_anterior: { precioCentavos: '8900' },
      valor_nuevo: { precioCentavos: '9500' },
    });
    expect(await colaDe(esc, 'articulo', id)).toEqual([{ operacion: 'crear' }, { operacion: 'actualizar' }, { operacion: 'actualizar' }]);
  });

  it('la baja pide motivo, guarda quién y por qué, y después el producto ya no se edita', async () => {
    expect(await resultado(darDeBajaArticulo({ ...esc.como(DUENO), articuloId: id, motivo: ' ' }, esc.catalogo))).toBe(
      'motivo_requerido: Falta el motivo de la baja',
    );
    expect(await codigo(darDeBajaArticulo({ ...esc.como(esc.cajero), articuloId: id, motivo: 'x' }, esc.catalogo))).toBe('sin_permiso');
    esc.reloj.avanzar(10);
    await darDeBajaArticulo({ ...esc.como(esc.encargado), articuloId: id, motivo: ' Ya no se vende ' }, esc.catalogo);
    const [fila] = await esc.filas('SELECT anulado_en, anulado_por, motivo_anulacion, version FROM articulo WHERE id = ?', [id]);
    expect(fila).toEqual({ anulado_en: esc.reloj(), anulado_por: esc.encargado, motivo_anulacion: 'Ya no se vende', version: 4 });
    expect((await bitacoraDe(esc, id)).at(-1)).toMatchObject({
      accion: 'anular_articulo',
      valor_anterior: { nombre: 'Café de olla' },
      valor_nuevo: null,
      motivo: 'Ya no se vende',
    });
    expect(await resultado(editarArticulo({ ...esc.como(DUENO), articuloId: id, datos }, esc.catalogo))).toBe(
      'producto_no_encontrado: Producto no encontrado',
    );
    expect(await codigo(darDeBajaArticulo({ ...esc.como(DUENO), articuloId: id, motivo: 'x' }, esc.catalogo))).toBe('producto_no_encontrado');
  });
});
