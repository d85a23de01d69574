// Un ticket con precio de punta a punta: lo que se guardó con las operaciones
// de listas y promociones se lee del host y pasa por la resolución de precios,
// el motor de promociones y la cuenta de la venta.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { leerPreciosPorArticulo, preciosDeArticulo } from '../../src/modulos/inventario';
import { cambiarPrecioEnLista, crearListaPrecios, crearPromocion, leerPromociones, type DatosPromocion } from '../../src/modulos/precios';
import {
  ahorroPromocion,
  aplicarPromociones,
  mejorPrecioPromocion,
  resolverPrecio,
  sumarSueltasPorArticulo,
  type RenglonMotor,
} from '../../src/modulos/ventas/precios';
import { calcularCuenta } from '../../src/nucleo';
import { abrirEscenarioPrecios, DUENO, NEGOCIO, type EscenarioPrecios, promocionVacia } from '../ayudantes/escenarios/precios';

const HOY = '2025-03-10';

describe('ticket con listas, mayoreo y promociones del host', () => {
  let e: EscenarioPrecios;
  let mayoreo: string;

  beforeAll(async () => {
    e = await abrirEscenarioPrecios();
    const como = e.como(DUENO);
    ({ id: mayoreo } = await crearListaPrecios({ ...como, datos: { nombre: 'Mayoreo' } }, e.listas));
    await cambiarPrecioEnLista({ ...como, listaPreciosId: mayoreo, articuloId: e.catalogo.pan, precioCentavos: 1400 }, e.listas);
    await e.ejecutar(
      'INSERT INTO precio_cantidad (id, negocio_id, creado_en, articulo_id, desde_milesimas, precio_centavos) VALUES (?, ?, ?, ?, ?, ?)',
      ['escalon-jabon', NEGOCIO, e.relojPrecios(), e.catalogo.jabon, 6000, 900],
    );
    const base = promocionVacia('2025-03-01');
    const promociones: DatosPromocion[] = [
      { ...base, nombre: 'Bebidas 10 %', clase: 'descuento', alcance: 'categoria', categoriaId: e.catalogo.bebidas, porcentajePuntosBase: 1000 },
      { ...base, nombre: 'Jabón 3x2', clase: 'lleva_paga', articuloId: e.catalogo.jabon, llevaPiezas: 3, pagaPiezas: 2 },
      {
        ...base,
        nombre: 'Desayuno',
        clase: 'combo',
        precioCentavos: 3000,
        productos: [
          { articuloId: e.catalogo.refresco, cantidadMilesimas: 1000 },
          { articuloId: e.catalogo.pan, cantidadMilesimas: 1000 },
        ],
      },
    ];
    for (const datos of promociones) {
      await crearPromocion({ ...como, datos }, e.promociones);
      e.relojPrecios.avanzar(1000);
    }
  });
  afterAll(async () => {
    await e.cerrar();
  });

  it('cada renglón con su precio, su rebaja y su ahorro, y la cuenta que se guardaría', async () => {
    const [reglas, promociones] = await Promise.all([leerPreciosPorArticulo(e.adaptador, NEGOCIO), leerPromociones(e.adaptador, NEGOCIO)]);
    const productos = {
      refresco: { id: e.catalogo.refresco, precioCentavos: 1800, categoriaId: e.catalogo.bebidas },
      pan: { id: e.catalogo.pan, precioCentavos: 1500, categoriaId: null },
      jabon: { id: e.catalogo.jabon, precioCentavos: 1000, categoriaId: null },
    };
    const ticket = [
      { producto: productos.refresco, cantidadMilesimas: 2000 },
      { producto: productos.pan, cantidadMilesimas: 1000 },
      { producto: productos.jabon, cantidadMilesimas: 4000 },
      { producto: productos.jabon, cantidadMilesimas: 3000 },
    ];
    const sueltas = sumarSueltasPorArticulo(ticket.map((r) => ({ articuloId: r.producto.id, cantidadMilesimas: r.cantidadMilesimas })));
    const renglones: RenglonMotor[] = ticket.map((r) => {
      const articulo = {
        ...r.producto,
        ...preciosDeArticulo(reglas, r.producto.id),
        promocion: mejorPrecioPromocion(r.producto, promociones, HOY),
      };
      const aplicado = resolverPrecio(articulo, sueltas.get(r.producto.id) ?? 0, mayoreo);
      return {
        articuloId: r.producto.id,
        participa: true,
        cantidadMilesimas: r.cantidadMilesimas,
        precioUnitarioCentavos: aplicado.precioCentavos,
        precioNormalCentavos: r.producto.precioCentavos,
        promocion: ahorroPromocion(aplicado, aplicado.precioCentavos, null, r.producto.precioCentavos, r.cantidadMilesimas),
      };
    });
    // Refresco: 10 % de bebidas = 16.20; pan: lista = 14.00; jabón: 7 piezas de mayoreo = 9.00.
    expect(renglones.map((r) => r.precioUnitarioCentavos)).toEqual([1620, 1400, 900, 900]);

    const resultado = aplicarPromociones(renglones, promociones, HOY);
    // El combo toma 1 refresco (16.20) y el pan (14.00): ahorra 20 centavos, 10 y 10; el ahorro de cada
    // renglón también cuenta su descuento y su lista. El jabón: 3x2 sobre 7 piezas, al normal.
    expect(resultado).toEqual([
      { precioUnitarioCentavos: 1620, promocion: { id: expect.any(String), ahorroCentavos: 370, rebajaCentavos: 10 } },
      { precioUnitarioCentavos: 1400, promocion: { id: expect.any(String), ahorroCentavos: 110, rebajaCentavos: 10 } },
      { precioUnitarioCentavos: 1000, promocion: { id: expect.any(String), ahorroCentavos: 2000, rebajaCentavos: 2000 } },
      { precioUnitarioCentavos: 1000, promocion: null },
    ]);
    const nombres = new Map(promociones.map((p) => [p.id, p.nombre]));
    expect(resultado.map((r) => (r.promocion ? nombres.get(r.promocion.id) : null))).toEqual(['Desayuno', 'Desayuno', 'Jabón 3x2', null]);

    const cuenta = calcularCuenta(
      resultado.map((r, i) => ({
        cantidadMilesimas: renglones[i]!.cantidadMilesimas,
        precioUnitarioCentavos: r.precioUnitarioCentavos,
        rebajaCentavos: r.promocion?.rebajaCentavos ?? 0,
      })),
    );
    // 3240 − 10 + 1400 − 10 + 4000 − 2000 + 3000.
    expect(cuenta.totalCentavos).toBe(9620);
  });
});
