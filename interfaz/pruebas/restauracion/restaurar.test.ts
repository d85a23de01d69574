// Restaurar desde la nube por fases sobre dos equipos reales: el negocio completo
// sale de uno y se baja a otro vacío; al final cada clase cuenta lo mismo.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { crearGeneradorId } from '../../src/nucleo';
import { crearClienteApi, type ClienteApi, type ErrorCliente, type ResultadoApi } from '../../src/modulos/nube/cliente';
import type { PaginaCambios } from '../../src/modulos/nube/contratoApi';
import type { Fila } from '../../src/plataforma/baseDatos';
import { entidadesSync, leerDocumentoSync, tablas } from '../../src/modulos/nube';
import { crearGestorSesion, llamarConAcceso, type GestorSesion } from '../../src/modulos/sincronizacion';
import { almacenRestauracion, restaurarDesdeNube, type AdaptadorRestauracion, type ResultadoRestauracion } from '../../src/modulos/restauracion';
import { abrirHost, type HostPrueba } from '../ayudantes/host';
import { usarNubeFalsa } from '../ayudantes/usarNubeFalsa';
import { abrirEscenarioNube, DUENO, NEGOCIO, SQL_IDS_POR_ENTIDAD, type EscenarioNube } from '../ayudantes/escenarios/nube';

const nube = usarNubeFalsa();
const nuevoId = crearGeneradorId();
const CORREO = 'rosa@abarrotes.mx';
const CONTRASENA = 'frijol-y-maiz';
const SHOP = { id: NEGOCIO, nombre: 'Abarrotes La Esquina' };
const OWNER = { id: DUENO, nombre: 'Rosa' };

// Tablas del negocio que la restauración llena, hijas incluidas.
const TABLAS = [
  'rol', 'permiso_rol', 'usuario', 'categoria', 'unidad', 'articulo', 'presentacion', 'precio_cantidad', 'precio_lista', 'cliente',
  'lista_precios', 'promocion', 'promocion_producto', 'sesion_caja', 'movimiento_guardado', 'venta', 'detalle_venta', 'cobro', 'devolucion',
  'devolucion_detalle', 'movimiento_inventario', 'movimiento_efectivo', 'movimiento_fiado', 'categoria_gasto', 'gasto', 'proveedor', 'compra',
  'renglon_compra', 'movimiento_proveedor', 'abono_proveedor', 'cotizacion', 'renglon_cotizacion', 'bitacora_auditoria',
];

interface Equipo {
  host: HostPrueba;
  adaptador: AdaptadorRestauracion;
  cerrar(): Promise<void>;
}

async function equipoVacio(): Promise<Equipo> {
  const host = await abrirHost();
  await host.invocar('abrir_base', { archivo: 'quelma.db' });
  return {
    host,
    adaptador: {
      consultar: (sql, parametros = []) => host.invocar('consultar', { sql, parametros }),
      ejecutarLote: async (sentencias) => {
        await host.invocar('ejecutar_lote', { sentencias });
      },
    },
    cerrar: () => host.cerrar(),
  };
}

/** Cada fila de cada tabla con las columnas que viajan, para comparar dos equipos. */
async function contenido(adaptador: AdaptadorRestauracion): Promise<Record<string, Fila[]>> {
  const salida: Record<string, Fila[]> = {};
  for (const tabla of ['negocio', ...TABLAS]) {
    const columnas = [...(tablas[tabla]?.columnas ?? []), 'creado_en', 'version'].join(', ');
    const donde = tabla === 'negocio' ? 'id = ?' : 'negocio_id = ?';
    salida[tabla] = await adaptador.consultar(`SELECT ${columnas} FROM ${tabla} WHERE ${donde} ORDER BY id`, [NEGOCIO]);
  }
  return salida;
}

async function ajustes(adaptador: AdaptadorRestauracion): Promise<Record<string, string>> {
  const filas = await adaptador.consultar("SELECT clave, valor FROM ajuste_dispositivo WHERE clave LIKE 'restaura%' OR clave IN ('negocio_id', 'negocio_y_dueno_encolados', 'roles_base_creados', 'unidades_base_creadas')");
  return Object.fromEntries(filas.map((f) => [String(f.clave), String(f.valor)]));
}

describe('la restauración desde la nube', () => {
  let origen: EscenarioNube;
  let esperado: Record<string, Fila[]>;
  let documentosSubidos = 0;
  let cliente: ClienteApi;
  let gestor: GestorSesion;
  let destino: Equipo;
  let instante = Date.parse('2025-03-05T10:00:00.000Z');
  const reloj = () => new Date((instante += 1000));

  beforeAll(async () => {
    origen = await abrirEscenarioNube();
    esperado = await contenido(origen.adaptador);
    // El escenario llena cada tabla: si alguna quedara vacía, la comparación no probaría nada de ella.
    expect(Object.entries(esperado).filter(([, filas]) => filas.length === 0).map(([t]) => t)).toEqual([]);
  }, 60_000);
  afterAll(async () => {
    gestor?.detener();
    await origen?.cerrar();
  });

  beforeEach(async () => {
    origen.activar();
    nube().reiniciar();
    nube().crearCuenta({ correo: CORREO, contrasena: CONTRASENA, negocio: SHOP, usuario: { ...OWNER, rol: 'dueno' } });
    // El negocio entero ya está en la nube, documento por documento.
    documentosSubidos = 0;
    for (const entidad of entidadesSync) {
      for (const { id } of await origen.filas(SQL_IDS_POR_ENTIDAD[entidad] ?? '', [NEGOCIO])) {
        const documento = await leerDocumentoSync(origen.adaptador, NEGOCIO, entidad, String(id));
        if (!documento) continue;
        nube().sembrar(NEGOCIO, entidad, documento.datos as Record<string, unknown>);
        documentosSubidos += 1;
      }
    }
    cliente = crearClienteApi({ urlBase: nube().urlBase });
    gestor?.detener();
    const guardados = new Map<string, string>();
    gestor = crearGestorSesion({
      cliente,
      almacen: {
        guardar: async (n, v) => void guardados.set(n, v),
        leer: async (n) => guardados.get(n) ?? null,
        borrar: async (n) => void guardados.delete(n),
      },
      obtenerDispositivo: async () => ({ id: nuevoId(), nombre: 'Caja 2', plataforma: 'ubuntu', versionApp: '1.0.0' }),
      borrarDatosEquipo: async () => undefined,
    });
    expect(await gestor.iniciarSesion(CORREO, CONTRASENA)).toEqual({ ok: true });
    await destino?.cerrar();
    destino = await equipoVacio();
  }, 60_000);
  afterAll(async () => {
    await destino?.cerrar();
  });

  const bajar = (cursor: number) => llamarConAcceso(gestor, (token) => cliente.descargarCambiosSync(token, cursor));
  /** Páginas más chicas que las del servicio, cortadas como él las cortaría. */
  const enPaginasDe =
    (tamano: number, base: (cursor: number) => Promise<ResultadoApi<PaginaCambios, ErrorCliente>> = bajar) =>
    async (cursor: number): Promise<ResultadoApi<PaginaCambios, ErrorCliente>> => {
      const r = await base(cursor);
      if (!r.ok || r.datos.cambios.length <= tamano) return r;
      const cambios = r.datos.cambios.slice(0, tamano);
      return { ok: true, datos: { ...r.datos, cambios, cursor: cambios.at(-1)?.cursor ?? cursor, hayMas: true } };
    };

  const restaurar = (descargar: (cursor: number) => Promise<ResultadoApi<PaginaCambios, ErrorCliente>>, avances: number[] = []) =>
    restaurarDesdeNube({
      almacen: almacenRestauracion(destino.adaptador),
      descargar,
      negocio: SHOP,
      usuario: { ...OWNER, rol: 'dueno' },
      reloj,
      alAvanzar: (p) => avances.push(p),
      registrar: () => undefined,
    });

  const descargasPedidas = () =>
    nube()
      .peticiones.filter((p) => p.metodo === 'descargarCambiosSync')
      .map((p) => Number(new URLSearchParams(p.consulta).get('cursor')));

  it('por fases: baja todo, acomoda, y al final cada tabla cuenta lo mismo que en el equipo de origen', async () => {
    const avances: number[] = [];
    expect(await restaurar(enPaginasDe(25), avances)).toEqual({ tipo: 'restaurado', omitidos: 0 });

    expect(await contenido(destino.adaptador)).toEqual(esperado);
    for (const [entidad, sql] of Object.entries(SQL_IDS_POR_ENTIDAD)) {
      const enNube = nube().documentos(NEGOCIO).filter((d) => d.entidad === entidad).length;
      expect((await destino.adaptador.consultar(sql, [NEGOCIO])).length, entidad).toBe(enNube);
    }
    // El avance sube sin bajar, con la bajada hasta 90 y el acomodo hasta 100.
    expect(avances).toEqual([...avances].sort((a, b) => a - b));
    expect(new Set(avances).size).toBe(avances.length);
    expect(avances.at(-1)).toBe(100);
    expect(avances).toContain(90);
    expect(avances.filter((p) => p < 90).length).toBe(Math.ceil(documentosSubidos / 25) - 1);

    // La espera queda vacía y las claves de la bajada se cambian por las del final.
    expect(await destino.adaptador.consultar('SELECT * FROM restauracion_documento')).toEqual([]);
    const claves = await ajustes(destino.adaptador);
    expect(claves).toMatchObject({
      negocio_id: NEGOCIO,
      negocio_y_dueno_encolados: NEGOCIO,
      roles_base_creados: NEGOCIO,
      unidades_base_creadas: NEGOCIO,
      restauracion_traido_hasta: String(Math.max(...nube().documentos(NEGOCIO).map((d) => d.cursor))),
    });
    expect(claves).not.toHaveProperty('restauracion_negocio');
    expect(claves).not.toHaveProperty('restauracion_cursor');
    expect(claves).not.toHaveProperty('restauracion_descargada');
    expect(claves.restaurado_en).toMatch(/^2025-03-05T/);

    // Ponerse al día después: parte de donde quedó y no duplica nada.
    const antes = descargasPedidas().length;
    expect(await restaurar(bajar)).toEqual({ tipo: 'restaurado', omitidos: 0 });
    expect(descargasPedidas().slice(antes)).toEqual([Number(claves.restauracion_traido_hasta)]);
    expect(await contenido(destino.adaptador)).toEqual(esperado);
  });

  it('cortada después de la tercera página, retoma en el cursor de esa página y termina igual', async () => {
    let paginas = 0;
    const cortada = enPaginasDe(10, async (cursor) => {
      if (++paginas > 3) return { ok: false, error: { tipo: 'sin_conexion' } };
      return bajar(cursor);
    });
    expect(await restaurar(cortada)).toEqual({ tipo: 'fallo', motivo: 'sin_conexion' });
    const estado = await almacenRestauracion(destino.adaptador).leerEstado();
    const tercera = nube().documentos(NEGOCIO).map((d) => d.cursor).sort((a, b) => a - b)[29];
    expect(estado).toEqual({ negocioId: NEGOCIO, cursor: tercera, descargada: false });
    expect(await destino.adaptador.consultar('SELECT count(*) AS n FROM restauracion_documento')).toEqual([{ n: 30 }]);
    expect(await destino.adaptador.consultar('SELECT count(*) AS n FROM articulo')).toEqual([{ n: 0 }]);

    const antes = descargasPedidas().length;
    expect(await restaurar(enPaginasDe(10))).toEqual({ tipo: 'restaurado', omitidos: 0 });
    expect(descargasPedidas()[antes]).toBe(tercera);
    expect(await contenido(destino.adaptador)).toEqual(esperado);
  });

  it.each([
    { caso: 'un error del servicio', falla: { tipo: 'respuesta' as const, estado: 500, cuerpo: { error: 'interno', mensaje: 'Falló.' } }, motivo: 'servidor' },
    { caso: 'una conexión cortada', falla: { tipo: 'cortar' as const }, motivo: 'sin_conexion' },
  ])('$caso a media bajada deja lo guardado y la siguiente vez termina', async ({ falla, motivo }) => {
    let paginas = 0;
    const conFalla = enPaginasDe(15, async (cursor) => {
      if (++paginas === 2) nube().programar('descargarCambiosSync', falla, 5);
      return bajar(cursor);
    });
    expect(await restaurar(conFalla)).toEqual({ tipo: 'fallo', motivo });
    expect(await almacenRestauracion(destino.adaptador).leerEstado()).toMatchObject({ negocioId: NEGOCIO, descargada: false });
    expect(await destino.adaptador.consultar('SELECT count(*) AS n FROM restauracion_documento')).toEqual([{ n: 15 }]);

    nube().limpiarFallas();
    expect(await restaurar(bajar)).toEqual({ tipo: 'restaurado', omitidos: 0 });
    expect(await contenido(destino.adaptador)).toEqual(esperado);
  });

  it('un producto cuya categoría nunca llegó se deja fuera y se cuenta; un instante con desfase se guarda en UTC', async () => {
    const huerfano = nuevoId();
    const categoria = nuevoId();
    const sinNada = { anuladoEn: null, anuladoPor: null, motivoAnulacion: null };
    nube().sembrar(NEGOCIO, 'articulo', {
      id: huerfano, negocioId: NEGOCIO, nombre: 'Sin categoría', codigo: null, categoriaId: nuevoId(), unidadId: null, precioCentavos: 1000,
      costoCentavos: null, minimoMilesimas: null, llevaIva: false, creadoEn: '2025-03-01T00:00:00.000Z', version: 1, ...sinNada,
    });
    nube().sembrar(NEGOCIO, 'categoria', { id: categoria, negocioId: NEGOCIO, nombre: 'Llegó con zona', creadoEn: '2024-05-01T10:00:00-06:00', version: 1, ...sinNada });

    expect(await restaurar(enPaginasDe(25))).toEqual({ tipo: 'restaurado', omitidos: 1 });
    expect(await destino.adaptador.consultar('SELECT id FROM articulo WHERE id = ?', [huerfano])).toEqual([]);
    expect(await destino.adaptador.consultar('SELECT creado_en FROM categoria WHERE id = ?', [categoria])).toEqual([{ creado_en: '2024-05-01T16:00:00.000Z' }]);
    // Lo demás del negocio llegó completo.
    const llegado = await contenido(destino.adaptador);
    expect({ ...llegado, categoria: llegado.categoria!.filter((f) => f.id !== categoria) }).toEqual(esperado);
    expect(await destino.adaptador.consultar('SELECT * FROM restauracion_documento')).toEqual([]);
  });

  it('dos restauraciones pedidas a la vez corren una sola', async () => {
    const [a, b] = await Promise.all([restaurar(bajar), restaurar(bajar)]);
    expect(a).toEqual({ tipo: 'restaurado', omitidos: 0 });
    expect(b).toBe(a);
    expect(descargasPedidas()).toEqual([0]);
    expect(await contenido(destino.adaptador)).toEqual(esperado);
  });

  it('una página con un documento de otro negocio o fuera del contrato no guarda nada de ella', async () => {
    const casos: [string, Record<string, unknown>][] = [
      ['categoria', { id: nuevoId(), negocioId: nuevoId(), nombre: 'Ajena', creadoEn: '2025-03-01T00:00:00.000Z', version: 1, anuladoEn: null, anuladoPor: null, motivoAnulacion: null }],
      ['categoria', { id: nuevoId(), negocioId: NEGOCIO, nombre: '', creadoEn: '2025-03-01T00:00:00.000Z', version: 1 }],
    ];
    for (const [entidad, datos] of casos) {
      nube().reiniciar();
      nube().crearCuenta({ correo: CORREO, contrasena: CONTRASENA, negocio: SHOP, usuario: { ...OWNER, rol: 'dueno' } });
      expect(await gestor.iniciarSesion(CORREO, CONTRASENA)).toEqual({ ok: true });
      nube().sembrar(NEGOCIO, 'unidad', { id: nuevoId(), negocioId: NEGOCIO, nombre: 'Pieza', abreviatura: 'pz', permiteFraccion: false, creadoEn: '2025-03-01T00:00:00.000Z', version: 1, anuladoEn: null, anuladoPor: null, motivoAnulacion: null });
      nube().sembrar(NEGOCIO, entidad, datos);
      const r: ResultadoRestauracion = await restaurar(bajar);
      expect(r).toEqual({ tipo: 'fallo', motivo: 'datos_invalidos' });
      expect(await destino.adaptador.consultar('SELECT count(*) AS n FROM restauracion_documento')).toEqual([{ n: 0 }]);
      expect(await ajustes(destino.adaptador)).toEqual({});
    }
  });

  it('una cuenta nueva sin nada que bajar no escribe nada; una espera de otro negocio bloquea', async () => {
    nube().reiniciar();
    nube().crearCuenta({ correo: CORREO, contrasena: CONTRASENA, negocio: SHOP, usuario: { ...OWNER, rol: 'dueno' } });
    expect(await gestor.iniciarSesion(CORREO, CONTRASENA)).toEqual({ ok: true });
    expect(await restaurar(bajar)).toEqual({ tipo: 'sin_datos' });
    expect(await ajustes(destino.adaptador)).toEqual({});
    expect(await destino.adaptador.consultar('SELECT count(*) AS n FROM negocio')).toEqual([{ n: 0 }]);

    await destino.adaptador.ejecutarLote([
      { sql: "INSERT INTO ajuste_dispositivo VALUES ('restauracion_negocio', 'otro', '2025-03-01T00:00:00.000Z')", parametros: [] },
    ]);
    expect(await restaurar(bajar)).toEqual({ tipo: 'otro_negocio' });
    expect(await ajustes(destino.adaptador)).toEqual({ restauracion_negocio: 'otro' });
  });
});
