// Proveedores contra el host real: alta, edición y baja con su bitácora, el
// nombre único sin importar mayúsculas, y la deuda leída como suma.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import {
  crearProveedor,
  darDeBajaProveedor,
  dependenciasCompras,
  editarProveedor,
  leerProveedoresConSaldo,
  type DependenciasCompras,
} from '../../src/modulos/compras';
import { abrirEscenario, DUENO, huella, NEGOCIO, type Escenario } from '../ayudantes/escenarios/usuarios';
import { resultado } from '../ayudantes/escenarios/caja';

describe('proveedores', () => {
  let e: Escenario;
  let d: DependenciasCompras;
  let n = 0;

  const crear = (nombre: string, extra: { telefono?: string | null; notas?: string | null } = {}) =>
    crearProveedor({ ...e.como(DUENO), nombre, ...extra }, d);
  const huellaProveedores = async () => {
    const [f] = await e.filas(
      "SELECT group_concat(id || ':' || version || ':' || nombre || ':' || coalesce(telefono, '-') || ':' || coalesce(notas, '-') || ':' || " +
        "coalesce(anulado_en, '-'), ',') AS proveedores FROM proveedor",
    );
    return { ...(await huella(e)), ...f };
  };
  const movimiento = (proveedorId: string, monto: number) =>
    e.ejecutar(
      "INSERT INTO movimiento_proveedor (id, negocio_id, creado_en, proveedor_id, usuario_id, monto_centavos, tipo, motivo) VALUES (?, ?, ?, ?, ?, ?, 'ajuste', 'x')",
      [`m${++n}`, NEGOCIO, e.reloj(), proveedorId, DUENO, monto],
    );
  const compra = (proveedorId: string, fecha: string, anulada = false) =>
    e.ejecutar(
      'INSERT INTO compra (id, negocio_id, creado_en, usuario_id, proveedor_id, fecha, forma_pago, sale_de_caja, total_centavos, ' +
        "anulado_en, anulado_por, motivo_anulacion) VALUES (?, ?, ?, ?, ?, ?, 'transferencia', 0, 100, ?, ?, ?)",
      [`c${++n}`, NEGOCIO, e.reloj(), DUENO, proveedorId, fecha, anulada ? e.reloj() : null, anulada ? DUENO : null, anulada ? 'x' : null],
    );

  beforeAll(async () => {
    e = await abrirEscenario();
    d = { ...dependenciasCompras(e.adaptador), reloj: e.reloj, generarId: e.deps.generarId };
  });
  afterAll(async () => {
    await e?.cerrar();
  });
  beforeEach(async () => {
    e.activar();
    await e.host.invocar('ejecutar_lote', {
      sentencias: [
        { sql: 'DELETE FROM movimiento_proveedor', parametros: [] },
        { sql: 'DELETE FROM compra', parametros: [] },
        { sql: 'DELETE FROM proveedor', parametros: [] },
      ],
    });
  });

  it('valida y rechaza nombres repetidos sin escribir nada', async () => {
    await crear('Central de Abasto');
    const antes = await huellaProveedores();
    const casos: [string, { telefono?: string | null; notas?: string | null }, string][] = [
      ['central de abasto', {}, 'nombre_repetido'],
      ['  ', {}, 'nombre_invalido'],
      ['x'.repeat(81), {}, 'nombre_invalido'],
      ['Ruta Lacteos', { telefono: '1'.repeat(31) }, 'telefono_invalido'],
      ['Ruta Lacteos', { notas: 'x'.repeat(501) }, 'notas_invalidas'],
    ];
    for (const [nombre, extra, codigo] of casos) expect([nombre, await resultado(crear(nombre, extra))]).toEqual([nombre, codigo]);
    expect(await huellaProveedores()).toEqual(antes);
  });

  it('la edición guarda solo lo que cambió, con vacíos como nulos', async () => {
    const { id } = await crear('  Ruta Lacteos ', { telefono: ' 55 1234 5678 ', notas: '' });
    expect(await e.filas('SELECT nombre, telefono, notas FROM proveedor WHERE id = ?', [id])).toEqual([
      { nombre: 'Ruta Lacteos', telefono: '55 1234 5678', notas: null },
    ]);
    const { id: otro } = await crear('Distribuidora Sol');
    const editar = (proveedorId: string, nombre: string, telefono: string | null, notas: string | null) =>
      editarProveedor({ ...e.como(DUENO), proveedorId, nombre, telefono, notas }, d);

    const antes = await huellaProveedores();
    await editar(id, 'Ruta Lacteos', '55 1234 5678', '   ');
    expect(await huellaProveedores()).toEqual(antes);
    expect(await resultado(editar(otro, 'RUTA LACTEOS', null, null))).toBe('nombre_repetido');

    // Solo mayúsculas: no choca consigo mismo.
    await editar(id, 'RUTA LACTEOS', '', 'Pasa los martes');
    const [b] = await e.filas("SELECT valor_anterior, valor_nuevo FROM bitacora_auditoria WHERE accion = 'editar_proveedor' AND entidad_id = ?", [
      id,
    ]);
    expect(JSON.parse(String(b!.valor_anterior))).toEqual({ nombre: 'Ruta Lacteos', telefono: '55 1234 5678', notas: '' });
    expect(JSON.parse(String(b!.valor_nuevo))).toEqual({ nombre: 'RUTA LACTEOS', telefono: '', notas: 'Pasa los martes' });
    expect(await e.filas('SELECT telefono, version FROM proveedor WHERE id = ?', [id])).toEqual([{ telefono: null, version: 2 }]);
  });

  it('la deuda es la suma de sus movimientos y solo sin deuda se da de baja', async () => {
    const { id: sol } = await crear('distribuidora Sol');
    const { id: abasto } = await crear('Central de Abasto');
    await movimiento(sol, 50000);
    await movimiento(sol, -20000);
    await compra(sol, '2025-02-20');
    await compra(sol, '2025-02-27', true);
    await compra(sol, '2025-02-25');
    expect(await leerProveedoresConSaldo(e.adaptador, NEGOCIO)).toEqual([
      { id: abasto, nombre: 'Central de Abasto', telefono: null, notas: null, saldoCentavos: 0, ultimaCompra: null },
      { id: sol, nombre: 'distribuidora Sol', telefono: null, notas: null, saldoCentavos: 30000, ultimaCompra: '2025-02-25' },
    ]);

    const baja = (proveedorId: string, motivo = 'Ya no surte') => darDeBajaProveedor({ ...e.como(DUENO), proveedorId, motivo }, d);
    expect(await resultado(baja(sol))).toBe('proveedor_con_deuda');
    expect(await resultado(baja(sol, ' '))).toBe('motivo_requerido');
    await movimiento(sol, -30000);
    await baja(sol);
    expect(await resultado(baja(sol))).toBe('proveedor_no_encontrado');
    expect(await resultado(editarProveedor({ ...e.como(DUENO), proveedorId: sol, nombre: 'Sol' }, d))).toBe('proveedor_no_encontrado');
    expect((await leerProveedoresConSaldo(e.adaptador, NEGOCIO)).map((p) => p.id)).toEqual([abasto]);
    // Su nombre queda libre.
    expect(await resultado(crear('Distribuidora Sol'))).toBe('ok');
    const [b] = await e.filas("SELECT valor_anterior, motivo FROM bitacora_auditoria WHERE accion = 'anular_proveedor'");
    expect(b).toEqual({ valor_anterior: '{"nombre":"distribuidora Sol"}', motivo: 'Ya no surte' });
  });

  it('quien no tiene el permiso no escribe', async () => {
    const { id: rolSinCompras } = await import('../../src/modulos/usuarios').then((m) =>
      m.crearRol({ ...e.como(DUENO), nombre: 'Solo ventas', niveles: { 'terminal.venta': 'escritura' } }, e.deps),
    );
    const { crearUsuario } = await import('../../src/modulos/usuarios');
    const { id } = await crearUsuario({ ...e.como(DUENO), nombre: 'Víctor', rolId: rolSinCompras, pin: '1357' }, e.deps);
    expect(await resultado(crearProveedor({ ...e.como(id), nombre: 'Sol' }, d))).toBe('sin_permiso');
  });
});
