// Promociones contra el host real: alta, edición, pausa y anulación con lo que
// queda en promocion, promocion_producto, bitácora y cola; las revisiones
// contra el catálogo; y los lectores de la venta y de la pantalla.
import { describe, expect, it } from 'vitest';
import { armarRastro, crearGeneradorId, reloj, type Sentencia } from '../../src/nucleo';
import {
  anularPromocion,
  crearPromocion,
  editarPromocion,
  estadoPromocion,
  leerNombresPromociones,
  leerPromociones,
  leerPromocionesConDetalle,
  leerVentasConPromocion,
  pausarPromocion,
  ventasPorPromocion,
  type DatosPromocion,
} from '../../src/modulos/precios';
import { armarRegistrosVenta, loteVenta } from '../../src/modulos/ventas/reglas';
import { colaUltima, DUENO, huellaPrecios, NEGOCIO, resultado, ultimaBitacora, type EscenarioPrecios, usarEscenarioPrecios, promocionVacia } from '../ayudantes/escenarios/precios';

// El reloj de la prueba está en 2025-03-10 a mediodía en la Ciudad de México.
const HOY = '2025-03-10';

const nada = promocionVacia(HOY);

describe('promociones', () => {
  let e: EscenarioPrecios;

  usarEscenarioPrecios((x) => (e = x), '2025-03-10T18:00:00.000Z');

  const descuento = (p: Partial<DatosPromocion> = {}): DatosPromocion => ({
    ...nada,
    nombre: 'Refresco 15 % menos',
    clase: 'descuento',
    alcance: 'articulo',
    articuloId: e.catalogo.refresco,
    porcentajePuntosBase: 1500,
    ...p,
  });
  const tresPorDos = (p: Partial<DatosPromocion> = {}): DatosPromocion => ({
    ...nada,
    nombre: 'Jabón 3x2',
    clase: 'lleva_paga',
    articuloId: e.catalogo.jabon,
    llevaPiezas: 3,
    pagaPiezas: 2,
    ...p,
  });
  const desayuno = (p: Partial<DatosPromocion> = {}): DatosPromocion => ({
    ...nada,
    nombre: 'Desayuno',
    clase: 'combo',
    precioCentavos: 4500,
    productos: [
      { articuloId: e.catalogo.refresco, cantidadMilesimas: 1000 },
      { articuloId: e.catalogo.pan, cantidadMilesimas: 2000 },
    ],
    ...p,
  });

  const crear = (datos: DatosPromocion, actor = DUENO) => crearPromocion({ ...e.como(actor), datos }, e.promociones);
  const editar = (promocionId: string, datos: DatosPromocion) => editarPromocion({ ...e.como(DUENO), promocionId, datos }, e.promociones);
  const pausar = (promocionId: string, pausada: boolean) => pausarPromocion({ ...e.como(DUENO), promocionId, pausada }, e.promociones);
  const anular = (promocionId: string, motivo = 'Se acabó el producto') => anularPromocion({ ...e.como(DUENO), promocionId, motivo }, e.promociones);

  describe('alta', () => {
    it('un descuento se guarda sin pausa, con su bitácora de los campos que trae y su documento en la cola', async () => {
      const { id } = await crear(descuento({ nombre: '  Refresco 15 % menos ', fin: '2025-03-16' }));
      expect(await e.filas('SELECT * FROM promocion WHERE id = ?', [id])).toEqual([
        expect.objectContaining({
          nombre: 'Refresco 15 % menos',
          clase: 'descuento',
          alcance: 'articulo',
          articulo_id: e.catalogo.refresco,
          categoria_id: null,
          porcentaje_puntos_base: 1500,
          precio_centavos: null,
          inicio: HOY,
          fin: '2025-03-16',
          pausada: 0,
          version: 1,
          creado_en: e.relojPrecios(),
        }),
      ]);
      expect(await ultimaBitacora(e)).toMatchObject({
        accion: 'crear_promocion',
        entidad: 'promocion',
        entidad_id: id,
        valor_nuevo: {
          nombre: 'Refresco 15 % menos',
          clase: 'descuento',
          alcance: 'articulo',
          articuloId: e.catalogo.refresco,
          porcentajePuntosBase: '1500',
          inicio: HOY,
          fin: '2025-03-16',
        },
      });
      expect(await colaUltima(e)).toEqual(['promocion:crear', 'bitacora_auditoria:crear']);
    });

    it('un combo guarda sus productos con el mismo instante y viajan en el documento de la promoción', async () => {
      const { id } = await crear(desayuno());
      expect(await e.filas('SELECT articulo_id, cantidad_milesimas, creado_en FROM promocion_producto WHERE promocion_id = ? ORDER BY rowid', [id])).toEqual([
        { articulo_id: e.catalogo.refresco, cantidad_milesimas: 1000, creado_en: e.relojPrecios() },
        { articulo_id: e.catalogo.pan, cantidad_milesimas: 2000, creado_en: e.relojPrecios() },
      ]);
      expect((await ultimaBitacora(e)).valor_nuevo).toEqual({
        nombre: 'Desayuno',
        clase: 'combo',
        precioCentavos: '4500',
        inicio: HOY,
        productos: `${e.catalogo.refresco}:1000,${e.catalogo.pan}:2000`,
      });
      expect(await colaUltima(e)).toEqual(['promocion:crear', 'bitacora_auditoria:crear']);
    });

    it.each<[string, () => DatosPromocion, string]>([
      ['3x2 de un producto a granel', () => tresPorDos({ articuloId: e.catalogo.queso }), 'promocion_a_granel'],
      ['3x2 de un producto sin unidad', () => tresPorDos({ articuloId: e.catalogo.suelto }), 'promocion_a_granel'],
      ['combo con un producto a granel', () => desayuno({ productos: [{ articuloId: e.catalogo.pan, cantidadMilesimas: 1000 }, { articuloId: e.catalogo.queso, cantidadMilesimas: 1000 }] }), 'promocion_a_granel'],
      ['combo que no baja de lo suelto (18 + 2 × 15)', () => desayuno({ precioCentavos: 4800 }), 'promocion_no_rebaja'],
      ['precio fijo igual al normal', () => descuento({ porcentajePuntosBase: null, precioCentavos: 1800 }), 'promocion_no_rebaja'],
      ['producto dado de baja', () => descuento({ articuloId: e.catalogo.viejo }), 'producto_no_encontrado'],
      ['categoría que no existe', () => descuento({ alcance: 'categoria', articuloId: null, categoriaId: 'otra' }), 'categoria_no_encontrada'],
      ['termina ayer', () => descuento({ inicio: '2025-03-01', fin: '2025-03-09' }), 'fechas_promocion'],
      ['combo de un producto', () => desayuno({ productos: [{ articuloId: e.catalogo.pan, cantidadMilesimas: 1000 }] }), 'promocion_invalida'],
    ])('no se crea: %s', async (_caso, datos, codigo) => {
      const antes = await huellaPrecios(e);
      expect(await resultado(crear(datos()))).toBe(codigo);
      expect(await huellaPrecios(e)).toEqual(antes);
    });

    it('un 1 % sobre un producto de un centavo sí se crea (y nunca gana al vender)', async () => {
      const centavo = await e.agregarProducto('Dulce', 1);
      expect(await resultado(crear(descuento({ articuloId: centavo, porcentajePuntosBase: 100 })))).toBe('ok');
    });

    it('sin escribir en promociones no se crea; con el permiso, sí', async () => {
      expect(await resultado(crear(descuento(), e.cajero))).toBe('sin_permiso');
      expect(await resultado(crear(descuento(), e.sinPrecios))).toBe('sin_permiso');
      expect(await resultado(crear(descuento(), e.encargada))).toBe('ok');
    });

    it('el día de hoy es el del negocio: a las 23:30 de la Ciudad de México un fin de hoy vale', async () => {
      // 2025-03-11T05:30Z es todavía el 10 de marzo en la Ciudad de México.
      e.relojPrecios.fijar('2025-03-11T05:30:00.000Z');
      expect(await resultado(crear(descuento({ inicio: '2025-03-01', fin: HOY })))).toBe('ok');
      e.relojPrecios.fijar('2025-03-11T06:30:00.000Z');
      expect(await resultado(crear(descuento({ inicio: '2025-03-01', fin: HOY })))).toBe('fechas_promocion');
    });
  });

  describe('edición', () => {
    it('cambiar solo el nombre escribe un cambio con solo ese campo; lo mismo otra vez no escribe nada', async () => {
      const { id } = await crear(descuento({ fin: '2025-03-20' }));
      await editar(id, descuento({ nombre: 'Refresco barato', fin: '2025-03-20' }));
      expect(await e.filas('SELECT nombre, version FROM promocion WHERE id = ?', [id])).toEqual([{ nombre: 'Refresco barato', version: 2 }]);
      expect(await ultimaBitacora(e)).toMatchObject({
        accion: 'editar_promocion',
        valor_anterior: { nombre: 'Refresco 15 % menos' },
        valor_nuevo: { nombre: 'Refresco barato' },
      });
      expect(await colaUltima(e)).toEqual(['promocion:actualizar', 'bitacora_auditoria:crear']);
      const antes = await huellaPrecios(e);
      await editar(id, descuento({ nombre: ' Refresco barato ', fin: '2025-03-20' }));
      expect(await huellaPrecios(e)).toEqual(antes);
    });

    it('los campos que se quitan o ponen se leen "sin valor"; la pausa y el combo se conservan', async () => {
      const { id } = await crear(desayuno({ fin: '2025-03-31' }));
      await pausar(id, true);
      await editar(id, desayuno({ precioCentavos: 4000, fin: null }));
      expect(await ultimaBitacora(e)).toMatchObject({
        valor_anterior: { precioCentavos: '4500', fin: '2025-03-31' },
        valor_nuevo: { precioCentavos: '4000', fin: 'sin valor' },
      });
      expect(await e.filas('SELECT pausada, precio_centavos, fin FROM promocion WHERE id = ?', [id])).toEqual([
        { pausada: 1, precio_centavos: 4000, fin: null },
      ]);
      expect(await e.filas('SELECT count(*) AS n FROM promocion_producto WHERE promocion_id = ?', [id])).toEqual([{ n: 2 }]);
    });

    it.each<[string, () => DatosPromocion]>([
      ['la clase', () => ({ ...tresPorDos(), articuloId: e.catalogo.refresco })],
      ['el alcance', () => descuento({ alcance: 'todo', articuloId: null })],
      ['el producto', () => descuento({ articuloId: e.catalogo.pan })],
    ])('no se cambia %s', async (_caso, datos) => {
      const { id } = await crear(descuento());
      expect(await resultado(editar(id, datos()))).toBe('promocion_no_se_cambia');
    });

    it('los productos del combo no se cambian, aunque vengan en otro orden sí son los mismos', async () => {
      const { id } = await crear(desayuno());
      const alReves = desayuno().productos.slice().reverse();
      expect(await resultado(editar(id, desayuno({ productos: alReves, nombre: 'Desayuno completo' })))).toBe('ok');
      const otraCantidad = [
        { articuloId: e.catalogo.refresco, cantidadMilesimas: 2000 },
        { articuloId: e.catalogo.pan, cantidadMilesimas: 2000 },
      ];
      expect(await resultado(editar(id, desayuno({ productos: otraCantidad, precioCentavos: 5000 })))).toBe('promocion_no_se_cambia');
    });

    it('una terminada solo se guarda con un fin de hoy o después, y vuelve a estar vigente', async () => {
      const { id } = await crear(descuento({ inicio: '2025-03-01', fin: '2025-03-10' }));
      e.relojPrecios.fijar('2025-03-12T18:00:00.000Z');
      expect(await resultado(editar(id, descuento({ inicio: '2025-03-01', fin: '2025-03-10', nombre: 'Otra' })))).toBe('fechas_promocion');
      await editar(id, descuento({ inicio: '2025-03-01', fin: '2025-03-15' }));
      const [p] = await leerPromociones(e.adaptador, NEGOCIO);
      expect(estadoPromocion(p!, '2025-03-12')).toBe('vigente');
    });

    it('la revisión contra el catálogo corre al editar: el precio fijo debe seguir abajo del normal', async () => {
      const { id } = await crear(descuento({ porcentajePuntosBase: null, precioCentavos: 1500 }));
      const antes = await huellaPrecios(e);
      expect(await resultado(editar(id, descuento({ porcentajePuntosBase: null, precioCentavos: 1800 })))).toBe('promocion_no_rebaja');
      expect(await huellaPrecios(e)).toEqual(antes);
    });

    it('una anulada o que no existe no se edita', async () => {
      const { id } = await crear(descuento());
      await anular(id);
      expect(await resultado(editar(id, descuento({ nombre: 'Otra' })))).toBe('promocion_no_encontrada');
      expect(await resultado(editar('no-existe', descuento()))).toBe('promocion_no_encontrada');
    });
  });

  describe('pausa y anulación', () => {
    it('pausa y reanuda con su bitácora; pedir lo que ya está no escribe nada', async () => {
      const { id } = await crear(tresPorDos());
      await pausar(id, true);
      expect(await ultimaBitacora(e)).toMatchObject({ accion: 'pausar_promocion', valor_anterior: { nombre: 'Jabón 3x2' }, valor_nuevo: null });
      expect(await colaUltima(e)).toEqual(['promocion:actualizar', 'bitacora_auditoria:crear']);
      const antes = await huellaPrecios(e);
      await pausar(id, true);
      expect(await huellaPrecios(e)).toEqual(antes);
      await pausar(id, false);
      expect((await ultimaBitacora(e)).accion).toBe('reanudar_promocion');
      expect(await e.filas('SELECT pausada, version FROM promocion WHERE id = ?', [id])).toEqual([{ pausada: 0, version: 3 }]);
    });

    it('una pausada que ya pasó su último día se ve terminada', async () => {
      const { id } = await crear(tresPorDos({ fin: HOY }));
      await pausar(id, true);
      const [p] = await leerPromociones(e.adaptador, NEGOCIO);
      expect([estadoPromocion(p!, HOY), estadoPromocion(p!, '2025-03-11')]).toEqual(['pausada', 'terminada']);
    });

    it('anular pide motivo; después ya no se pausa, ni se anula otra vez', async () => {
      const { id } = await crear(tresPorDos());
      expect(await resultado(anular(id, '  '))).toBe('motivo_requerido');
      await anular(id, ' Se acabó el jabón ');
      expect(await e.filas('SELECT anulado_en, anulado_por, motivo_anulacion FROM promocion WHERE id = ?', [id])).toEqual([
        { anulado_en: e.relojPrecios(), anulado_por: DUENO, motivo_anulacion: 'Se acabó el jabón' },
      ]);
      expect(await ultimaBitacora(e)).toMatchObject({ accion: 'anular_promocion', valor_anterior: { nombre: 'Jabón 3x2' }, motivo: 'Se acabó el jabón' });
      expect(await resultado(pausar(id, true))).toBe('promocion_no_encontrada');
      expect(await resultado(anular(id))).toBe('promocion_no_encontrada');
    });
  });

  describe('lectores', () => {
    it('la venta lee las no anuladas en orden de creación, con sus combos', async () => {
      const { id: primera } = await crear(desayuno());
      e.relojPrecios.avanzar(1000);
      const { id: segunda } = await crear(tresPorDos());
      e.relojPrecios.avanzar(1000);
      const { id: anulada } = await crear(descuento());
      await anular(anulada);

      const lista = await leerPromociones(e.adaptador, NEGOCIO);
      expect(lista.map((p) => p.id)).toEqual([primera, segunda]);
      expect(lista[0]?.productos.map((m) => [m.articuloId, m.cantidadMilesimas])).toEqual([
        [e.catalogo.refresco, 1000],
        [e.catalogo.pan, 2000],
      ]);
      expect(lista[1]).toMatchObject({ clase: 'lleva_paga', llevaPiezas: 3, pagaPiezas: 2, pausada: false, anuladoEn: null, productos: [] });

      const detalle = await leerPromocionesConDetalle(e.adaptador, NEGOCIO);
      expect(detalle.map((p) => p.id)).toEqual([anulada, segunda, primera]);
      expect(detalle[0]).toMatchObject({ articuloNombre: 'Refresco de cola', articuloPrecioCentavos: 1800 });
      expect(detalle[2]?.productos.map((m) => m.nombre)).toEqual(['Refresco de cola', 'Pan dulce']);

      expect(await leerNombresPromociones(e.adaptador, NEGOCIO, [segunda, primera, segunda, 'no-existe'])).toEqual({
        [segunda]: 'Jabón 3x2',
        [primera]: 'Desayuno',
      });
      expect(await leerNombresPromociones(e.adaptador, NEGOCIO, [])).toEqual({});
    });

    it('una promoción de categoría lee el nombre de la categoría', async () => {
      await crear(descuento({ alcance: 'categoria', articuloId: null, categoriaId: e.catalogo.bebidas }));
      const [p] = await leerPromocionesConDetalle(e.adaptador, NEGOCIO);
      expect(p).toMatchObject({ categoriaNombre: 'Bebidas', articuloNombre: null });
    });

    it('las ventas del mes por promoción: dos con el mismo nombre comparten sus tickets, las canceladas no cuentan', async () => {
      const { id: a } = await crear(tresPorDos({ nombre: 'Oferta' }));
      const { id: b } = await crear(descuento({ nombre: 'Oferta' }));
      const generarId = crearGeneradorId();
      const vender = async (renglones: { promocionId: string | null; importe: number; ahorro: number }[], creadoEn: string, anulada = false) => {
        const registros = armarRegistrosVenta(
          {
            negocioId: NEGOCIO,
            dispositivoId: 'equipo',
            usuarioId: DUENO,
            pagos: [{ metodoPago: 'transferencia', recibidoCentavos: renglones.reduce((s, r) => s + r.importe, 0) }],
            renglones: renglones.map((r) => ({
              articuloId: e.catalogo.jabon,
              cantidadMilesimas: 1000,
              precioUnitarioCentavos: r.importe,
              promocion: r.promocionId ? { id: r.promocionId, ahorroCentavos: r.ahorro } : null,
            })),
          },
          { generarId, reloj: () => creadoEn },
        );
        const rastro = armarRastro({ negocioId: NEGOCIO, actorId: DUENO, dispositivoId: 'equipo' }, { generarId, reloj }, { accion: 'registrar_venta' });
        const lote: Sentencia[] = loteVenta(registros, [rastro]);
        if (anulada)
          lote.push({
            sql: "UPDATE venta SET anulado_en = ?, anulado_por = ?, motivo_anulacion = 'Error' WHERE id = ?",
            parametros: [creadoEn, DUENO, registros.venta.id],
          });
        await e.adaptador.ejecutarLote(lote);
      };
      await vender([{ promocionId: a, importe: 2000, ahorro: 1000 }, { promocionId: null, importe: 500, ahorro: 0 }], '2025-03-05T18:00:00.000Z');
      await vender([{ promocionId: b, importe: 1500, ahorro: 300 }], '2025-03-06T18:00:00.000Z');
      await vender([{ promocionId: a, importe: 1000, ahorro: 500 }, { promocionId: b, importe: 1500, ahorro: 300 }], '2025-03-07T18:00:00.000Z');
      await vender([{ promocionId: a, importe: 9900, ahorro: 900 }], '2025-03-08T18:00:00.000Z', true);
      await vender([{ promocionId: 'borrada', importe: 800, ahorro: 100 }], '2025-03-09T18:00:00.000Z');
      await vender([{ promocionId: a, importe: 700, ahorro: 100 }], '2025-02-27T18:00:00.000Z');

      const renglones = await leerVentasConPromocion(e.adaptador, NEGOCIO, { desdeDia: '2025-03-01', hastaDia: HOY });
      expect(renglones).toHaveLength(6);
      expect(renglones.filter((r) => r.anulada)).toEqual([expect.objectContaining({ promocion: 'Oferta', importeCentavos: 9900 })]);
      expect(ventasPorPromocion(renglones)).toEqual({
        filas: [
          { promocion: 'Oferta', tickets: 3, vendidoCentavos: 6000, ahorroCentavos: 2100 },
          { promocion: 'Promoción', tickets: 1, vendidoCentavos: 800, ahorroCentavos: 100 },
        ],
        total: { tickets: 4, vendidoCentavos: 6800, ahorroCentavos: 2200 },
      });
    });
  });
});
