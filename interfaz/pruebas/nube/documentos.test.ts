// Los documentos armados con filas escritas por el host real (mismas
// migraciones, mismo SQLite): cada clase pasa el contrato, no admite llaves de
// más, y los 23 suben a la nube falsa y bajan iguales.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import {
  entidadesSync,
  leerDocumentoSync,
  validarDocumentoSync,
  type DocumentoArmado,
  type EntidadSync,
} from '../../src/modulos/nube';
import { crearClienteApi } from '../../src/modulos/nube/cliente';
import { abrirEscenarioNube, DISPOSITIVO, NEGOCIO, SQL_IDS_POR_ENTIDAD, type EscenarioNube } from '../ayudantes/escenarios/nube';
import { usarNubeFalsa } from '../ayudantes/usarNubeFalsa';

type Datos = Record<string, unknown>;

const nube = usarNubeFalsa();

describe('documentos armados con las filas del host', () => {
  let e: EscenarioNube;
  const armados = new Map<EntidadSync, DocumentoArmado[]>();

  beforeAll(async () => {
    e = await abrirEscenarioNube();
    for (const entidad of entidadesSync) {
      const filas = await e.filas(SQL_IDS_POR_ENTIDAD[entidad] ?? '', [NEGOCIO]);
      const documentos = await Promise.all(filas.map((f) => leerDocumentoSync(e.adaptador, NEGOCIO, entidad, String(f.id))));
      armados.set(
        entidad,
        documentos.filter((d): d is DocumentoArmado => d !== null),
      );
    }
  });
  beforeEach(() => {
    e.activar();
  });
  afterAll(async () => {
    await e?.cerrar();
  });

  const armar = async (entidad: EntidadSync, id: string) => {
    const documento = await leerDocumentoSync(e.adaptador, NEGOCIO, entidad, id);
    if (documento === null) throw new Error(`No se armó ${entidad} ${id}`);
    return documento.datos;
  };
  const problemas = (documento: DocumentoArmado) => {
    const r = validarDocumentoSync(documento);
    return r.ok ? [] : r.problemas.map((p) => `${p.ruta.join('.')}: ${p.mensaje}`);
  };

  it.each([...entidadesSync])('cada %s pasa el contrato', (entidad) => {
    const documentos = armados.get(entidad) ?? [];
    expect(documentos.length).toBeGreaterThan(0);
    for (const documento of documentos) expect(problemas(documento), JSON.stringify(documento)).toEqual([]);
  });

  it.each([...entidadesSync])('%s no admite una llave de más, ni arriba ni en sus filas', (entidad) => {
    for (const documento of armados.get(entidad) ?? []) {
      const arriba = { ...documento, datos: { ...documento.datos, sincronizado: true } };
      expect(problemas(arriba)).toContain('datos: Unrecognized key: "sincronizado"');
      const [campo, filas] = Object.entries(documento.datos).find(([, v]) => Array.isArray(v) && v.length > 0) ?? [];
      if (campo === undefined) continue;
      const [primera, ...resto] = filas as Datos[];
      const abajo = { ...documento, datos: { ...documento.datos, [campo]: [{ ...primera, negocioId: NEGOCIO }, ...resto] } };
      expect(problemas(abajo)).toContain(`datos.${campo}.0: Unrecognized key: "negocioId"`);
    }
  });

  it('arma la venta con sus renglones, cobros y movimientos tal como se guardaron', async () => {
    const { venta, detalles, cobros, movimientos, movimientoEfectivo, movimientoFiado } = e.registrosVenta;
    const [frijol, refresco] = detalles;
    const hija = (r: { id: string; creadoEn: string }) => ({ id: r.id, creadoEn: r.creadoEn, version: 1 });
    expect(await armar('venta', venta.id)).toEqual({
      id: venta.id,
      negocioId: NEGOCIO,
      creadoEn: venta.creadoEn,
      version: 1,
      dispositivoId: DISPOSITIVO,
      usuarioId: e.cajera,
      folio: 1,
      totalCentavos: 23800,
      cambioCentavos: 2700,
      descuentoCentavos: 0,
      redondeoEfectivoCentavos: 0,
      clienteId: e.ids.cliente,
      sesionCajaId: e.ids.sesionCerrada,
      anuladoEn: null,
      anuladoPor: null,
      motivoAnulacion: null,
      detalles: [
        {
          ...hija(frijol!),
          articuloId: e.ids.frijol,
          nombreArticulo: 'Frijol',
          cantidadMilesimas: 1500,
          precioUnitarioCentavos: 3200,
          importeCentavos: 4800,
          descuentoCentavos: 0,
          ivaCentavos: 0,
          ivaPuntosBase: 0,
          costoUnitarioCentavos: 2500,
        },
        {
          ...hija(refresco!),
          articuloId: e.ids.refresco,
          nombreArticulo: 'Refresco',
          cantidadMilesimas: 12000,
          precioUnitarioCentavos: 1850,
          importeCentavos: 19000,
          descuentoCentavos: 0,
          ivaCentavos: refresco!.ivaCentavos,
          ivaPuntosBase: 1600,
          presentacion: { id: e.ids.caja12, nombre: 'Caja 12', factorMilesimas: 12000, cantidad: 1, precioCentavos: 20000 },
          promocionId: e.ids.promocionDescuento,
          ahorroCentavos: 1000,
        },
      ],
      cobros: cobros.map((c) => ({ ...hija(c), metodoPago: c.metodoPago, montoCentavos: c.montoCentavos, recibidoCentavos: c.recibidoCentavos })),
      movimientosInventario: movimientos.map((m) => ({
        ...hija(m),
        articuloId: m.articuloId,
        cantidadMilesimas: m.cantidadMilesimas,
        usuarioId: e.cajera,
        motivo: null,
        tipo: 'venta',
      })),
      movimientosEfectivo: [
        { ...hija(movimientoEfectivo!), sesionCajaId: e.ids.sesionCerrada, usuarioId: e.cajera, montoCentavos: 22300, motivo: null, tipo: 'venta' },
      ],
      movimientosFiado: [
        {
          ...hija(movimientoFiado!),
          clienteId: e.ids.cliente,
          usuarioId: e.cajera,
          montoCentavos: 1500,
          sesionCajaId: e.ids.sesionCerrada,
          motivo: null,
          formaPago: null,
          redondeoEfectivoCentavos: 0,
          anulaId: null,
          tipo: 'cargo',
        },
      ],
    });
  });

  it('deja en la venta solo sus movimientos de venta y anulación, no los de sus devoluciones', async () => {
    const vigente = await armar('venta', e.ids.venta);
    expect((vigente.movimientosInventario as Datos[]).map((m) => m.tipo)).toEqual(['venta', 'venta']);
    expect((vigente.movimientosFiado as Datos[]).map((m) => m.tipo)).toEqual(['cargo']);
    const anulada = await armar('venta', e.ids.ventaAnulada);
    expect(anulada).toMatchObject({ version: 2, motivoAnulacion: 'Se cobró dos veces' });
    expect((anulada.movimientosInventario as Datos[]).map((m) => [m.tipo, m.cantidadMilesimas])).toEqual([
      ['venta', -1000],
      ['anulacion', 1000],
    ]);
    expect((anulada.movimientosEfectivo as Datos[]).map((m) => m.montoCentavos)).toEqual([3200, -3200]);
  });

  it('da a cada devolución los movimientos de su instante', async () => {
    const efectivo = await armar('devolucion', e.ids.devolucionEfectivo);
    const fiado = await armar('devolucion', e.ids.devolucionFiado);
    const resumen = (d: Datos) => ({
      inventario: (d.movimientosInventario as Datos[]).map((m) => m.cantidadMilesimas),
      efectivo: (d.movimientosEfectivo as Datos[]).map((m) => m.montoCentavos),
      fiado: (d.movimientosFiado as Datos[]).map((m) => m.montoCentavos),
    });
    expect(resumen(efectivo)).toEqual({ inventario: [500], efectivo: [-1000], fiado: [] });
    expect(resumen(fiado)).toEqual({ inventario: [200], efectivo: [], fiado: [-400] });
    expect(fiado).toMatchObject({ ventaId: e.ids.venta, forma: 'fiado', motivo: 'Venía roto' });
  });

  it('arma el producto con sus listas solo cuando tiene filas, cada una por instante y luego id', async () => {
    const frijol = await armar('articulo', e.ids.frijol);
    expect(Object.keys(frijol)).not.toEqual(expect.arrayContaining(['presentaciones']));
    expect(frijol).not.toHaveProperty('preciosCantidad');
    expect(frijol).not.toHaveProperty('preciosLista');
    expect(frijol).toMatchObject({ llevaIva: false, tieneCaducidad: true, diasAvisoCaducidad: 15, codigo: '7501000000011' });

    const refresco = await armar('articulo', e.ids.refresco);
    const porId = [e.ids.caja12, e.ids.paqueteMayoreo].sort();
    expect((refresco.presentaciones as Datos[]).map((p) => p.id)).toEqual(porId);
    expect((refresco.presentaciones as Datos[]).find((p) => p.id === e.ids.paqueteMayoreo)).toMatchObject({
      seVende: false,
      costoCentavos: 30000,
      precioCentavos: null,
    });
    expect(refresco.preciosCantidad).toEqual([expect.objectContaining({ desdeMilesimas: 6000, precioCentavos: 1700 })]);
    expect(refresco.preciosLista).toEqual([expect.objectContaining({ listaPreciosId: e.ids.listaPrecios, precioCentavos: 1750 })]);
  });

  it('arma compra y cotización con el paquete anidado o null', async () => {
    const compra = await armar('compra', e.ids.compra);
    expect(compra.renglones).toEqual([
      expect.objectContaining({ presentacion: { id: e.ids.caja12, nombre: 'Caja 12', factorMilesimas: 12000, cantidad: 2 } }),
    ]);
    expect((compra.movimientosProveedor as Datos[]).map((m) => [m.tipo, m.montoCentavos])).toEqual([['cargo', 30000]]);
    const cotizacion = await armar('cotizacion', e.ids.cotizacion);
    expect((cotizacion.renglones as Datos[]).map((r) => r.presentacion)).toEqual([
      { id: e.ids.caja12, nombre: 'Caja 12', factorMilesimas: 12000, cantidad: 1, precioCentavos: 20000 },
      null,
    ]);
    const abono = await armar('abono_proveedor', e.ids.abono);
    expect(abono).toMatchObject({ saleDeCaja: true, movimientosEfectivo: [expect.objectContaining({ montoCentavos: -10000, tipo: 'salida' })] });
  });

  it('deja fuera lo que se dejó en caja mientras la sesión no tiene corte', async () => {
    expect(await armar('sesion_caja', e.ids.sesionCerrada)).toMatchObject({ efectivoContadoCentavos: 60000, dejadoCentavos: 50000 });
    expect(await armar('sesion_caja', e.ids.sesionAbierta)).not.toHaveProperty('dejadoCentavos');
  });

  it('lee los valores de la bitácora como objetos, y un texto que no es JSON no pasa', async () => {
    const [abrir] = await e.filas("SELECT id FROM bitacora_auditoria WHERE accion = 'abrir_caja' ORDER BY rowid LIMIT 1");
    expect(await armar('bitacora_auditoria', String(abrir?.id))).toMatchObject({ valorNuevo: { fondoInicialCentavos: '50000' } });

    const roto = e.deps.generarId();
    await e.ejecutar(
      "INSERT INTO bitacora_auditoria (id, negocio_id, creado_en, accion, entidad, valor_nuevo) VALUES (?, ?, ?, 'prueba', 'prueba', 'no es json')",
      [roto, NEGOCIO, '2025-03-03T17:00:00.000Z'],
    );
    const documento = await leerDocumentoSync(e.adaptador, NEGOCIO, 'bitacora_auditoria', roto);
    expect(documento?.datos.valorNuevo).toBe('no es json');
    expect(validarDocumentoSync(documento).ok).toBe(false);
  });

  it('no encuentra lo que no existe ni lo de otro negocio', async () => {
    const ajeno = e.deps.generarId();
    const otroNegocio = e.deps.generarId();
    await e.ejecutar("INSERT INTO categoria (id, negocio_id, creado_en, nombre) VALUES (?, ?, '2025-03-03T17:00:00.000Z', 'Ajena')", [
      ajeno,
      otroNegocio,
    ]);
    expect(await leerDocumentoSync(e.adaptador, NEGOCIO, 'categoria', ajeno)).toBeNull();
    expect(await leerDocumentoSync(e.adaptador, NEGOCIO, 'venta', e.deps.generarId())).toBeNull();
    // El negocio solo se arma con su propio id.
    await e.ejecutar("INSERT INTO negocio (id, nombre, creado_en) VALUES (?, 'Otro', '2025-03-03T17:00:00.000Z')", [otroNegocio]);
    expect(await leerDocumentoSync(e.adaptador, NEGOCIO, 'negocio', otroNegocio)).toBeNull();
    expect(await leerDocumentoSync(e.adaptador, NEGOCIO, 'negocio', NEGOCIO)).toMatchObject({
      datos: { id: NEGOCIO, venderSinExistencias: true, corteModo: 'libre' },
    });
  });

  it('sube todos los documentos a la nube falsa y bajan iguales y completos', async () => {
    const correo = 'rosa@abarrotes.mx';
    nube().crearCuenta({
      correo,
      contrasena: 'frijol-y-maiz',
      negocio: { id: NEGOCIO, nombre: 'Abarrotes La Esquina' },
      usuario: { id: e.deps.generarId(), nombre: 'Rosa', rol: 'dueno' },
    });
    const cliente = crearClienteApi({ urlBase: nube().urlBase });
    const sesion = await cliente.iniciarSesion({
      correo,
      contrasena: 'frijol-y-maiz',
      dispositivo: { id: DISPOSITIVO, nombre: 'Caja 1', plataforma: 'ubuntu', versionApp: '10.1.3' },
    });
    if (!sesion.ok) throw new Error(JSON.stringify(sesion.error));
    const token = sesion.datos.acceso.token;

    const todos = [...armados.values()].flat();
    const enviados: string[] = [];
    for (let i = 0; i < todos.length; i += 200) {
      const r = await cliente.enviarLoteSync(token, { cambios: todos.slice(i, i + 200) });
      if (!r.ok) throw new Error(JSON.stringify(r.error));
      enviados.push(...r.datos.resultados.map((x) => x.estado));
    }
    expect(enviados).toEqual(todos.map(() => 'guardado'));

    const bajados: { entidad: string; datos: Datos }[] = [];
    let cursor = 0;
    for (;;) {
      const pagina = await cliente.descargarCambiosSync(token, cursor);
      if (!pagina.ok) throw new Error(JSON.stringify(pagina.error));
      bajados.push(...pagina.datos.cambios.map((c) => ({ entidad: c.entidad, datos: c.datos })));
      cursor = pagina.datos.cursor;
      if (!pagina.datos.hayMas) break;
    }
    expect(bajados).toHaveLength(todos.length);
    expect(bajados).toEqual(todos.map((d) => ({ entidad: d.entidad, datos: d.datos })));
    expect(new Set(bajados.map((d) => d.entidad)).size).toBe(23);
  });
});
