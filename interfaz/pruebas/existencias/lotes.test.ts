// Lotes leídos de las compras guardadas en el host real.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { ajustarInventario, leerCorreccionesPeriodo, leerLotesPorArticulo, leerMovimientosAjuste, listarExistencias, registrarConteoFisico } from '../../src/modulos/existencias';
import { abrirEscenarioExistencias, DUENO, NEGOCIO, type EscenarioExistencias } from '../ayudantes/escenarios/existencias';

let e: EscenarioExistencias;
beforeAll(async () => {
  e = await abrirEscenarioExistencias();
});
afterAll(async () => {
  await e.cerrar();
});

describe('leerLotesPorArticulo', () => {
  it('reparte la existencia actual en las compras vigentes, lo más nuevo lleno, con proveedor y caducidad', async () => {
    const leche = await e.nuevoProducto('Leche', e.unidades.litro, 0, { tieneCaducidad: true });
    const yogur = await e.nuevoProducto('Yogur', e.unidades.pieza, 0, { tieneCaducidad: true });
    const vieja = await e.compra('2025-02-01', [{ articuloId: leche, milesimas: 20_000, costoUnidad: 1800, caducidad: '2025-03-01' }], { proveedor: 'Lala' });
    const nueva = await e.compra(
      '2025-02-20',
      [
        { articuloId: leche, milesimas: 24_000, costoUnidad: 2000, caducidad: '2025-03-10' },
        { articuloId: yogur, milesimas: 5_000, costoUnidad: 900 },
      ],
      {},
    );
    // Una compra anulada y un renglón anulado no son lotes, aunque su movimiento siga contando aquí.
    await e.compra('2025-02-25', [{ articuloId: leche, milesimas: 7_000, costoUnidad: 1000 }], { anulada: true });
    const conRenglonAnulado = await e.compra('2025-02-26', [{ articuloId: leche, milesimas: 3_000, costoUnidad: 1000 }]);
    await e.ejecutar("UPDATE renglon_compra SET anulado_en = '2025-02-26T00:00:00.000Z', anulado_por = ?, motivo_anulacion = 'x' WHERE id = ?", [
      DUENO,
      conRenglonAnulado.renglones[0]!,
    ]);
    await e.venta(leche, 24_000);
    await e.venta(yogur, 5_000);

    const productos = await listarExistencias(e.adaptador, NEGOCIO);
    const leida = productos.find((p) => p.id === leche)!;
    expect(leida).toMatchObject({ existenciaMilesimas: 30_000, abreviatura: 'L', permiteFraccion: true, tieneCaducidad: true, diasAvisoCaducidad: 7 });
    const mapa = await leerLotesPorArticulo(e.adaptador, NEGOCIO, productos);
    expect(mapa.has(yogur)).toBe(false);
    expect(mapa.get(leche)).toEqual([
      {
        renglonId: vieja.renglones[0],
        compraId: vieja.compraId,
        articuloId: leche,
        fecha: '2025-02-01',
        creadoEn: expect.any(String),
        cantidadMilesimas: 20_000,
        costoUnidadCentavos: 1800,
        caducidad: '2025-03-01',
        proveedor: 'Lala',
        quedanMilesimas: 6_000,
      },
      expect.objectContaining({ renglonId: nueva.renglones[0], proveedor: null, quedanMilesimas: 24_000, caducidad: '2025-03-10' }),
    ]);
  });
});

describe('leerCorreccionesPeriodo', () => {
  it('cuenta mermas con su costo actual, las que no tienen costo, y los ajustes y conteos del rango', async () => {
    const conCosto = await e.nuevoProducto('Pan dulce', e.unidades.pieza, 10_000, { costoCentavos: 333 });
    const sinCosto = await e.nuevoProducto('Tortilla', e.unidades.kilo, 10_000, { costoCentavos: null });
    const desde = e.reloj();
    const como = e.como(DUENO);
    await ajustarInventario({ ...como, articuloId: conCosto, cantidadMilesimas: -3_000, tipo: 'merma', motivo: 'Duro' }, e.existencias);
    await ajustarInventario({ ...como, articuloId: sinCosto, cantidadMilesimas: -500, tipo: 'merma', motivo: 'Seca' }, e.existencias);
    await ajustarInventario({ ...como, articuloId: conCosto, cantidadMilesimas: 1_000, tipo: 'ajuste', motivo: 'Apareció' }, e.existencias);
    await registrarConteoFisico({ ...como, lineas: [{ articuloId: sinCosto, contadoMilesimas: 1_000 }] }, e.existencias);
    e.reloj.avanzar(1);
    const r = await leerCorreccionesPeriodo(e.adaptador, NEGOCIO, { desde, hasta: e.reloj() });
    expect(r).toEqual({ mermas: 2, perdidaCentavos: 999, mermasSinCosto: 1, correcciones: 2 });
    expect(await leerCorreccionesPeriodo(e.adaptador, NEGOCIO, { desde: '2000-01-01T00:00:00.000Z', hasta: desde })).toEqual({
      mermas: 0,
      perdidaCentavos: 0,
      mermasSinCosto: 0,
      correcciones: 0,
    });
  });
});

describe('movimientos cuyo producto no es una fila de este negocio', () => {
  it('cuentan en las correcciones y en la lista de movimientos, sin tomar el nombre ni el costo de otro negocio', async () => {
    // La fila del producto llegó de la nube con otro negocio: la llave foránea solo mira el id.
    const ajeno = e.deps.generarId();
    const movimiento = e.deps.generarId();
    await e.ejecutar("INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos, costo_centavos) VALUES (?, 'otro-negocio', ?, 'Ajeno', 100, 999)", [
      ajeno,
      e.reloj(),
    ]);
    const desde = e.reloj();
    await e.ejecutar(
      "INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo, usuario_id, motivo) VALUES (?, ?, ?, ?, -2000, 'merma', ?, 'Rota')",
      [movimiento, NEGOCIO, e.reloj(), ajeno, DUENO],
    );
    e.reloj.avanzar(1);
    expect(await leerCorreccionesPeriodo(e.adaptador, NEGOCIO, { desde, hasta: e.reloj() })).toEqual({
      mermas: 1,
      perdidaCentavos: 0,
      mermasSinCosto: 1,
      correcciones: 0,
    });
    expect((await leerMovimientosAjuste(e.adaptador, NEGOCIO)).find((m) => m.id === movimiento)).toMatchObject({
      producto: 'Producto sin nombre',
      cantidadMilesimas: -2000,
    });
  });
});
