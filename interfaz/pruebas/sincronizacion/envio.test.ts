// La subida de la cola contra el host real (mismas migraciones, mismo SQLite)
// y la nube falsa por HTTP: por fases, y al final lo que hay en el equipo y lo
// que guardó la nube debe contar lo mismo.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { crearGeneradorId } from '../../src/nucleo';
import type { ClienteApi } from '../../src/modulos/nube/cliente';
import {
  crearLectorCola,
  enviarLote,
  leerResumenCola,
  llamarConAcceso,
  type CanalSync,
  type GestorSesion,
  type LectorCola,
  type ResultadoEnvio,
} from '../../src/modulos/sincronizacion';
import { ocupado, usarNubeFalsa } from '../ayudantes/usarNubeFalsa';
import { abrirEscenarioNube, DUENO, NEGOCIO, SQL_IDS_POR_ENTIDAD, type EscenarioNube } from '../ayudantes/escenarios/nube';
import { sesionIniciada } from '../ayudantes/cuentaNube';

const nube = usarNubeFalsa();
const nuevoId = crearGeneradorId();

describe('la subida de la cola de cambios', () => {
  let e: EscenarioNube;
  let cliente: ClienteApi;
  let gestor: GestorSesion;
  let cola: LectorCola;
  let canal: CanalSync;
  let instante = Date.parse('2025-03-04T10:00:00.000Z');
  const reloj = () => new Date((instante += 1000)).toISOString();

  beforeAll(async () => {
    e = await abrirEscenarioNube();
    cola = crearLectorCola(e.adaptador, NEGOCIO);
  }, 60_000);
  afterAll(async () => {
    await e?.cerrar();
  });

  beforeEach(async () => {
    e.activar();
    ({ cliente, gestor } = await sesionIniciada(nube()));
    canal = (cambios) => llamarConAcceso(gestor, (token) => cliente.enviarLoteSync(token, { cambios }));
    // Cada prueba parte de una cola sin pendientes.
    await e.ejecutar('UPDATE cola_cambios SET enviado_en = ? WHERE enviado_en IS NULL AND rechazado_en IS NULL', [reloj()]);
  });
  afterAll(() => gestor?.detener());

  const subir = (maximoBytes?: number) => enviarLote({ cola, canal, reloj, ...(maximoBytes === undefined ? {} : { maximoBytes }) });
  /** Sube hasta que no quede nada o algo falle, como una vuelta sin límite. */
  async function vaciar(): Promise<ResultadoEnvio[]> {
    const todas: ResultadoEnvio[] = [];
    for (;;) {
      const r = await subir();
      todas.push(r);
      if (r.tipo !== 'enviado' || !r.hayMas) return todas;
    }
  }
  const encolar = async (entidad: string, id: string, creadoEn = reloj()) => {
    const fila = nuevoId();
    await e.ejecutar(
      "INSERT INTO cola_cambios (id, negocio_id, creado_en, entidad, entidad_id, operacion) VALUES (?, ?, ?, ?, ?, 'crear')",
      [fila, NEGOCIO, creadoEn, entidad, id],
    );
    return fila;
  };
  const estadoFila = async (id: string) => {
    const [f] = await e.filas('SELECT enviado_en, rechazado_en, motivo_rechazo FROM cola_cambios WHERE id = ?', [id]);
    if (f?.enviado_en !== null) return 'enviada';
    if (f.rechazado_en !== null) return `rechazada: ${String(f.motivo_rechazo)}`;
    return 'pendiente';
  };
  const lotesMandados = () =>
    nube()
      .peticiones.filter((p) => p.metodo === 'enviarLoteSync')
      .map((p) => (p.cuerpo as { cambios: { entidad: string; datos: { id: string } }[] }).cambios);
  const pendientes = async () =>
    Number((await e.filas('SELECT COUNT(*) AS n FROM cola_cambios WHERE enviado_en IS NULL AND rechazado_en IS NULL'))[0]?.n);

  it('por fases: todo el negocio sube, un cambio sube otra vez, y al final equipo y nube cuentan lo mismo', async () => {
    // Fase 1: una fila por cada documento del negocio.
    let documentosEquipo = 0;
    for (const [entidad, sql] of Object.entries(SQL_IDS_POR_ENTIDAD)) {
      const ids = await e.filas(sql, [NEGOCIO]);
      for (const { id } of ids) await encolar(entidad, String(id));
      documentosEquipo += ids.length;
    }
    const resultados = await vaciar();
    expect(resultados.at(-1)).toMatchObject({ tipo: 'enviado', rechazados: 0, hayMas: false });
    expect(await pendientes()).toBe(0);
    expect(nube().documentos(NEGOCIO)).toHaveLength(documentosEquipo);

    // Fase 2: el frijol cambia de precio; sube con la versión nueva.
    await e.ejecutar('UPDATE articulo SET precio_centavos = 4100, version = version + 1 WHERE id = ?', [e.ids.frijol]);
    const fila = await encolar('articulo', e.ids.frijol);
    expect(await subir()).toEqual({ tipo: 'enviado', enviados: 1, rechazados: 0, hayMas: false });
    expect(await estadoFila(fila)).toBe('enviada');
    const frijol = nube()
      .documentos(NEGOCIO)
      .find((d) => d.id === e.ids.frijol);
    expect(frijol?.datos.precioCentavos).toBe(4100);

    // Fase 3: sin cambios, la nube ya lo tiene; la fila se marca enviada igual.
    const otra = await encolar('articulo', e.ids.frijol);
    expect(await subir()).toEqual({ tipo: 'enviado', enviados: 1, rechazados: 0, hayMas: false });
    expect(await estadoFila(otra)).toBe('enviada');

    // Cuenta final: nada pendiente ni rechazado, y los mismos documentos a los dos lados.
    const resumen = await leerResumenCola(e.adaptador, NEGOCIO);
    expect(resumen).toMatchObject({ pendientes: 0, rechazados: 0, rechazos: [] });
    expect(resumen.ultimoEnvioEn).not.toBeNull();
    const enNube = nube().documentos(NEGOCIO);
    expect(enNube).toHaveLength(documentosEquipo);
    for (const [entidad, sql] of Object.entries(SQL_IDS_POR_ENTIDAD)) {
      const ids = (await e.filas(sql, [NEGOCIO])).map((f) => String(f.id)).sort();
      expect(
        enNube
          .filter((d) => d.entidad === entidad)
          .map((d) => d.id)
          .sort(),
        entidad,
      ).toEqual(ids);
    }
  });

  it('una venta con sus movimientos y su bitácora viaja como dos documentos y todas sus filas quedan enviadas', async () => {
    const venta = e.ids.venta;
    const movs = async (tabla: string) =>
      (await e.filas(`SELECT id FROM ${tabla} WHERE venta_id = ? AND tipo IN ('venta', 'cargo')`, [venta])).map((f) => String(f.id));
    const [bitacora] = await e.filas("SELECT id FROM bitacora_auditoria WHERE entidad = 'venta' AND entidad_id = ?", [venta]);
    const filas = [
      await encolar('venta', venta),
      ...(await Promise.all((await movs('movimiento_inventario')).map((id) => encolar('movimiento_inventario', id)))),
      ...(await Promise.all((await movs('movimiento_efectivo')).map((id) => encolar('movimiento_efectivo', id)))),
      await encolar('bitacora_auditoria', String(bitacora?.id)),
    ];
    expect(filas.length).toBeGreaterThan(3);
    expect(await subir()).toEqual({ tipo: 'enviado', enviados: 2, rechazados: 0, hayMas: false });
    expect(lotesMandados().at(-1)?.map((c) => c.entidad)).toEqual(['venta', 'bitacora_auditoria']);
    for (const fila of filas) expect(await estadoFila(fila)).toBe('enviada');
  });

  it('descarta en el equipo lo que no puede armar, con su motivo, y nunca lo manda', async () => {
    // Dos devoluciones de la misma venta en el mismo instante: el movimiento no sabe de cuál es.
    const [dev] = await e.filas('SELECT venta_id, creado_en FROM devolucion WHERE id = ?', [e.ids.devolucionEfectivo]);
    await e.ejecutar(
      'INSERT INTO devolucion (id, negocio_id, creado_en, version, venta_id, usuario_id, forma, monto_centavos, motivo) ' +
        'SELECT ?, negocio_id, creado_en, version, venta_id, usuario_id, forma, monto_centavos, motivo FROM devolucion WHERE id = ?',
      [nuevoId(), e.ids.devolucionEfectivo],
    );
    const [movDevolucion] = await e.filas(
      "SELECT id FROM movimiento_efectivo WHERE venta_id = ? AND creado_en = ? AND tipo = 'devolucion'",
      [String(dev?.venta_id), String(dev?.creado_en)],
    );
    // Un movimiento de apertura de caja no tiene venta: viaja solo.
    const [apertura] = await e.filas("SELECT id FROM movimiento_efectivo WHERE tipo = 'apertura' AND venta_id IS NULL LIMIT 1");
    // Una bitácora cuyo valor guardado no es JSON no pasa el contrato.
    const bitacoraMala = nuevoId();
    await e.ejecutar(
      'INSERT INTO bitacora_auditoria (id, negocio_id, creado_en, version, usuario_id, dispositivo_id, accion, entidad, entidad_id, ' +
        "valor_anterior, valor_nuevo, motivo) VALUES (?, ?, ?, 1, ?, NULL, 'editar_producto', 'articulo', NULL, NULL, 'no es json', NULL)",
      [bitacoraMala, NEGOCIO, reloj(), DUENO],
    );
    const filas = {
      desconocida: await encolar('caja_fuerte', nuevoId()),
      noExiste: await encolar('categoria', nuevoId()),
      movimientoHuerfano: await encolar('movimiento_inventario', nuevoId()),
      sinDevolucion: await encolar('movimiento_efectivo', String(movDevolucion?.id)),
      invalida: await encolar('bitacora_auditoria', bitacoraMala),
      apertura: await encolar('movimiento_efectivo', String(apertura?.id)),
    };
    expect(await subir()).toEqual({ tipo: 'enviado', enviados: 1, rechazados: 4, hayMas: false });
    expect(lotesMandados().at(-1)?.map((c) => [c.entidad, c.datos.id])).toEqual([['movimiento_efectivo', String(apertura?.id)]]);
    expect(await estadoFila(filas.desconocida)).toBe('rechazada: entidad_desconocida');
    expect(await estadoFila(filas.noExiste)).toBe('rechazada: no_existe');
    expect(await estadoFila(filas.movimientoHuerfano)).toBe('rechazada: no_existe');
    expect(await estadoFila(filas.sinDevolucion)).toBe('rechazada: sin_devolucion');
    expect(await estadoFila(filas.invalida)).toMatch(/^rechazada: datos_invalidos: valorNuevo: .+/);
    expect(await estadoFila(filas.apertura)).toBe('enviada');

    // Solo descartes: nada sube y se marcan igual.
    const otra = await encolar('categoria', nuevoId());
    expect(await subir()).toEqual({ tipo: 'enviado', enviados: 0, rechazados: 1, hayMas: false });
    expect(await estadoFila(otra)).toBe('rechazada: no_existe');
    expect(await subir()).toEqual({ tipo: 'sin_pendientes' });

    const resumen = await leerResumenCola(e.adaptador, NEGOCIO);
    expect(resumen.rechazados).toBeGreaterThanOrEqual(5);
    expect(resumen.rechazos).toContainEqual(expect.objectContaining({ entidad: 'categoria', motivo: 'no_existe', cantidad: 2 }));
    // Lo más nuevo primero.
    expect(resumen.rechazos[0]).toMatchObject({ entidad: 'categoria', motivo: 'no_existe' });
  });

  it('cada respuesta por documento: guardado, ya_estaba y obsoleto quedan enviados; rechazado queda rechazado', async () => {
    const ids = [e.ids.categoria, e.ids.unidad, e.ids.cliente, e.ids.proveedor, e.ids.listaPrecios];
    const entidades = ['categoria', 'unidad', 'cliente', 'proveedor', 'lista_precios'];
    const filas = await Promise.all(ids.map((id, i) => encolar(entidades[i] ?? '', id)));
    nube().programar('enviarLoteSync', {
      tipo: 'respuesta',
      estado: 200,
      cuerpo: {
        resultados: [
          { indice: 0, estado: 'guardado' },
          { indice: 1, estado: 'ya_estaba' },
          { indice: 2, estado: 'obsoleto' },
          { indice: 3, estado: 'rechazado', motivo: 'version_invalida' },
          // El quinto no viene: queda pendiente. Un índice de más se ignora.
          { indice: 9, estado: 'guardado' },
        ],
        cursor: 7,
      },
    });
    expect(await subir()).toEqual({ tipo: 'enviado', enviados: 3, rechazados: 1, hayMas: false });
    expect(await Promise.all(filas.map(estadoFila))).toEqual(['enviada', 'enviada', 'enviada', 'rechazada: version_invalida', 'pendiente']);

    nube().programar('enviarLoteSync', {
      tipo: 'respuesta',
      estado: 200,
      cuerpo: { resultados: [{ indice: 0, estado: 'rechazado' }], cursor: 7 },
    });
    expect(await subir()).toEqual({ tipo: 'enviado', enviados: 0, rechazados: 1, hayMas: false });
    expect(await estadoFila(filas[4] ?? '')).toBe('rechazada: rechazado');
  });

  it('la nube falsa contesta obsoleto a una versión vieja y ya_estaba a la misma', async () => {
    const fila1 = await encolar('categoria', e.ids.categoria);
    await subir();
    expect(await estadoFila(fila1)).toBe('enviada');
    const [cat] = await e.filas('SELECT version FROM categoria WHERE id = ?', [e.ids.categoria]);
    const guardada = nube()
      .documentos(NEGOCIO)
      .find((d) => d.id === e.ids.categoria);
    nube().sembrar(NEGOCIO, 'categoria', { ...guardada?.datos, version: Number(cat?.version) + 5 });
    const fila2 = await encolar('categoria', e.ids.categoria);
    expect(await subir()).toMatchObject({ tipo: 'enviado', enviados: 1 });
    expect(await estadoFila(fila2)).toBe('enviada');
  });

  it('250 registros pendientes: la primera subida manda 200 con hayMas y la segunda 50', async () => {
    const sentencias = [];
    for (let i = 0; i < 250; i++) {
      const id = nuevoId();
      const en = reloj();
      sentencias.push(
        { sql: 'INSERT INTO categoria (id, negocio_id, creado_en, version, nombre) VALUES (?, ?, ?, 1, ?)', parametros: [id, NEGOCIO, en, `Lote ${i}`] },
        {
          sql: "INSERT INTO cola_cambios (id, negocio_id, creado_en, entidad, entidad_id, operacion) VALUES (?, ?, ?, 'categoria', ?, 'crear')",
          parametros: [nuevoId(), NEGOCIO, en, id],
        },
      );
    }
    await e.host.invocar('ejecutar_lote', { sentencias });
    // Otra fila del primero, encolada después de todas: entra con él en la primera subida.
    const primera = String((sentencias[0]?.parametros ?? [])[0]);
    const tardia = await encolar('categoria', primera);
    expect(await subir()).toEqual({ tipo: 'enviado', enviados: 200, rechazados: 0, hayMas: true });
    expect(await estadoFila(tardia)).toBe('enviada');
    expect(await subir()).toEqual({ tipo: 'enviado', enviados: 50, rechazados: 0, hayMas: false });
    expect(lotesMandados().map((l) => l.length)).toEqual([200, 50]);
    // En el orden en que se encolaron.
    expect(lotesMandados()[1]?.at(-1)?.datos).toMatchObject({ nombre: 'Lote 249' });
  });

  it('600 filas de un mismo documento se marcan todas, en más de una sentencia', async () => {
    const filas = [];
    for (let i = 0; i < 600; i++) filas.push(nuevoId());
    const en = reloj();
    await e.host.invocar('ejecutar_lote', {
      sentencias: filas.map((id) => ({
        sql: "INSERT INTO cola_cambios (id, negocio_id, creado_en, entidad, entidad_id, operacion) VALUES (?, ?, ?, 'unidad', ?, 'actualizar')",
        parametros: [id, NEGOCIO, en, e.ids.unidad],
      })),
    });
    expect(await subir()).toEqual({ tipo: 'enviado', enviados: 1, rechazados: 0, hayMas: false });
    expect(await pendientes()).toBe(0);
  });

  it('el tope de bytes: el primero siempre va, y en el primero que no cabe se para', async () => {
    const ids = [e.ids.frijol, e.ids.refresco, e.ids.jabon];
    const filas = await Promise.all(ids.map((id) => encolar('articulo', id)));
    // Lo que mide cada documento, medido con lo que manda una subida sin tope.
    const tomado = await cola.tomarLote(200);
    const tamanos = tomado.documentos.map((d) => new TextEncoder().encode(JSON.stringify({ entidad: d.entidad, datos: d.datos })).length);
    expect(tamanos).toHaveLength(3);
    const [a = 0, b = 0] = tamanos;

    // Caben justo los dos primeros.
    expect(await subir(a + b)).toEqual({ tipo: 'enviado', enviados: 2, rechazados: 0, hayMas: true });
    expect(await Promise.all(filas.map(estadoFila))).toEqual(['enviada', 'enviada', 'pendiente']);
    // Uno solo ya pasa del tope y va igual, solo.
    expect(await subir(10)).toEqual({ tipo: 'enviado', enviados: 1, rechazados: 0, hayMas: false });
    expect(lotesMandados().map((l) => l.length)).toEqual([2, 1]);
  });

  it.each([
    ['sin red', { tipo: 'cortar' } as const, { tipo: 'sin_conexion' }],
    ['ocupado con retry-after', ocupado(503, '120'), { tipo: 'servidor_ocupado', esperarMs: 120000 }],
    ['ocupado sin retry-after', ocupado(429), { tipo: 'servidor_ocupado', esperarMs: 60000 }],
    ['respuesta rara', { tipo: 'respuesta', estado: 502, crudo: '<html>' } as const, { tipo: 'error', detalle: 'inesperado_502' }],
    [
      'otro rechazo',
      { tipo: 'respuesta', estado: 413, cuerpo: { error: 'lote_grande', mensaje: 'Muy grande' } } as const,
      { tipo: 'error', detalle: '413_lote_grande' },
    ],
  ])('%s: la fila del documento sigue pendiente y el descarte se marca igual', async (_, falla, esperado) => {
    const buena = await encolar('categoria', e.ids.categoria);
    const mala = await encolar('categoria', nuevoId());
    nube().programar('enviarLoteSync', falla);
    expect(await subir()).toEqual(esperado);
    expect(await estadoFila(buena)).toBe('pendiente');
    expect(await estadoFila(mala)).toBe('rechazada: no_existe');
    // Se repone y la siguiente subida la manda.
    expect(await subir()).toMatchObject({ tipo: 'enviado', enviados: 1 });
    expect(await estadoFila(buena)).toBe('enviada');
  });

  it('un 401 sin_sesion se repite una vez con token nuevo; si sigue, contesta sin_sesion', async () => {
    const fila = await encolar('categoria', e.ids.categoria);
    nube().caducarAccesos();
    expect(await subir()).toMatchObject({ tipo: 'enviado', enviados: 1 });
    expect(await estadoFila(fila)).toBe('enviada');

    const otra = await encolar('categoria', e.ids.categoria);
    const sinSesion = { tipo: 'respuesta', estado: 401, cuerpo: { error: 'sin_sesion', mensaje: 'Tu sesión terminó.' } } as const;
    nube().programar('enviarLoteSync', sinSesion, 2);
    expect(await subir()).toEqual({ tipo: 'sin_sesion' });
    expect(await estadoFila(otra)).toBe('pendiente');
  });

  it('solo toma las filas del negocio propio', async () => {
    const ajena = nuevoId();
    await e.ejecutar(
      "INSERT INTO cola_cambios (id, negocio_id, creado_en, entidad, entidad_id, operacion) VALUES (?, ?, ?, 'categoria', ?, 'crear')",
      [ajena, nuevoId(), reloj(), e.ids.categoria],
    );
    expect(await subir()).toEqual({ tipo: 'sin_pendientes' });
    expect(await estadoFila(ajena)).toBe('pendiente');
    await e.ejecutar('UPDATE cola_cambios SET rechazado_en = ? WHERE id = ?', [reloj(), ajena]);
  });

  it('el resumen cuenta documentos distintos, y la bitácora solo cuando no hay otros', async () => {
    const [b1, b2] = await e.filas('SELECT id FROM bitacora_auditoria WHERE negocio_id = ? LIMIT 2', [NEGOCIO]);
    await encolar('bitacora_auditoria', String(b1?.id));
    await encolar('bitacora_auditoria', String(b2?.id));
    expect((await leerResumenCola(e.adaptador, NEGOCIO)).pendientes).toBe(2);
    await encolar('categoria', e.ids.categoria);
    await encolar('categoria', e.ids.categoria);
    await encolar('unidad', e.ids.unidad);
    expect((await leerResumenCola(e.adaptador, NEGOCIO)).pendientes).toBe(2);
  });
});
