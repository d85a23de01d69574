// El catálogo que leen las pantallas, contra el host real: existencia como
// suma de movimientos, empaques vigentes en orden, reglas de precio por
// producto, y el ida y vuelta del editor desde lo leído hasta lo guardado.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  crearCategoria,
  creadorDeClaves,
  darDeBajaArticulo,
  datosDeFormularioProducto,
  estadoInicialProducto,
  guardarProductoEditado,
  listarCatalogo,
  listarCatalogoExistencias,
  type ArticuloCatalogo,
} from '../../src/modulos/inventario';
import { abrirEscenarioCatalogo, DUENO, NEGOCIO, type EscenarioCatalogo } from '../ayudantes/escenarios/inventario';
import type { ValorColumna, ValorSql } from '../../src/plataforma/baseDatos';

let esc: EscenarioCatalogo;
let bebidas: string;
let mayoreo: string;
let refresco: string;
let queso: string;
let suelto: string;

const MAYOREO = '01900000-0000-7000-8000-00000000e001';
const VIEJA = '01900000-0000-7000-8000-00000000e002';

async function movimiento(articuloId: string, cantidad: number, tipo: string) {
  await esc.ejecutar(
    'INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo, usuario_id, motivo) ' +
      'VALUES (?, ?, ?, ?, ?, ?, ?, ?)',
    [esc.deps.generarId(), NEGOCIO, esc.reloj(), articuloId, cantidad, tipo, DUENO, tipo === 'conteo' ? null : 'Se rompió'],
  );
}

beforeAll(async () => {
  esc = await abrirEscenarioCatalogo();
  const dueno = esc.como(DUENO);
  ({ id: bebidas } = await crearCategoria({ ...dueno, nombre: 'Bebidas' }, esc.catalogo));
  for (const [id, nombre, baja] of [
    [MAYOREO, 'Mayoreo', false],
    [VIEJA, 'Vieja', true],
  ] as const) {
    await esc.ejecutar(
      'INSERT INTO lista_precios (id, negocio_id, creado_en, nombre, anulado_en, anulado_por, motivo_anulacion) VALUES (?, ?, ?, ?, ?, ?, ?)',
      [id, NEGOCIO, esc.reloj(), nombre, baja ? esc.reloj() : null, baja ? DUENO : null, baja ? 'Ya no' : null],
    );
  }
  mayoreo = MAYOREO;
  const guardar = async (entrada: Omit<Parameters<typeof guardarProductoEditado>[0], keyof ReturnType<typeof esc.como>>) =>
    (await guardarProductoEditado({ ...dueno, ...entrada }, esc.producto)).id;

  refresco = await guardar({
    articuloId: null,
    datos: { nombre: 'refresco 600', codigo: '7501055', categoriaId: bebidas, unidadId: esc.unidades.pieza, precioCentavos: 1800, minimoMilesimas: 6000 },
    existenciaInicialMilesimas: 30000,
    presentaciones: [
      { id: null, datos: { nombre: 'six', factorMilesimas: 6000, precioCentavos: 10000 } },
      { id: null, datos: { nombre: 'Caja', factorMilesimas: 24000, costoCentavos: 30000, seVende: false } },
      { id: null, datos: { nombre: 'Seis', factorMilesimas: 6000 } },
    ],
    preciosCantidad: [{ desdeMilesimas: 12000, precioCentavos: 1600 }],
    preciosLista: [{ listaPreciosId: mayoreo, precioCentavos: 1650 }],
  });
  queso = await guardar({
    articuloId: null,
    datos: { nombre: 'Queso fresco', unidadId: esc.unidades.kilo, precioCentavos: 12000, costoCentavos: 9000 },
    existenciaInicialMilesimas: 2500,
    presentaciones: [],
  });
  suelto = await guardar({ articuloId: null, datos: { nombre: 'Bolsa', precioCentavos: 100 }, presentaciones: [] });
  const baja = await guardar({ articuloId: null, datos: { nombre: 'Aaa dado de baja', precioCentavos: 100 }, presentaciones: [] });
  await darDeBajaArticulo({ ...dueno, articuloId: baja, motivo: 'Ya no se vende' }, esc.catalogo);

  await movimiento(refresco, -4000, 'ajuste');
  await movimiento(refresco, -1000, 'merma');
  await movimiento(queso, -2750, 'ajuste');
  // Un precio en una lista dada de baja no cuenta para el producto.
  await esc.ejecutar(
    'INSERT INTO precio_lista (id, negocio_id, creado_en, lista_precios_id, articulo_id, precio_centavos) VALUES (?, ?, ?, ?, ?, ?)',
    [esc.deps.generarId(), NEGOCIO, esc.reloj(), VIEJA, queso, 11000],
  );
});
afterAll(async () => {
  await esc.cerrar();
});

const buscar = (lista: ArticuloCatalogo[], id: string) => lista.find((a) => a.id === id)!;

describe('listarCatalogo', () => {
  it('lee los vigentes por nombre sin distinguir mayúsculas, con categoría, unidad y existencia', async () => {
    const lista = await listarCatalogo(esc.adaptador, NEGOCIO);
    expect(lista.map((a) => a.nombre)).toEqual(['Bolsa', 'Queso fresco', 'refresco 600']);
    expect(
      lista.map((a) => [a.nombre, a.categoriaNombre, a.unidadAbreviatura, a.permiteFraccion, a.existenciaMilesimas]),
    ).toEqual([
      ['Bolsa', null, null, true, 0],
      ['Queso fresco', null, 'kg', true, -250],
      ['refresco 600', 'Bebidas', 'pza', false, 25000],
    ]);
  });

  it('da a cada producto sus empaques vigentes, del más grande al más chico y por nombre', async () => {
    const r = buscar(await listarCatalogo(esc.adaptador, NEGOCIO), refresco);
    expect(r.presentaciones.map((p) => [p.nombre, p.factorMilesimas, p.precioCentavos, p.costoCentavos, p.seVende])).toEqual([
      ['Caja', 24000, null, 30000, false],
      ['Seis', 6000, null, null, true],
      ['six', 6000, 10000, null, true],
    ]);
    expect(r.presentaciones.every((p) => typeof p.id === 'string')).toBe(true);
  });

  it('da a cada producto sus precios por cantidad y de listas vigentes, vacíos si no tiene', async () => {
    const lista = await listarCatalogo(esc.adaptador, NEGOCIO);
    expect(buscar(lista, refresco).preciosCantidad).toEqual([{ desdeMilesimas: 12000, precioCentavos: 1600 }]);
    expect(buscar(lista, refresco).preciosLista).toEqual([{ listaPreciosId: mayoreo, precioCentavos: 1650 }]);
    expect(buscar(lista, queso).preciosLista).toEqual([]);
    expect(buscar(lista, suelto).preciosCantidad).toEqual([]);
  });

  it('los textos llegan tal cual, comillas, diagonales y acentos incluidos; otro negocio no ve nada', async () => {
    const raro = 'Salsa "La Güera" \\ 1/2\tpicante';
    await esc.ejecutar('UPDATE articulo SET nombre = ? WHERE id = ?', [raro, suelto]);
    expect(buscar(await listarCatalogo(esc.adaptador, NEGOCIO), suelto).nombre).toBe(raro);
    await esc.ejecutar('UPDATE articulo SET nombre = ? WHERE id = ?', ['Bolsa', suelto]);
    expect(await listarCatalogo(esc.adaptador, '01900000-0000-7000-8000-00000000ffff')).toEqual([]);
  });

  // En columnas cada respuesta trae la cuenta de escrituras; en filas se cuenta antes y después.
  it.each([['en columnas'], ['en filas']])(
    'si un lote entra entre sus consultas (%s) vuelve a leer, y no junta un producto de antes con sus empaques de después',
    async (camino) => {
      let productosLeidos: Promise<unknown> | null = null;
      let escrito = false;
      let lecturasProductos = 0;
      const antesDe = async <T>(sql: string, leer: () => Promise<T>): Promise<T> => {
        if (sql.includes('a.dias_aviso_caducidad')) {
          lecturasProductos++;
          const leidos = leer();
          productosLeidos ??= leidos;
          return leidos;
        }
        if (sql.includes('FROM presentacion') && !escrito) {
          // El producto ya se leyó con su precio de antes; el lote cambia los dos precios.
          escrito = true;
          await productosLeidos;
          await esc.ejecutar('UPDATE articulo SET precio_centavos = 1900 WHERE id = ?', [refresco]);
          await esc.ejecutar("UPDATE presentacion SET precio_centavos = 10500 WHERE articulo_id = ? AND nombre = 'six'", [refresco]);
        }
        return leer();
      };
      const espia =
        camino === 'en columnas'
          ? { ...esc.adaptador, consultarColumnas: (sql: string, p?: ValorSql[]) => antesDe(sql, () => esc.adaptador.consultarColumnas(sql, p)) }
          : { consultar: (sql: string, p?: ValorSql[]) => antesDe(sql, () => esc.adaptador.consultar(sql, p)) };
      try {
        const r = buscar(await listarCatalogo(espia, NEGOCIO), refresco);
        expect([r.precioCentavos, r.presentaciones.find((p) => p.nombre === 'six')?.precioCentavos]).toEqual([1900, 10500]);
        expect(lecturasProductos).toBe(2);
      } finally {
        await esc.ejecutar('UPDATE articulo SET precio_centavos = 1800 WHERE id = ?', [refresco]);
        await esc.ejecutar("UPDATE presentacion SET precio_centavos = 10000 WHERE articulo_id = ? AND nombre = 'six'", [refresco]);
      }
    },
  );

  it.each([
    ['unos precios por cantidad de un producto que no está entre los leídos', 'JOIN precio_cantidad'],
    ['existencias de otra lista de productos', ') AS e FROM articulo'],
  ])('con %s vuelve a leer, y si nunca cuadran lo dice en vez de dar un catálogo torcido', async (_caso, trozo) => {
    for (const torcidas of [1, 3]) {
      let vistas = 0;
      const espia: typeof esc.adaptador = {
        ...esc.adaptador,
        async consultarColumnas(sql, parametros) {
          const leidas = await esc.adaptador.consultarColumnas(sql, parametros);
          if (!sql.includes(trozo) || vistas++ >= torcidas) return leidas;
          // El número de fila de un producto que no se leyó.
          const [filas, ...resto] = leidas.valores;
          return { ...leidas, valores: [filas!.map((r) => Number(r) + 1_000_000), ...resto] };
        },
      };
      if (torcidas === 1) expect(await listarCatalogo(espia, NEGOCIO)).toEqual(await listarCatalogo(esc.adaptador, NEGOCIO));
      else await expect(listarCatalogo(espia, NEGOCIO)).rejects.toThrow('El catálogo cambió mientras se leía; vuelve a intentarlo');
    }
  });

  it('los empaques de un producto que no está entre los leídos (dado de baja o recién dado de alta) se dejan fuera sin volver a leer', async () => {
    const baja = String((await esc.adaptador.consultar("SELECT id FROM articulo WHERE nombre = 'Aaa dado de baja'"))[0]?.id);
    await esc.ejecutar(
      "INSERT INTO presentacion (id, negocio_id, creado_en, articulo_id, nombre, factor_milesimas) VALUES ('caja-de-baja', ?, 'T', ?, 'Caja', 12000)",
      [NEGOCIO, baja],
    );
    try {
      let lecturasProductos = 0;
      const espia: typeof esc.adaptador = {
        ...esc.adaptador,
        async consultarColumnas(sql, parametros) {
          const leidas = await esc.adaptador.consultarColumnas(sql, parametros);
          if (sql.includes('a.dias_aviso_caducidad')) lecturasProductos++;
          if (!sql.includes('FROM presentacion')) return leidas;
          // Además, los de uno que no se leyó, antes y después de los demás en el orden de los ids.
          const [deProducto, ...resto] = leidas.valores;
          const conFantasmas = (c: ValorColumna[], primero: ValorColumna, ultimo: ValorColumna) => [primero, ...c, ultimo];
          return { ...leidas, valores: [conFantasmas(deProducto!, '', '\uffff'), ...resto.map((c) => conFantasmas(c, c[0]!, c.at(-1)!))] };
        },
      };
      const leidos = await listarCatalogo(espia, NEGOCIO);
      expect(lecturasProductos).toBe(1);
      expect(leidos).toEqual(await listarCatalogo(esc.adaptador, NEGOCIO));
      expect(leidos.map((a) => a.id)).not.toContain(baja);
      expect(leidos.flatMap((a) => a.presentaciones.map((e) => e.id))).not.toContain('caja-de-baja');
      expect(buscar(leidos, refresco).presentaciones.map((e) => e.nombre)).toContain('six');
    } finally {
      await esc.ejecutar("DELETE FROM presentacion WHERE id = 'caja-de-baja'", []);
    }
  });

  it('una categoría o unidad de otro negocio conserva su id, sin nombre, y no exige enteros', async () => {
    await esc.ejecutar("INSERT INTO categoria (id, negocio_id, creado_en, nombre) VALUES ('cat-ajena', 'otro', 'T', 'Ajena')", []);
    await esc.ejecutar(
      "INSERT INTO unidad (id, negocio_id, creado_en, nombre, abreviatura, permite_fraccion) VALUES ('uni-ajena', 'otro', 'T', 'Caja', 'cj', 0)",
      [],
    );
    const antes = buscar(await listarCatalogo(esc.adaptador, NEGOCIO), queso);
    await esc.ejecutar("UPDATE articulo SET categoria_id = 'cat-ajena', unidad_id = 'uni-ajena' WHERE id = ?", [queso]);
    try {
      const q = buscar(await listarCatalogo(esc.adaptador, NEGOCIO), queso);
      expect([q.categoriaId, q.categoriaNombre, q.unidadId, q.unidadAbreviatura, q.permiteFraccion]).toEqual(['cat-ajena', null, 'uni-ajena', null, true]);
    } finally {
      await esc.ejecutar('UPDATE articulo SET categoria_id = ?, unidad_id = ? WHERE id = ?', [antes.categoriaId, antes.unidadId, queso]);
    }
  });

  it('un producto al que se le quitó la unidad cuenta como que admite fracciones', async () => {
    await esc.ejecutar('UPDATE articulo SET unidad_id = NULL WHERE id = ?', [queso]);
    const q = buscar(await listarCatalogo(esc.adaptador, NEGOCIO), queso);
    expect([q.unidadId, q.unidadAbreviatura, q.permiteFraccion]).toEqual([null, null, true]);
    await esc.ejecutar('UPDATE articulo SET unidad_id = ? WHERE id = ?', [esc.unidades.kilo, queso]);
  });
});

describe('el catálogo ante filas que no cuadran', () => {
  // Única forma de recibir del host una fila torcida: un adaptador que la inventa.
  const fila = { r: 1, i: 'p1', n: 'Pan', c: null, g: null, u: null, p: 100, k: null, m: null, v: 1, t: 0, d: null, e: 0, en: null, ef: null };
  const COLUMNAS_PRODUCTOS = ['r', 'i', 'n', 'c', 'g', 'u', 'p', 'k', 'm', 'v', 't', 'd'];
  const COLUMNAS_EXISTENCIAS = ['i', 'n', 'c', 'g', 'u', 'p', 'k', 'm', 'e', 'en', 'ef'];
  // Cada consulta del catálogo con las columnas que le tocan de la fila; las demás llegan vacías.
  const CONSULTAS: [string, string[], boolean][] = [
    ['a.dias_aviso_caducidad', COLUMNAS_PRODUCTOS, true],
    [' AS en', COLUMNAS_EXISTENCIAS, true],
    [') AS e FROM articulo', ['r', 'e'], true],
    ['FROM categoria', ['id', 'nombre'], false],
    ['FROM unidad', ['id', 'abreviatura', 'permite_fraccion'], false],
    ['presentacion', ['a', 'i', 'n', 'f', 'c', 'p', 'k', 's'], false],
    ['precio_cantidad', ['r', 'd', 'p'], false],
    ['precio_lista', ['r', 'l', 'p'], false],
    ['total_changes', ['n'], false],
  ];
  const consulta = (sql: string) => CONSULTAS.find(([trozo]) => sql.includes(trozo))!;
  const torcido = (columna: string, valor: unknown) => ({
    consultar: async (sql: string) => (consulta(sql)[2] ? [{ ...fila, [columna]: valor }] : []),
    ejecutarLote: async () => {},
  });
  // Lo mismo por el camino de las columnas, el que toma el adaptador de la base.
  const torcidoEnColumnas = (columna: string, valor: unknown, columnas?: string[], sinLaUltima = false, cuenta: { cambios?: unknown } = { cambios: 7 }) => ({
    ...torcido(columna, valor),
    consultarColumnas: async (sql: string) => {
      const [, propias, conFila] = consulta(sql);
      const cuales = columnas && propias === COLUMNAS_PRODUCTOS ? columnas : propias;
      const torcida: Record<string, unknown> = { ...fila, [columna]: valor };
      const valores = cuales.map((c) => (conFila ? [torcida[c]] : []));
      if (sinLaUltima && conFila) valores[valores.length - 1] = [];
      return { columnas: cuales, valores, ...cuenta };
    },
  });

  it('la misma fila sin torcer se lee', async () => {
    expect((await listarCatalogo(torcido('e', 0) as never, NEGOCIO)).map((a) => a.nombre)).toEqual(['Pan']);
    expect((await listarCatalogo(torcidoEnColumnas('e', 0) as never, NEGOCIO)).map((a) => a.nombre)).toEqual(['Pan']);
    expect((await listarCatalogoExistencias(torcido('e', 0) as never, NEGOCIO)).map((a) => a.nombre)).toEqual(['Pan']);
    expect((await listarCatalogoExistencias(torcidoEnColumnas('e', 0) as never, NEGOCIO)).map((a) => a.nombre)).toEqual(['Pan']);
  });

  it.each([
    ['existencia como texto', 'e', '5'],
    ['precio con fracción', 'p', 1.5],
    ['nombre que falta', 'n', undefined],
  ])('rechaza la lectura con %s', async (_caso, columna, valor) => {
    for (const leer of [listarCatalogo, listarCatalogoExistencias])
      await expect(leer(torcido(columna, valor) as never, NEGOCIO)).rejects.toThrow(/no tiene la forma esperada/);
    for (const leer of [listarCatalogo, listarCatalogoExistencias])
      await expect(leer(torcidoEnColumnas(columna, valor) as never, NEGOCIO)).rejects.toThrow(/no tiene la forma esperada/);
  });

  it.each([
    ['una columna de menos', COLUMNAS_PRODUCTOS.slice(0, -1)],
    ['dos columnas cambiadas de lugar', ['r', 'n', 'i', ...COLUMNAS_PRODUCTOS.slice(3)]],
  ])('rechaza las columnas con %s', async (_caso, columnas) => {
    await expect(listarCatalogo(torcidoEnColumnas('e', 0, columnas) as never, NEGOCIO)).rejects.toThrow(/productos del catálogo no tiene la forma esperada/);
  });

  it.each([
    ['sin ella', {}],
    ['como texto', { cambios: '7' }],
  ])('rechaza una respuesta en columnas con la cuenta de escrituras %s', async (_caso, cuenta) => {
    await expect(listarCatalogo(torcidoEnColumnas('e', 0, undefined, false, cuenta) as never, NEGOCIO)).rejects.toThrow(
      'Una respuesta del catálogo no trae su cuenta de escrituras',
    );
  });

  it('rechaza columnas de largos distintos', async () => {
    for (const leer of [listarCatalogo, listarCatalogoExistencias])
      await expect(leer(torcidoEnColumnas('e', 0, undefined, true) as never, NEGOCIO)).rejects.toThrow(/no tiene la forma esperada/);
  });
});

describe('listarCatalogoExistencias', () => {
  it('da lo mismo que el catálogo completo en lo que muestra, con solo el empaque más grande', async () => {
    const completo = await listarCatalogo(esc.adaptador, NEGOCIO);
    const existencias = await listarCatalogoExistencias(esc.adaptador, NEGOCIO);
    expect(existencias).toEqual(
      completo.map((a) => ({
        id: a.id,
        nombre: a.nombre,
        codigo: a.codigo,
        categoriaNombre: a.categoriaNombre,
        unidadAbreviatura: a.unidadAbreviatura,
        precioCentavos: a.precioCentavos,
        costoCentavos: a.costoCentavos,
        minimoMilesimas: a.minimoMilesimas,
        existenciaMilesimas: a.existenciaMilesimas,
        presentaciones: a.presentaciones.slice(0, 1).map((p) => ({ nombre: p.nombre, factorMilesimas: p.factorMilesimas })),
      })),
    );
    expect(existencias.map((a) => [a.nombre, a.categoriaNombre, a.presentaciones])).toEqual([
      ['Bolsa', null, []],
      ['Queso fresco', null, []],
      ['refresco 600', 'Bebidas', [{ nombre: 'Caja', factorMilesimas: 24000 }]],
    ]);
    expect(await listarCatalogoExistencias(esc.adaptador, '01900000-0000-7000-8000-00000000ffff')).toEqual([]);
  });

  it('sin el empaque más grande queda el siguiente y un empate de tamaño se decide por nombre', async () => {
    await esc.ejecutar("UPDATE presentacion SET anulado_en = ?, anulado_por = ?, motivo_anulacion = 'Prueba' WHERE articulo_id = ? AND nombre = 'Caja'", [
      esc.reloj(),
      DUENO,
      refresco,
    ]);
    try {
      const r = (await listarCatalogoExistencias(esc.adaptador, NEGOCIO)).find((a) => a.id === refresco)!;
      expect(r.presentaciones).toEqual([{ nombre: 'Seis', factorMilesimas: 6000 }]);
      expect(buscar(await listarCatalogo(esc.adaptador, NEGOCIO), refresco).presentaciones.map((p) => p.nombre)).toEqual(['Seis', 'six']);
    } finally {
      await esc.ejecutar("UPDATE presentacion SET anulado_en = NULL, anulado_por = NULL, motivo_anulacion = NULL WHERE articulo_id = ? AND nombre = 'Caja'", [
        refresco,
      ]);
    }
  });
});

describe('el editor desde lo leído hasta lo guardado', () => {
  it('sin tocar nada, guardar no escribe', async () => {
    // El costo por unidad que deja el formulario sale de la caja: 300 / 24 = 12.50.
    await esc.ejecutar('UPDATE articulo SET costo_centavos = 1250 WHERE id = ?', [refresco]);
    const r = buscar(await listarCatalogo(esc.adaptador, NEGOCIO), refresco);
    const estado = estadoInicialProducto(r, null, creadorDeClaves());
    expect(estado.compra).toBe('empaque');
    expect(estado.caja).toMatchObject({ nombre: 'Caja', trae: '24', costo: '300.00', seVende: false });
    expect(estado.costo).toBe('');
    const { errores, guardado } = datosDeFormularioProducto(estado, { permiteFraccion: r.permiteFraccion });
    expect(errores).toEqual({});
    const antes = await esc.huella();
    await guardarProductoEditado({ ...esc.como(DUENO), articuloId: r.id, ...guardado! }, esc.producto);
    expect(await esc.huella()).toEqual(antes);
  });

  it('pasar de caja a suelto quita la caja y guarda el costo escrito; lo demás vuelve igual', async () => {
    const r = buscar(await listarCatalogo(esc.adaptador, NEGOCIO), refresco);
    const estado = estadoInicialProducto(r, null, creadorDeClaves());
    estado.compra = 'suelto';
    estado.costo = '11.90';
    estado.escalones.push({ clave: 'nuevo', desde: '24', precio: '15.50' });
    estado.preciosLista[mayoreo] = '';
    const { errores, guardado } = datosDeFormularioProducto(estado, { permiteFraccion: false });
    expect(errores).toEqual({});
    await guardarProductoEditado({ ...esc.como(DUENO), articuloId: r.id, ...guardado! }, esc.producto);
    const despues = buscar(await listarCatalogo(esc.adaptador, NEGOCIO), refresco);
    expect(despues.costoCentavos).toBe(1190);
    expect(despues.presentaciones.map((p) => p.nombre)).toEqual(['Seis', 'six']);
    expect(despues.preciosCantidad).toEqual([
      { desdeMilesimas: 12000, precioCentavos: 1600 },
      { desdeMilesimas: 24000, precioCentavos: 1550 },
    ]);
    expect(despues.preciosLista).toEqual([]);
    const [motivo] = await esc.filas(
      "SELECT motivo FROM bitacora_auditoria WHERE entidad_id = ? AND accion = 'anular_presentacion'",
      [r.id],
    );
    expect(motivo).toEqual({ motivo: 'Se quitó del producto' });
    expect(despues.existenciaMilesimas).toBe(r.existenciaMilesimas);
  });

  it('un producto nuevo por caja empieza con las cajas por lo que trae más las sueltas', async () => {
    const estado = estadoInicialProducto(null, esc.unidades.pieza, creadorDeClaves());
    Object.assign(estado, { nombre: '  Jugo  ', precio: '9.50', compra: 'empaque', existenciaCajas: '2', existencia: '3' });
    estado.caja = { ...estado.caja, trae: '12', costo: '84' };
    const { guardado } = datosDeFormularioProducto(estado, { permiteFraccion: false });
    const { id } = await guardarProductoEditado({ ...esc.como(DUENO), articuloId: null, ...guardado! }, esc.producto);
    const jugo = buscar(await listarCatalogo(esc.adaptador, NEGOCIO), id);
    expect([jugo.nombre, jugo.existenciaMilesimas, jugo.costoCentavos, jugo.unidadAbreviatura]).toEqual(['Jugo', 27000, 700, 'pza']);
    expect(jugo.presentaciones.map((p) => [p.nombre, p.factorMilesimas, p.costoCentavos, p.seVende])).toEqual([['Caja', 12000, 8400, false]]);
  });
});
