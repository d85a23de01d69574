// Lo que la restauración escribe sobre filas que ya hay en el equipo: nombres
// repetidos, códigos ocupados, versiones y la espera que guarda la más alta.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { crearGeneradorId } from '../../src/nucleo';
import type { DocumentoSync } from '../../src/modulos/nube';
import { borrarPonerseAlDia, leerPonerseAlDia, sentenciaPonerseAlDia } from '../../src/modulos/equipo';
import { almacenRestauracion, leerNecesidadRestauracion, sentenciasDocumento, type AdaptadorRestauracion } from '../../src/modulos/restauracion';
import { abrirHost, type HostPrueba } from '../ayudantes/host';

const NEGOCIO = '01900000-0000-7000-8000-00000000000a';
const CREADO = '2025-03-01T12:00:00.000Z';
const nuevoId = crearGeneradorId();
const trio = { anuladoEn: null, anuladoPor: null, motivoAnulacion: null };

describe('las guardas al acomodar lo restaurado', () => {
  let host: HostPrueba;
  let base: AdaptadorRestauracion;

  beforeAll(async () => {
    host = await abrirHost();
    await host.invocar('abrir_base', { archivo: 'quelma.db' });
    base = {
      consultar: (sql, parametros = []) => host.invocar('consultar', { sql, parametros }),
      ejecutarLote: async (sentencias) => {
        await host.invocar('ejecutar_lote', { sentencias });
      },
    };
  }, 60_000);
  afterAll(async () => {
    await host?.cerrar();
  });
  beforeEach(async () => {
    await base.ejecutarLote(
      ['restauracion_documento', 'articulo', 'categoria', 'proveedor', 'negocio'].map((t) => ({ sql: `DELETE FROM ${t}`, parametros: [] })),
    );
    await base.ejecutarLote([{ sql: "INSERT INTO negocio (id, nombre, creado_en) VALUES (?, 'Abarrotes', ?)", parametros: [NEGOCIO, CREADO] }]);
  });

  const escribir = (entidad: string, datos: Record<string, unknown>) => base.ejecutarLote(sentenciasDocumento(entidad, datos, NEGOCIO));
  const nombreDe = async (tabla: string, id: string) =>
    (await base.consultar(`SELECT nombre${tabla === 'articulo' ? ', codigo' : ''} FROM ${tabla} WHERE id = ?`, [id]))[0];
  const categoria = (nombre: string, extra: Record<string, unknown> = {}) => ({
    id: nuevoId(), negocioId: NEGOCIO, nombre, creadoEn: CREADO, version: 1, ...trio, ...extra,
  });

  it.each([
    { caso: 'categoría repetida', tabla: 'categoria', local: 'Abarrotes', entra: 'Abarrotes', anulada: false, queda: (id: string) => `Abarrotes (repetido ${id.slice(-4)})` },
    { caso: 'categoría larga recortada a 80', tabla: 'categoria', local: 'x'.repeat(80), entra: 'x'.repeat(80), anulada: false, queda: (id: string) => `${'x'.repeat(64)} (repetido ${id.slice(-4)})` },
    { caso: 'categoría anulada conserva su nombre', tabla: 'categoria', local: 'Abarrotes', entra: 'Abarrotes', anulada: true, queda: () => 'Abarrotes' },
    { caso: 'proveedor sin distinguir mayúsculas', tabla: 'proveedor', local: 'DISTRIBUIDORA', entra: 'Distribuidora', anulada: false, queda: (id: string) => `Distribuidora (repetido ${id.slice(-4)})` },
    { caso: 'categoría con mayúsculas distintas no choca', tabla: 'categoria', local: 'ABARROTES', entra: 'Abarrotes', anulada: false, queda: () => 'Abarrotes' },
  ])('$caso', async ({ tabla, local, entra, anulada, queda }) => {
    await escribir(tabla, categoria(local, tabla === 'proveedor' ? { telefono: null, notas: null } : {}));
    const extra = {
      ...(tabla === 'proveedor' ? { telefono: null, notas: null } : {}),
      ...(anulada ? { anuladoEn: CREADO, anuladoPor: nuevoId(), motivoAnulacion: 'Duplicada' } : {}),
    };
    const nueva = categoria(entra, extra);
    await escribir(tabla, nueva);
    const nombre = String((await nombreDe(tabla, nueva.id))?.nombre);
    expect(nombre).toBe(queda(nueva.id));
    expect([...nombre].length).toBeLessThanOrEqual(80);
  });

  const articulo = (codigo: string | null, extra: Record<string, unknown> = {}) => ({
    id: nuevoId(), negocioId: NEGOCIO, nombre: 'Frijol', codigo, categoriaId: null, unidadId: null, precioCentavos: 3500,
    costoCentavos: 2800, minimoMilesimas: 0, llevaIva: false, tieneCaducidad: false, diasAvisoCaducidad: null,
    creadoEn: CREADO, version: 1, ...trio, ...extra,
  });

  it('un código ocupado por otro artículo vivo se deja vacío; el del mismo id se conserva', async () => {
    const local = articulo('7501');
    await escribir('articulo', local);
    const otro = articulo('7501');
    await escribir('articulo', otro);
    expect((await nombreDe('articulo', otro.id))?.codigo).toBeNull();
    await escribir('articulo', { ...local, version: 2, precioCentavos: 3600 });
    expect((await nombreDe('articulo', local.id))?.codigo).toBe('7501');
  });

  it('por versión solo reemplaza con una versión más alta', async () => {
    const a = articulo(null, { version: 3, precioCentavos: 4000 });
    await escribir('articulo', a);
    await escribir('articulo', { ...a, version: 2, precioCentavos: 1 });
    await escribir('articulo', { ...a, version: 3, precioCentavos: 2 });
    expect(await base.consultar('SELECT precio_centavos, version FROM articulo WHERE id = ?', [a.id])).toEqual([{ precio_centavos: 4000, version: 3 }]);
    await escribir('articulo', { ...a, version: 4, precioCentavos: 4100 });
    expect(await base.consultar('SELECT precio_centavos, version FROM articulo WHERE id = ?', [a.id])).toEqual([{ precio_centavos: 4100, version: 4 }]);
  });

  it('la espera se queda con la versión sumada más alta de un documento visto dos veces', async () => {
    const almacen = almacenRestauracion(base);
    const a = articulo(null, { version: 1, preciosCantidad: [{ id: nuevoId(), desdeMilesimas: 12000, precioCentavos: 3000, creadoEn: CREADO, version: 2, ...trio }] });
    const pagina = (datos: Record<string, unknown>, cursor: number) =>
      almacen.guardarPagina({ negocioId: NEGOCIO, documentos: [{ entidad: 'articulo', datos } as DocumentoSync], cursor, completa: false, ahora: CREADO });
    await pagina(a, 5);
    await pagina({ ...a, version: 1, preciosCantidad: [] }, 9);
    const [fila] = await base.consultar('SELECT version, orden, datos FROM restauracion_documento WHERE entidad_id = ?', [a.id]);
    expect(fila).toMatchObject({ version: 3, orden: 5 });
    expect(JSON.parse(String(fila?.datos)).preciosCantidad).toHaveLength(1);
    expect(await almacen.leerEstado()).toEqual({ negocioId: NEGOCIO, cursor: 9, descargada: false });
    await base.ejecutarLote([{ sql: "DELETE FROM ajuste_dispositivo WHERE clave LIKE 'restauracion_%'", parametros: [] }]);
  });

  it('sin roles ni unidades restaurados no marca los base como creados', async () => {
    const almacen = almacenRestauracion(base);
    const c = categoria('Limpieza');
    await almacen.guardarPagina({ negocioId: NEGOCIO, documentos: [{ entidad: 'categoria', datos: c } as DocumentoSync], cursor: 1, completa: true, ahora: CREADO });
    const avances: [number, number][] = [];
    await almacen.acomodar({ negocio: { id: NEGOCIO, nombre: 'Abarrotes' }, usuario: { id: nuevoId(), nombre: 'Rosa', rol: 'dueno' }, ahora: CREADO, alAvanzar: (h, t) => avances.push([h, t]) });
    expect(avances.at(-1)).toEqual([1, 1]);
    const claves = (await base.consultar('SELECT clave FROM ajuste_dispositivo ORDER BY clave')).map((f) => f.clave);
    expect(claves).toContain('restauracion_traido_hasta');
    expect(claves).not.toContain('roles_base_creados');
    expect(claves).not.toContain('unidades_base_creadas');
    expect((await nombreDe('categoria', c.id))?.nombre).toBe('Limpieza');
  });

  // Si el documento del usuario de la sesión no llegó, se escribe con su rol de la cuenta: un cajero no sale dueño.
  it.each(['cajero', 'supervisor', 'dueno'] as const)('el usuario de la sesión que falta se escribe como %s', async (rol) => {
    const almacen = almacenRestauracion(base);
    const id = nuevoId();
    await base.ejecutarLote([{ sql: 'DELETE FROM usuario', parametros: [] }]);
    await almacen.guardarPagina({ negocioId: NEGOCIO, documentos: [{ entidad: 'categoria', datos: categoria('Dulces') } as DocumentoSync], cursor: 1, completa: true, ahora: CREADO });
    await almacen.acomodar({ negocio: { id: NEGOCIO, nombre: 'Abarrotes' }, usuario: { id, nombre: 'Luis', rol }, ahora: CREADO, alAvanzar: () => undefined });
    expect(await base.consultar('SELECT nombre, rol FROM usuario WHERE id = ?', [id])).toEqual([{ nombre: 'Luis', rol }]);
  });

  it('decide cuándo restaurar: sin negocio local, o con la marca de ponerse al día del negocio de la sesión', async () => {
    const ajuste = (clave: string, valor: string) => ({
      sql: 'INSERT OR REPLACE INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES (?, ?, ?)',
      parametros: [clave, valor, CREADO],
    });
    await base.ejecutarLote([{ sql: 'DELETE FROM ajuste_dispositivo', parametros: [] }]);
    // La fila del negocio sola no basta: falta la clave que lo une al equipo.
    expect(await leerNecesidadRestauracion(base, NEGOCIO)).toBe('primera');
    await base.ejecutarLote([ajuste('negocio_id', 'otro-negocio')]);
    expect(await leerNecesidadRestauracion(base, NEGOCIO)).toBe('primera');
    await base.ejecutarLote([ajuste('negocio_id', NEGOCIO)]);
    expect(await leerNecesidadRestauracion(base, NEGOCIO)).toBeNull();

    await base.ejecutarLote([sentenciaPonerseAlDia('otro-negocio', CREADO)]);
    expect(await leerNecesidadRestauracion(base, NEGOCIO)).toBeNull();
    await base.ejecutarLote([sentenciaPonerseAlDia(NEGOCIO, CREADO)]);
    expect(await leerPonerseAlDia(base)).toBe(NEGOCIO);
    expect(await leerNecesidadRestauracion(base, NEGOCIO)).toBe('ponerse_al_dia');
    await borrarPonerseAlDia(base);
    expect(await leerPonerseAlDia(base)).toBeNull();
    await base.ejecutarLote([{ sql: 'DELETE FROM ajuste_dispositivo', parametros: [] }]);
  });
});
