// Existencia como suma de movimientos, ajustes, mermas, conteos e IVA contra el host real.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  ajustarInventario,
  cambiarIva,
  leerExistencia,
  leerMovimientosAjuste,
  registrarConteoFisico,
} from '../../src/modulos/existencias';
import { bitacoraDe, colaDe, resultado } from '../ayudantes/escenarios/inventario';
import { abrirEscenarioExistencias, DUENO, NEGOCIO, type EscenarioExistencias } from '../ayudantes/escenarios/existencias';

let e: EscenarioExistencias;
beforeAll(async () => {
  e = await abrirEscenarioExistencias();
});
afterAll(async () => {
  await e.cerrar();
});

const existencia = (id: string) => leerExistencia(e.adaptador, NEGOCIO, id);

describe('existencia', () => {
  it('suma cada tipo de movimiento con su signo y es 0 sin movimientos', async () => {
    const id = await e.nuevoProducto('Arroz', e.unidades.kilo, 10_000);
    const vacio = await e.nuevoProducto('Frijol', e.unidades.kilo);
    expect(await existencia(vacio)).toBe(0);
    const ventaId = await e.venta(id, 2_500);
    await e.compra('2025-03-01', [{ articuloId: id, milesimas: 5_000, costoUnidad: 2000 }]);
    await ajustarInventario({ ...e.como(DUENO), articuloId: id, cantidadMilesimas: -250, tipo: 'ajuste', motivo: 'Se regaló' }, e.existencias);
    await ajustarInventario({ ...e.como(DUENO), articuloId: id, cantidadMilesimas: -1_000, tipo: 'merma', motivo: 'Se mojó' }, e.existencias);
    // Devolución y anulación las escriben las ventas; aquí solo se suman.
    for (const [tipo, cantidad, motivo] of [
      ['devolucion', 500, null],
      ['anulacion', 2_000, 'Se canceló'],
    ] as const) {
      await e.ejecutar(
        'INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo, venta_id, motivo) VALUES (?, ?, ?, ?, ?, ?, ?, ?)',
        [e.deps.generarId(), NEGOCIO, e.reloj(), id, cantidad, tipo, ventaId, motivo],
      );
    }
    const { diferencias } = await registrarConteoFisico({ ...e.como(DUENO), lineas: [{ articuloId: id, contadoMilesimas: 13_000 }] }, e.existencias);
    expect(diferencias).toBe(1);
    expect(await existencia(id)).toBe(13_000);
    const [conteo] = await e.filas("SELECT cantidad_milesimas FROM movimiento_inventario WHERE articulo_id = ? AND tipo = 'conteo'", [id]);
    // 10 − 2.5 + 5 − 0.25 − 1 + 0.5 + 2 = 13.75: el conteo deja 13.
    expect(conteo?.cantidad_milesimas).toBe(-750);
  });
});

describe('ajustarInventario', () => {
  const pedir = (actor: string, articuloId: string, cantidadMilesimas: number, tipo: 'ajuste' | 'merma' = 'ajuste', motivo = 'Revisión') =>
    resultado(ajustarInventario({ ...e.como(actor), articuloId, cantidadMilesimas, tipo, motivo }, e.existencias));

  it('rechaza sin escribir nada: permiso, derecho, motivo, cantidad, merma positiva, fracción, producto', async () => {
    const pieza = await e.nuevoProducto('Jabón', e.unidades.pieza, 5_000);
    const baja = await e.nuevoProducto('Viejo', e.unidades.pieza, 1_000);
    await e.ejecutar("UPDATE articulo SET anulado_en = '2025-01-01T00:00:00.000Z', anulado_por = ?, motivo_anulacion = 'x' WHERE id = ?", [DUENO, baja]);
    const antes = await e.huella();
    const casos: [string, Promise<string>][] = [
      ['cajero sin la pantalla', pedir(e.cajero, pieza, -1_000)],
      ['pantalla sin ajustar_inventario', pedir(e.ayudante, pieza, -1_000)],
      ['motivo en blanco', pedir(e.almacenista, pieza, -1_000, 'ajuste', '   ')],
      ['cantidad 0', pedir(e.almacenista, pieza, 0)],
      ['cantidad no entera', pedir(e.almacenista, pieza, 1.5)],
      ['merma que entra', pedir(e.almacenista, pieza, 2_000, 'merma')],
      ['fracción en piezas', pedir(e.almacenista, pieza, 500)],
      ['producto dado de baja', pedir(e.almacenista, baja, 1_000)],
      ['producto que no existe', pedir(e.almacenista, e.deps.generarId(), 1_000)],
    ];
    const obtenido = Object.fromEntries(await Promise.all(casos.map(async ([n, p]) => [n, await p])));
    expect(obtenido).toEqual({
      'cajero sin la pantalla': 'sin_permiso: No tiene permiso para esta acción',
      'pantalla sin ajustar_inventario': 'sin_permiso: No tiene permiso para esta acción',
      'motivo en blanco': 'motivo_requerido: Falta el motivo del ajuste',
      'cantidad 0': 'cantidad_invalida: Cantidad inválida: 0',
      'cantidad no entera': 'cantidad_invalida: Cantidad inválida: 1.5',
      'merma que entra': 'cantidad_invalida: Una merma siempre saca mercancía',
      'fracción en piezas': 'cantidad_fraccion: Esa unidad solo acepta cantidades enteras',
      'producto dado de baja': 'producto_no_encontrado: Producto no encontrado',
      'producto que no existe': 'producto_no_encontrado: Producto no encontrado',
    });
    expect(await e.huella()).toEqual(antes);
  });

  it('una merma puede dejar la existencia bajo cero; escribe movimiento, bitácora y cola', async () => {
    const id = await e.nuevoProducto('Leche', e.unidades.litro, 1_000);
    expect(await pedir(e.almacenista, id, -2_000, 'merma', '  Se echó a perder ')).toBe('ok');
    expect(await existencia(id)).toBe(-1_000);
    const [m] = await e.filas("SELECT id, tipo, cantidad_milesimas, usuario_id, motivo FROM movimiento_inventario WHERE articulo_id = ? AND tipo = 'merma'", [id]);
    expect(m).toMatchObject({ tipo: 'merma', cantidad_milesimas: -2_000, usuario_id: e.almacenista, motivo: 'Se echó a perder' });
    expect(await bitacoraDe(e, id)).toContainEqual({
      accion: 'registrar_merma',
      entidad: 'articulo',
      usuario_id: e.almacenista,
      valor_anterior: null,
      valor_nuevo: { cantidadMilesimas: '-2000' },
      motivo: 'Se echó a perder',
    });
    expect(await colaDe(e, 'movimiento_inventario', String(m!.id))).toEqual([{ operacion: 'crear' }]);
    // El producto mismo no se vuelve a subir por una merma.
    expect(await colaDe(e, 'articulo', id)).toEqual([{ operacion: 'crear' }]);
  });

  it('fracciones: medio kilo y medio de un producto sin unidad pasan, y el ajuste que entra suma', async () => {
    const kilo = await e.nuevoProducto('Queso', e.unidades.kilo);
    const suelto = await e.nuevoProducto('Sin unidad', null);
    expect(await pedir(e.almacenista, kilo, 500)).toBe('ok');
    expect(await pedir(e.almacenista, suelto, 500)).toBe('ok');
    expect([await existencia(kilo), await existencia(suelto)]).toEqual([500, 500]);
    const [b] = (await bitacoraDe(e, kilo)).filter((f) => f.accion === 'ajustar_inventario');
    expect(b?.valor_nuevo).toEqual({ cantidadMilesimas: '500' });
  });
});

describe('registrarConteoFisico', () => {
  const contar = (actor: string, lineas: { articuloId: string; contadoMilesimas: number }[]) =>
    registrarConteoFisico({ ...e.como(actor), lineas }, e.existencias);

  it('si todo coincide devuelve 0 y no escribe nada, ni bitácora', async () => {
    const a = await e.nuevoProducto('Atún', e.unidades.pieza, 4_000);
    const b = await e.nuevoProducto('Sal', e.unidades.kilo, 1_250);
    const antes = await e.huella();
    expect(await contar(e.almacenista, [{ articuloId: a, contadoMilesimas: 4_000 }, { articuloId: b, contadoMilesimas: 1_250 }])).toEqual({ diferencias: 0 });
    expect(await e.huella()).toEqual(antes);
  });

  it('escribe solo las diferencias contra la existencia del momento, con una bitácora para todo', async () => {
    const negativo = await e.nuevoProducto('Pan', e.unidades.pieza);
    await e.venta(negativo, 3_000);
    const igual = await e.nuevoProducto('Cloro', e.unidades.pieza, 2_000);
    const sobra = await e.nuevoProducto('Harina', e.unidades.kilo, 1_000);
    const colaAntes = (await e.filas('SELECT count(*) AS n FROM cola_cambios'))[0]!.n as number;
    const r = await contar(e.almacenista, [
      { articuloId: negativo, contadoMilesimas: 0 },
      { articuloId: igual, contadoMilesimas: 2_000 },
      { articuloId: sobra, contadoMilesimas: 1_500 },
    ]);
    expect(r).toEqual({ diferencias: 2 });
    expect([await existencia(negativo), await existencia(igual), await existencia(sobra)]).toEqual([0, 2_000, 1_500]);
    const movs = await e.filas("SELECT articulo_id, cantidad_milesimas, motivo, usuario_id FROM movimiento_inventario WHERE tipo = 'conteo' AND articulo_id IN (?, ?, ?) ORDER BY id", [negativo, igual, sobra]);
    expect(movs).toEqual([
      { articulo_id: negativo, cantidad_milesimas: 3_000, motivo: null, usuario_id: e.almacenista },
      { articulo_id: sobra, cantidad_milesimas: 500, motivo: null, usuario_id: e.almacenista },
    ]);
    const [bitacora] = await e.filas("SELECT id, entidad, entidad_id, valor_nuevo FROM bitacora_auditoria WHERE accion = 'conteo_fisico' ORDER BY id DESC LIMIT 1");
    expect(bitacora).toMatchObject({ entidad: 'articulo', entidad_id: null });
    expect(JSON.parse(String(bitacora!.valor_nuevo))).toEqual({ productosContados: '3', diferencias: '2' });
    const cola = await e.filas('SELECT entidad FROM cola_cambios ORDER BY creado_en, id');
    expect(cola.length - colaAntes).toBe(3);
    expect(cola.slice(-3).map((f) => f.entidad)).toEqual(['movimiento_inventario', 'movimiento_inventario', 'bitacora_auditoria']);
  });

  it('una línea mala no deja escribir ninguna', async () => {
    const a = await e.nuevoProducto('Aceite', e.unidades.litro, 1_000);
    const pieza = await e.nuevoProducto('Vela', e.unidades.pieza, 1_000);
    const antes = await e.huella();
    const casos = {
      repetido: [{ articuloId: a, contadoMilesimas: 2_000 }, { articuloId: a, contadoMilesimas: 3_000 }],
      negativo: [{ articuloId: a, contadoMilesimas: 2_000 }, { articuloId: pieza, contadoMilesimas: -1 }],
      fraccion: [{ articuloId: a, contadoMilesimas: 2_000 }, { articuloId: pieza, contadoMilesimas: 1_500 }],
      inexistente: [{ articuloId: a, contadoMilesimas: 2_000 }, { articuloId: 'nada', contadoMilesimas: 1_000 }],
    };
    const obtenido: Record<string, string> = {};
    for (const [n, lineas] of Object.entries(casos)) obtenido[n] = await resultado(contar(e.almacenista, lineas));
    expect(obtenido).toEqual({
      repetido: `producto_repetido: Producto repetido: ${a}`,
      negativo: 'cantidad_invalida: Conteo inválido: -1',
      fraccion: 'cantidad_fraccion: Esa unidad solo acepta cantidades enteras',
      inexistente: 'producto_no_encontrado: Producto no encontrado',
    });
    expect(await resultado(contar(e.ayudante, [{ articuloId: a, contadoMilesimas: 2_000 }]))).toMatch(/^sin_permiso/);
    expect(await e.huella()).toEqual(antes);
  });
});

describe('leerMovimientosAjuste', () => {
  it('solo altas y correcciones, lo más nuevo primero, con nombre de producto y de quien lo hizo', async () => {
    const id = await e.nuevoProducto('Café', e.unidades.pieza, 3_000);
    e.reloj.avanzar(60_000);
    await e.venta(id, 1_000);
    await ajustarInventario({ ...e.como(e.almacenista), articuloId: id, cantidadMilesimas: -1_000, tipo: 'merma', motivo: 'Rota' }, e.existencias);
    e.reloj.avanzar(60_000);
    await e.ejecutar(
      "INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo, motivo) VALUES (?, ?, ?, ?, 2000, 'ajuste', 'Antiguo')",
      [e.deps.generarId(), NEGOCIO, e.reloj(), id],
    );
    const lista = (await leerMovimientosAjuste(e.adaptador, NEGOCIO)).filter((m) => m.producto === 'Café');
    expect(lista.map(({ tipo, cantidadMilesimas, motivo, usuario }) => ({ tipo, cantidadMilesimas, motivo, usuario }))).toEqual([
      { tipo: 'ajuste', cantidadMilesimas: 2_000, motivo: 'Antiguo', usuario: null },
      { tipo: 'merma', cantidadMilesimas: -1_000, motivo: 'Rota', usuario: 'Alma' },
      { tipo: 'entrada_inicial', cantidadMilesimas: 3_000, motivo: null, usuario: 'Rosa' },
    ]);
    expect(await leerMovimientosAjuste(e.adaptador, NEGOCIO, 2)).toHaveLength(2);
  });
});

describe('cambiarIva', () => {
  it('valida la tasa, guarda el cambio con su bitácora y no escribe si es la misma', async () => {
    const iva = () => e.existencias.repositorio.leerIva(NEGOCIO);
    const cambiar = (ivaPuntosBase: number, actor = DUENO) => resultado(cambiarIva({ ...e.como(actor), ivaPuntosBase }, e.existencias));
    expect(await iva()).toBe(1600);
    const antes = await e.huella();
    expect(await cambiar(1600)).toBe('ok');
    expect(await cambiar(10_001)).toBe('iva_invalido: Tasa de IVA inválida: 10001');
    expect(await cambiar(-1)).toBe('iva_invalido: Tasa de IVA inválida: -1');
    expect(await cambiar(800, e.almacenista)).toMatch(/^sin_permiso/);
    expect(await e.huella()).toEqual(antes);
    expect(await cambiar(10_000)).toBe('ok');
    expect(await iva()).toBe(10_000);
    expect(await bitacoraDe(e, NEGOCIO)).toContainEqual({
      accion: 'cambiar_iva',
      entidad: 'negocio',
      usuario_id: DUENO,
      valor_anterior: { ivaPuntosBase: '1600' },
      valor_nuevo: { ivaPuntosBase: '10000' },
      motivo: null,
    });
    expect((await colaDe(e, 'negocio', NEGOCIO)).at(-1)).toEqual({ operacion: 'actualizar' });
    await expect(e.existencias.repositorio.leerIva('otro')).rejects.toThrow('No se encontró el negocio');
  });
});
