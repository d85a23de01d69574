// Listas de precios contra el host real: lo que queda en lista_precios,
// precio_lista, articulo, bitácora y cola; que lo que no cambia nada no escribe
// nada; y lo que leen la venta, el editor de productos y la pantalla.
import { beforeEach, describe, expect, it } from 'vitest';
import { leerPreciosPorArticulo, preciosDeArticulo } from '../../src/modulos/inventario';
import { cambiarPrecioEnLista, crearListaPrecios, darDeBajaListaPrecios, editarListaPrecios, leerListasConConteo, leerListasPrecios, leerPreciosCantidad, leerPreciosDeLista, leerPreciosListaDeArticulo } from '../../src/modulos/precios';
import { colaUltima, DUENO, huellaPrecios, NEGOCIO, resultado, ultimaBitacora, type EscenarioPrecios, usarEscenarioPrecios } from '../ayudantes/escenarios/precios';

describe('listas de precios', () => {
  let e: EscenarioPrecios;

  usarEscenarioPrecios((x) => (e = x));

  const crear = (nombre: string, actor = DUENO) => crearListaPrecios({ ...e.como(actor), datos: { nombre } }, e.listas);
  const renombrar = (listaPreciosId: string, nombre: string) => editarListaPrecios({ ...e.como(DUENO), listaPreciosId, datos: { nombre } }, e.listas);
  const baja = (listaPreciosId: string, motivo = 'Ya no la usamos') => darDeBajaListaPrecios({ ...e.como(DUENO), listaPreciosId, motivo }, e.listas);
  const precio = (listaPreciosId: string, articuloId: string, precioCentavos: number | null, actor = DUENO) =>
    cambiarPrecioEnLista({ ...e.como(actor), listaPreciosId, articuloId, precioCentavos }, e.listas);

  describe('alta, nombre y baja', () => {
    it('crea la lista sin público general, con su bitácora y su documento en la cola', async () => {
      const { id } = await crear('  Mayoreo  ');
      expect(await e.filas('SELECT nombre, publico_general, version, creado_en FROM lista_precios WHERE id = ?', [id])).toEqual([
        { nombre: 'Mayoreo', publico_general: 0, version: 1, creado_en: e.relojPrecios() },
      ]);
      expect(await ultimaBitacora(e)).toMatchObject({
        accion: 'crear_lista_precios',
        entidad: 'lista_precios',
        entidad_id: id,
        valor_anterior: null,
        valor_nuevo: { nombre: 'Mayoreo' },
      });
      expect(await colaUltima(e)).toEqual(['lista_precios:crear', 'bitacora_auditoria:crear']);
    });

    it('un nombre vigente en otras mayúsculas se rechaza; al darla de baja queda libre', async () => {
      const { id } = await crear('mayoreo');
      const antes = await huellaPrecios(e);
      expect(await resultado(crear('Mayoreo'))).toBe('nombre_repetido');
      expect(await huellaPrecios(e)).toEqual(antes);
      await baja(id);
      expect(await resultado(crear('Mayoreo'))).toBe('ok');
    });

    it.each([
      ['en blanco', '   '],
      ['de 61 caracteres', 'ñ'.repeat(61)],
    ])('un nombre %s no se guarda', async (_caso, nombre) => {
      expect(await resultado(crear(nombre))).toBe('nombre_invalido');
      expect(await e.filas('SELECT count(*) AS n FROM lista_precios')).toEqual([{ n: 0 }]);
    });

    it('60 caracteres con acentos sí caben', async () => {
      expect(await resultado(crear('á'.repeat(60)))).toBe('ok');
    });

    it('renombrar a lo mismo en otras mayúsculas sí cambia; a lo mismo exacto no escribe nada', async () => {
      const { id } = await crear('Clientes frecuentes');
      await renombrar(id, 'clientes FRECUENTES');
      expect(await e.filas('SELECT nombre, version FROM lista_precios WHERE id = ?', [id])).toEqual([{ nombre: 'clientes FRECUENTES', version: 2 }]);
      expect(await ultimaBitacora(e)).toMatchObject({
        accion: 'editar_lista_precios',
        valor_anterior: { nombre: 'Clientes frecuentes' },
        valor_nuevo: { nombre: 'clientes FRECUENTES' },
      });
      expect(await colaUltima(e)).toEqual(['lista_precios:actualizar', 'bitacora_auditoria:crear']);
      const antes = await huellaPrecios(e);
      await renombrar(id, '  clientes FRECUENTES ');
      expect(await huellaPrecios(e)).toEqual(antes);
    });

    it('no se renombra al nombre de otra vigente ni se toca una dada de baja', async () => {
      const { id: fondas } = await crear('Fondas');
      const { id: tienditas } = await crear('Tienditas');
      expect(await resultado(renombrar(tienditas, 'FONDAS'))).toBe('nombre_repetido');
      await baja(fondas);
      expect(await resultado(renombrar(fondas, 'Fondas 2'))).toBe('lista_no_encontrada');
      expect(await resultado(renombrar('no-existe', 'Otra'))).toBe('lista_no_encontrada');
      expect(await resultado(renombrar(tienditas, 'Fondas'))).toBe('ok');
    });

    it('la baja pide motivo y que ningún cliente vigente la lleve', async () => {
      const { id } = await crear('Mayoreo');
      await e.agregarCliente('Doña Lupe', id, true);
      const cliente = await e.agregarCliente('Don Pepe', id);
      const antes = await huellaPrecios(e);
      expect(await resultado(baja(id, '   '))).toBe('motivo_requerido');
      expect(await resultado(baja(id))).toBe('lista_con_clientes');
      expect(await huellaPrecios(e)).toEqual(antes);

      await e.ejecutar('UPDATE cliente SET lista_precios_id = NULL WHERE id = ?', [cliente]);
      await baja(id, '  Cerró la fonda  ');
      expect(await e.filas('SELECT anulado_por, motivo_anulacion, version FROM lista_precios WHERE id = ?', [id])).toEqual([
        { anulado_por: DUENO, motivo_anulacion: 'Cerró la fonda', version: 2 },
      ]);
      expect(await ultimaBitacora(e)).toMatchObject({
        accion: 'anular_lista_precios',
        valor_anterior: { nombre: 'Mayoreo' },
        valor_nuevo: null,
        motivo: 'Cerró la fonda',
      });
      expect(await resultado(baja(id))).toBe('lista_no_encontrada');
    });

    it('sin escribir en listas de precios no se hace nada', async () => {
      const { id } = await crear('Mayoreo');
      const antes = await huellaPrecios(e);
      expect(await resultado(crear('Otra', e.cajero))).toBe('sin_permiso');
      expect(await resultado(darDeBajaListaPrecios({ ...e.como(e.cajero), listaPreciosId: id, motivo: 'x' }, e.listas))).toBe('sin_permiso');
      expect(await huellaPrecios(e)).toEqual(antes);
    });
  });

  describe('precio de un producto en la lista', () => {
    let lista: string;
    beforeEach(async () => {
      ({ id: lista } = await crear('Mayoreo'));
    });

    const version = async (articuloId: string) => (await e.filas('SELECT version FROM articulo WHERE id = ?', [articuloId]))[0]?.version;

    it('pone, cambia y quita el precio; cada vez sube la versión del producto y lo encola', async () => {
      const { refresco } = e.catalogo;
      await precio(lista, refresco, 1650);
      expect(await e.filas('SELECT precio_centavos, creado_en FROM precio_lista WHERE articulo_id = ? AND anulado_en IS NULL', [refresco])).toEqual([
        { precio_centavos: 1650, creado_en: e.relojPrecios() },
      ]);
      expect(await version(refresco)).toBe(2);
      expect(await ultimaBitacora(e)).toMatchObject({
        accion: 'cambiar_precio',
        entidad: 'articulo',
        entidad_id: refresco,
        valor_anterior: { lista: 'Mayoreo', precioCentavos: 'sin precio' },
        valor_nuevo: { lista: 'Mayoreo', precioCentavos: '1650' },
      });
      expect(await colaUltima(e)).toEqual(['articulo:actualizar', 'bitacora_auditoria:crear']);

      await precio(lista, refresco, 1600);
      expect(await e.filas('SELECT precio_centavos, version FROM precio_lista WHERE articulo_id = ?', [refresco])).toEqual([
        { precio_centavos: 1600, version: 2 },
      ]);
      expect(await version(refresco)).toBe(3);

      e.relojPrecios.avanzar(60_000);
      await precio(lista, refresco, null);
      expect(await e.filas('SELECT anulado_en, anulado_por, motivo_anulacion FROM precio_lista WHERE articulo_id = ?', [refresco])).toEqual([
        { anulado_en: e.relojPrecios(), anulado_por: DUENO, motivo_anulacion: 'Se quitó el precio' },
      ]);
      expect((await ultimaBitacora(e)).valor_nuevo).toEqual({ lista: 'Mayoreo', precioCentavos: 'sin precio' });
      expect(await version(refresco)).toBe(4);

      // Otra vez con precio: fila nueva, la quitada se queda como estaba.
      await precio(lista, refresco, 1700);
      expect(await e.filas('SELECT count(*) AS n FROM precio_lista WHERE articulo_id = ?', [refresco])).toEqual([{ n: 2 }]);
    });

    it('el mismo precio otra vez, o quitar uno que no hay, no escribe nada', async () => {
      await precio(lista, e.catalogo.pan, 1400);
      const antes = await huellaPrecios(e);
      await precio(lista, e.catalogo.pan, 1400);
      await precio(lista, e.catalogo.jabon, null);
      expect(await huellaPrecios(e)).toEqual(antes);
    });

    it('un precio igual al normal se guarda', async () => {
      await precio(lista, e.catalogo.pan, 1500);
      expect(preciosDeArticulo(await leerPreciosPorArticulo(e.adaptador, NEGOCIO), e.catalogo.pan).preciosLista).toEqual([
        { listaPreciosId: lista, precioCentavos: 1500 },
      ]);
    });

    it.each<[string, () => string, () => string, number | null, () => string, string]>([
      ['sin cambiar precios', () => lista, () => e.catalogo.pan, 1400, () => e.sinPrecios, 'sin_permiso'],
      ['sin listas de precios', () => lista, () => e.catalogo.pan, 1400, () => e.cajero, 'sin_permiso'],
      ['precio en cero', () => lista, () => e.catalogo.pan, 0, () => DUENO, 'precio_invalido'],
      ['precio con fracción de centavo', () => lista, () => e.catalogo.pan, 14.5, () => DUENO, 'precio_invalido'],
      ['el precio se revisa antes que la lista', () => 'no-existe', () => e.catalogo.pan, -1, () => DUENO, 'precio_invalido'],
      ['lista que no existe', () => 'no-existe', () => e.catalogo.pan, 1400, () => DUENO, 'lista_no_encontrada'],
      ['producto dado de baja', () => lista, () => e.catalogo.viejo, 800, () => DUENO, 'producto_no_encontrado'],
      ['producto de otro lado', () => lista, () => 'no-existe', 800, () => DUENO, 'producto_no_encontrado'],
    ])('%s', async (_caso, listaId, articuloId, pedido, actor, codigo) => {
      const antes = await huellaPrecios(e);
      expect(await resultado(precio(listaId(), articuloId(), pedido, actor()))).toBe(codigo);
      expect(await huellaPrecios(e)).toEqual(antes);
    });

    it('quien tiene el derecho de cambiar precios sí puede', async () => {
      expect(await resultado(precio(lista, e.catalogo.pan, 1400, e.encargada))).toBe('ok');
    });

    it('en una lista dada de baja ya no se cambia nada', async () => {
      await baja(lista);
      expect(await resultado(precio(lista, e.catalogo.pan, 1400))).toBe('lista_no_encontrada');
    });
  });

  describe('lectores', () => {
    it('listas por nombre sin distinguir mayúsculas, con sus clientes y productos vigentes', async () => {
      const { id: tienditas } = await crear('tienditas');
      const { id: fondas } = await crear('Fondas');
      const { id: vieja } = await crear('Antigua');
      await precio(fondas, e.catalogo.pan, 1400);
      await precio(fondas, e.catalogo.refresco, 1600);
      await e.ejecutar('INSERT INTO precio_lista (id, negocio_id, creado_en, articulo_id, lista_precios_id, precio_centavos) VALUES (?, ?, ?, ?, ?, ?)', [
        'p-viejo',
        NEGOCIO,
        e.relojPrecios(),
        e.catalogo.viejo,
        fondas,
        700,
      ]);
      await e.agregarCliente('Don Pepe', fondas);
      await e.agregarCliente('Doña Lupe', fondas, true);
      await baja(vieja);

      expect((await leerListasPrecios(e.adaptador, NEGOCIO)).map((l) => [l.id, l.nombre, l.publicoGeneral])).toEqual([
        [fondas, 'Fondas', false],
        [tienditas, 'tienditas', false],
      ]);
      expect((await leerListasConConteo(e.adaptador, NEGOCIO)).map((l) => [l.nombre, l.clientes, l.productos])).toEqual([
        ['Fondas', 1, 2],
        ['tienditas', 0, 0],
      ]);
    });

    it('los precios de una lista: primero los productos con precio, luego por nombre; dada de baja, ninguno', async () => {
      const { id } = await crear('Mayoreo');
      await precio(id, e.catalogo.refresco, 1650);
      const filas = await leerPreciosDeLista(e.adaptador, NEGOCIO, id);
      expect(filas.map((f) => [f.nombre, f.precioListaCentavos])).toEqual([
        ['Refresco de cola', 1650],
        ['Clavos', null],
        ['Jabón de barra', null],
        ['Pan dulce', null],
        ['Queso fresco', null],
      ]);
      expect(filas[0]).toEqual({
        articuloId: e.catalogo.refresco,
        nombre: 'Refresco de cola',
        codigo: '7501055300075',
        precioNormalCentavos: 1800,
        costoCentavos: null,
        precioListaCentavos: 1650,
      });
      await baja(id);
      expect((await leerPreciosDeLista(e.adaptador, NEGOCIO, id)).every((f) => f.precioListaCentavos === null)).toBe(true);
    });

    it('las reglas de precio al vender: escalones en orden y solo precios de listas vigentes', async () => {
      const { id: mayoreo } = await crear('Mayoreo');
      const { id: fondas } = await crear('Fondas');
      const { refresco, pan } = e.catalogo;
      const escalon = (id: string, desde: number, centavos: number, anulado = false) =>
        e.ejecutar(
          'INSERT INTO precio_cantidad (id, negocio_id, creado_en, articulo_id, desde_milesimas, precio_centavos, anulado_en, anulado_por, motivo_anulacion) ' +
            'VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)',
          [id, NEGOCIO, e.relojPrecios(), refresco, desde, centavos, anulado ? e.relojPrecios() : null, anulado ? DUENO : null, anulado ? 'Se quitó el precio' : null],
        );
      await escalon('e12', 12000, 1500);
      await escalon('e6', 6000, 1650);
      await escalon('e3', 3000, 1700, true);
      await precio(mayoreo, refresco, 1600);
      await precio(fondas, refresco, 1550);
      await precio(fondas, pan, 1400);
      await baja(fondas);

      const mapa = await leerPreciosPorArticulo(e.adaptador, NEGOCIO);
      expect(preciosDeArticulo(mapa, refresco)).toEqual({
        preciosCantidad: [
          { desdeMilesimas: 6000, precioCentavos: 1650 },
          { desdeMilesimas: 12000, precioCentavos: 1500 },
        ],
        preciosLista: [{ listaPreciosId: mayoreo, precioCentavos: 1600 }],
      });
      // El pan solo tenía precio en la lista que se dio de baja.
      expect(preciosDeArticulo(mapa, pan)).toEqual({ preciosCantidad: [], preciosLista: [] });
      expect(preciosDeArticulo(mapa, e.catalogo.jabon)).toEqual({ preciosCantidad: [], preciosLista: [] });

      expect((await leerPreciosCantidad(e.adaptador, NEGOCIO, refresco)).map((x) => x.desdeMilesimas)).toEqual([6000, 12000]);
      expect(await leerPreciosListaDeArticulo(e.adaptador, NEGOCIO, refresco)).toEqual([
        expect.objectContaining({ listaPreciosId: mayoreo, precioCentavos: 1600, listaNombre: 'Mayoreo' }),
      ]);
    });
  });
});
