// Revisar y restaurar una copia de verdad: preparada por el host, inspeccionada y restaurada
// con la bitácora de su propia restauración, el aviso de ponerse al día y la última USB.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { ErrorDominio } from '../../src/nucleo';
import { crearUsuario } from '../../src/modulos/usuarios';
import { borrarPonerseAlDia, leerPonerseAlDia } from '../../src/modulos/equipo';
import { comandosCopias, guardarUltimaCopiaUsb, inspeccionarCopia, leerUltimaCopiaUsb, restaurarCopiaPreparada, revisarCopia, type ComandosCopias, type DependenciasRestauracion } from '../../src/modulos/respaldos';
import { abrirEscenario, DISPOSITIVO, DUENO, NEGOCIO, type Escenario } from '../ayudantes/escenarios/usuarios';

describe('restaurar una copia', () => {
  let e: Escenario;
  let comandos: ComandosCopias;
  let deps: DependenciasRestauracion;
  let usb: string;
  let version: number;

  beforeEach(async () => {
    e = await abrirEscenario();
    usb = mkdtempSync(join(tmpdir(), 'quelma-usb-'));
    comandos = comandosCopias();
    deps = { usuarios: e.deps.usuarios, generarId: e.deps.generarId, reloj: e.reloj };
    version = e.adaptador.apertura.version;
  });
  afterEach(async () => {
    await e.cerrar();
    rmSync(usb, { recursive: true, force: true });
  });

  const venta = (id: string, folio: number, creadoEn: string) =>
    e.ejecutar(
      'INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos, folio) ' +
        'VALUES (?, ?, ?, ?, ?, 1000, 0, ?)',
      [id, NEGOCIO, creadoEn, DISPOSITIVO, DUENO, folio],
    );
  const cuenta = async (sql: string) => (await e.filas(sql))[0]?.['n'];

  it('una copia de este negocio vuelve con su bitácora, el aviso de ponerse al día y la USB de antes', async () => {
    await venta('v1', 1, '2025-03-01T15:00:00.000Z');
    await venta('v2', 2, '2025-03-01T16:30:00.000Z');
    const colaEnCopia = await e.filas('SELECT id FROM cola_cambios ORDER BY id');
    const bitacorasEnCopia = Number(await cuenta('SELECT count(*) AS n FROM bitacora_auditoria'));
    const copia = await comandos.crearCopia();
    // Después de la copia: otra venta y una copia a la USB.
    await venta('v3', 3, '2025-03-01T17:00:00.000Z');
    await guardarUltimaCopiaUsb(e.adaptador, new Date('2025-03-01T17:05:00.000Z'));

    const preparada = await revisarCopia({ comandos, origen: { nombre: copia.nombre }, negocioId: NEGOCIO, versionApp: version });
    expect(preparada).toEqual({
      revision: { tipo: 'lista' },
      datos: { valida: true, version, negocioId: NEGOCIO, ultimaVenta: { folio: 2, creadaEn: '2025-03-01T16:30:00.000Z' }, ventas: 2 },
    });

    const hechaEn = new Date(copia.creadaEn).toISOString();
    await restaurarCopiaPreparada(
      {
        ...e.como(DUENO),
        comandos,
        preparada,
        hechaEn,
        ultimaCopiaUsb: await leerUltimaCopiaUsb(e.adaptador),
      },
      deps,
    );

    expect(await e.filas('SELECT id FROM venta ORDER BY folio')).toEqual([{ id: 'v1' }, { id: 'v2' }]);
    const [bitacora] = await e.filas(
      "SELECT id, usuario_id, entidad, entidad_id, valor_nuevo, creado_en FROM bitacora_auditoria WHERE accion = 'restaurar_copia'",
    );
    expect(bitacora).toMatchObject({
      usuario_id: DUENO,
      entidad: 'negocio',
      entidad_id: NEGOCIO,
      creado_en: e.reloj(),
    });
    expect(JSON.parse(String(bitacora?.['valor_nuevo']))).toEqual({ copiaDel: hechaEn, ultimoFolio: '2' });
    // Solo se encola la bitácora; el negocio no se vuelve a subir.
    const vistos = new Set(colaEnCopia.map((f) => f['id']));
    const cola = await e.filas('SELECT id, entidad, entidad_id FROM cola_cambios ORDER BY id');
    expect(cola.filter((f) => !vistos.has(f['id'])).map(({ entidad, entidad_id }) => ({ entidad, entidad_id }))).toEqual([
      { entidad: 'bitacora_auditoria', entidad_id: bitacora?.['id'] },
    ]);
    expect(cola).toHaveLength(colaEnCopia.length + 1);
    expect(Number(await cuenta('SELECT count(*) AS n FROM bitacora_auditoria'))).toBe(bitacorasEnCopia + 1);
    expect(await leerUltimaCopiaUsb(e.adaptador)).toBe(Date.parse('2025-03-01T17:05:00.000Z'));
    await expect(leerPonerseAlDia(e.adaptador)).resolves.toBe(NEGOCIO);
    await borrarPonerseAlDia(e.adaptador);
    await expect(leerPonerseAlDia(e.adaptador)).resolves.toBeNull();
  });

  it('sin ventas en la copia ni hora conocida, la bitácora lo dice; sin USB previa no se inventa una', async () => {
    const ruta = join(usb, 'Quelma.quelma');
    await comandos.copiarA(ruta);
    const preparada = await revisarCopia({ comandos, origen: { ruta }, negocioId: NEGOCIO, versionApp: version });
    expect(preparada.datos).toMatchObject({ ventas: 0, ultimaVenta: null });
    await restaurarCopiaPreparada({ ...e.como(DUENO), comandos, preparada, ultimaCopiaUsb: null }, deps);
    const [fila] = await e.filas("SELECT valor_nuevo FROM bitacora_auditoria WHERE accion = 'restaurar_copia'");
    expect(JSON.parse(String(fila?.['valor_nuevo']))).toEqual({ copiaDel: 'desconocida', ultimoFolio: 'sin ventas' });
    await expect(leerUltimaCopiaUsb(e.adaptador)).resolves.toBeNull();
  });

  it.each([
    ['dañada', 'danada'],
    ['de una versión más nueva', 'mas_nueva'],
    ['sin negocio', 'sin_negocio'],
    ['de otro negocio', 'otro_negocio'],
  ] as const)('una copia %s se clasifica y no se restaura', async (_caso, tipo) => {
    const ruta = join(usb, 'copia.quelma');
    let negocioId = NEGOCIO;
    let versionApp = version;
    if (tipo === 'danada') writeFileSync(ruta, 'esto no es una base de datos');
    else {
      if (tipo === 'sin_negocio') await e.ejecutar("DELETE FROM ajuste_dispositivo WHERE clave = 'negocio_id'");
      await comandos.copiarA(ruta);
      if (tipo === 'mas_nueva') versionApp = version - 1;
      if (tipo === 'otro_negocio') negocioId = '01900000-0000-7000-8000-0000000000ff';
    }
    await venta('v9', 1, '2025-03-01T15:00:00.000Z');
    const preparada = await revisarCopia({ comandos, origen: { ruta }, negocioId, versionApp });
    expect(preparada.revision).toEqual({ tipo });
    await expect(
      restaurarCopiaPreparada({ ...e.como(DUENO), comandos, preparada, ultimaCopiaUsb: null }, deps),
    ).rejects.toThrow(`La copia no se puede restaurar: ${tipo}`);
    expect(await e.filas('SELECT id FROM venta')).toEqual([{ id: 'v9' }]);
  });

  it('una copia que no se deja leer cuenta como dañada', async () => {
    // Sin copia preparada, el host rechaza la consulta.
    await expect(inspeccionarCopia(comandos, { valida: true, version })).resolves.toEqual({
      valida: false,
      version,
      negocioId: null,
      ultimaVenta: null,
      ventas: 0,
    });
  });

  it('solo el dueño restaura: otro usuario con acceso a respaldos recibe sin_permiso y nada cambia', async () => {
    const cajera = (await crearUsuario({ ...e.como(DUENO), nombre: 'Carla', rolId: e.roles.cajero, pin: '1357' }, e.deps)).id;
    const copia = await comandos.crearCopia();
    await venta('v1', 1, '2025-03-01T15:00:00.000Z');
    const preparada = await revisarCopia({ comandos, origen: { nombre: copia.nombre }, negocioId: NEGOCIO, versionApp: version });
    const intento = restaurarCopiaPreparada({ ...e.como(cajera), comandos, preparada, ultimaCopiaUsb: null }, deps);
    await expect(intento).rejects.toBeInstanceOf(ErrorDominio);
    await expect(intento).rejects.toMatchObject({ codigo: 'sin_permiso' });
    expect(await e.filas('SELECT id FROM venta')).toEqual([{ id: 'v1' }]);
    await expect(leerPonerseAlDia(e.adaptador)).resolves.toBeNull();
  });
});
