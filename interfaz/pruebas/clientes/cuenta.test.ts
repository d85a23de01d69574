// Abonos, su anulación, ajustes, la libreta y la antigüedad de la deuda, contra el host real.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { abrirCaja, hacerCorte, leerEfectivoEsperado, leerSesionAbierta, registrarMovimientoEfectivo } from '../../src/modulos/caja';
import {
  ajustarSaldo,
  anularAbono,
  darDeBajaCliente,
  leerClientesConSaldo,
  leerMovimientosCliente,
  leerSaldoCliente,
  registrarAbono,
} from '../../src/modulos/clientes';
import { abrirEscenarioClientes, DUENO, NEGOCIO, resultado, type EscenarioClientes } from '../ayudantes/escenarios/clientes';

let e: EscenarioClientes;
const ZONA = 'America/Mexico_City';

beforeAll(async () => {
  e = await abrirEscenarioClientes();
});
afterAll(() => e?.cerrar());

async function abrir(fondo = 0) {
  if (!(await leerSesionAbierta(e.adaptador, NEGOCIO))) await abrirCaja({ ...e.como(DUENO), fondoInicialCentavos: fondo }, e.caja);
}

async function cerrarCaja() {
  const sesion = await leerSesionAbierta(e.adaptador, NEGOCIO);
  if (!sesion) return;
  const esperado = await leerEfectivoEsperado(e.adaptador, NEGOCIO, sesion.id);
  await hacerCorte({ ...e.como(DUENO), contadoCentavos: esperado }, e.caja);
}

async function efectivo() {
  const sesion = await leerSesionAbierta(e.adaptador, NEGOCIO);
  return sesion ? leerEfectivoEsperado(e.adaptador, NEGOCIO, sesion.id) : null;
}

async function conDeuda(centavos: number, datos = {}) {
  const id = await e.alta(datos);
  await e.apuntar(id, centavos, '2025-03-01T12:00:00.000Z');
  return id;
}

const abonar = (clienteId: string, montoCentavos: number, forma: 'efectivo' | 'transferencia' = 'efectivo', actor = e.cajera) =>
  registrarAbono({ ...e.como(actor), clienteId, montoCentavos, forma }, e.clientes);

describe('abonos', () => {
  beforeEach(() => abrir());

  it('en efectivo se cobra redondeado y baja la deuda por lo cobrado', async () => {
    const id = await conDeuda(15000);
    const antes = (await efectivo())!;
    const r = await abonar(id, 9920);
    expect(r).toMatchObject({ aplicadoCentavos: 9950, cobradoCentavos: 9950, redondeoCentavos: 0, saldoCentavos: 5050 });
    expect(await leerSaldoCliente(e.adaptador, NEGOCIO, id)).toBe(5050);
    expect(await efectivo()).toBe(antes + 9950);
  });

  it('cuando el redondeo pasaría la deuda, la deja en cero y guarda el redondeo; anularlo saca todo lo que entró', async () => {
    const id = await conDeuda(9920);
    const antes = (await efectivo())!;
    const r = await abonar(id, 9920);
    expect(r).toMatchObject({ aplicadoCentavos: 9920, cobradoCentavos: 9950, redondeoCentavos: 30, saldoCentavos: 0 });
    const sesion = await leerSesionAbierta(e.adaptador, NEGOCIO);
    const [m] = await e.filas(
      'SELECT monto_centavos, forma_pago, redondeo_efectivo_centavos, sesion_caja_id FROM movimiento_fiado WHERE id = ?',
      [r.movimientoId],
    );
    expect(m).toEqual({ monto_centavos: -9920, forma_pago: 'efectivo', redondeo_efectivo_centavos: 30, sesion_caja_id: sesion?.id });
    const [b] = await e.filas("SELECT entidad_id, valor_nuevo FROM bitacora_auditoria WHERE accion = 'registrar_abono' ORDER BY id DESC LIMIT 1");
    expect(b?.entidad_id).toBe(id);
    expect(JSON.parse(String(b?.valor_nuevo))).toEqual({ aplicadoCentavos: '9920', cobradoCentavos: '9950', forma: 'efectivo' });
    const cola = await e.filas('SELECT entidad, operacion FROM cola_cambios ORDER BY id DESC LIMIT 3');
    expect(cola.reverse().map((c) => c.entidad)).toEqual(['movimiento_fiado', 'movimiento_efectivo', 'bitacora_auditoria']);

    await anularAbono({ ...e.como(DUENO), movimientoId: r.movimientoId, motivo: ' Se equivocó ' }, e.clientes);
    expect(await leerSaldoCliente(e.adaptador, NEGOCIO, id)).toBe(9920);
    expect(await efectivo()).toBe(antes);
    const [a] = await e.filas("SELECT monto_centavos, motivo, sesion_caja_id FROM movimiento_fiado WHERE anula_id = ?", [r.movimientoId]);
    expect(a).toEqual({ monto_centavos: 9920, motivo: 'Se equivocó', sesion_caja_id: sesion?.id });
    const [x] = await e.filas("SELECT monto_centavos, motivo FROM movimiento_efectivo WHERE tipo = 'anulacion' ORDER BY id DESC LIMIT 1");
    expect(x).toEqual({ monto_centavos: -9950, motivo: 'Se equivocó' });

    const huella = await e.huellaClientes();
    expect(await resultado(anularAbono({ ...e.como(DUENO), movimientoId: r.movimientoId, motivo: 'otra' }, e.clientes))).toBe('abono_anulado');
    expect(await e.huellaClientes()).toBe(huella);
    // La base también rechaza una segunda anulación.
    const otra = e.ejecutar(
      "INSERT INTO movimiento_fiado (id, negocio_id, creado_en, cliente_id, usuario_id, monto_centavos, tipo, motivo, anula_id) VALUES ('dup', ?, '2025-03-03T00:00:00.000Z', ?, ?, 9920, 'anulacion', 'x', ?)",
      [NEGOCIO, id, DUENO, r.movimientoId],
    );
    await expect(otra).rejects.toBeTypeOf('string');
  });

  it('por transferencia aplica el monto exacto, no mueve la caja y no necesita caja abierta', async () => {
    await cerrarCaja();
    const id = await conDeuda(9920);
    const r = await abonar(id, 9920, 'transferencia');
    expect(r).toMatchObject({ aplicadoCentavos: 9920, cobradoCentavos: 9920, redondeoCentavos: 0, saldoCentavos: 0 });
    const [m] = await e.filas('SELECT sesion_caja_id, forma_pago FROM movimiento_fiado WHERE id = ?', [r.movimientoId]);
    expect(m).toEqual({ sesion_caja_id: null, forma_pago: 'transferencia' });
    // Su anulación tampoco toca la caja.
    await anularAbono({ ...e.como(DUENO), movimientoId: r.movimientoId, motivo: 'rebotó' }, e.clientes);
    expect(await leerSaldoCliente(e.adaptador, NEGOCIO, id)).toBe(9920);
  });

  it.each<[string, number, 'efectivo' | 'transferencia', boolean, string]>([
    ['en efectivo sin caja abierta', 100, 'efectivo', false, 'caja_cerrada'],
    ['un centavo más que la deuda', 1001, 'transferencia', true, 'abono_excede_saldo'],
    ['en cero', 0, 'efectivo', true, 'monto_invalido'],
  ])('rechaza %s sin escribir nada', async (_, monto, forma, cajaAbierta, esperado) => {
    if (!cajaAbierta) await cerrarCaja();
    const id = await conDeuda(1000);
    const antes = await e.huellaClientes();
    expect(await resultado(abonar(id, monto, forma))).toBe(esperado);
    expect(await e.huellaClientes()).toBe(antes);
  });

  it('pide permiso de fiado y abonos y un cliente vigente', async () => {
    const id = await conDeuda(1000);
    expect(await resultado(abonar(id, 100, 'efectivo', e.vendedor))).toBe('sin_permiso');
    expect(await resultado(abonar('nadie', 100))).toBe('cliente_no_encontrado');
  });

  it('la anulación pide el derecho de anular, motivo y efectivo suficiente en la caja', async () => {
    const id = await conDeuda(5000);
    const { movimientoId } = await abonar(id, 5000);
    expect(await resultado(anularAbono({ ...e.como(e.cajera), movimientoId, motivo: 'x' }, e.clientes))).toBe('sin_permiso');
    expect(await resultado(anularAbono({ ...e.como(DUENO), movimientoId, motivo: ' ' }, e.clientes))).toBe('motivo_requerido');
    const [cargo] = await e.filas("SELECT id FROM movimiento_fiado WHERE cliente_id = ? AND tipo = 'cargo'", [id]);
    expect(await resultado(anularAbono({ ...e.como(DUENO), movimientoId: String(cargo?.id), motivo: 'x' }, e.clientes))).toBe(
      'abono_no_encontrado',
    );
    const hay = (await efectivo())!;
    await registrarMovimientoEfectivo({ ...e.como(DUENO), tipo: 'salida', montoCentavos: hay - 4999, motivo: 'Pago' }, e.caja);
    const antes = await e.huellaClientes();
    expect(await resultado(anularAbono({ ...e.como(DUENO), movimientoId, motivo: 'x' }, e.clientes))).toBe('efectivo_insuficiente');
    await cerrarCaja();
    expect(await resultado(anularAbono({ ...e.como(DUENO), movimientoId, motivo: 'x' }, e.clientes))).toBe('caja_cerrada');
    expect((await e.huellaClientes()).split('|')[3]).toBe(antes.split('|')[3]);
  });
});

describe('ajustes de saldo', () => {
  it('bajar todo deja cero; un centavo más se rechaza', async () => {
    const id = await conDeuda(2500);
    expect(await resultado(ajustarSaldo({ ...e.como(DUENO), clienteId: id, montoCentavos: -2501, motivo: 'x' }, e.clientes))).toBe(
      'abono_excede_saldo',
    );
    expect(await ajustarSaldo({ ...e.como(DUENO), clienteId: id, montoCentavos: -2500, motivo: ' Perdón ' }, e.clientes)).toEqual({
      saldoCentavos: 0,
    });
    const [b] = await e.filas("SELECT valor_anterior, valor_nuevo, motivo FROM bitacora_auditoria WHERE accion = 'ajustar_saldo' ORDER BY id DESC LIMIT 1");
    expect(b).toEqual({ valor_anterior: '{"saldoCentavos":"2500"}', valor_nuevo: '{"saldoCentavos":"0"}', motivo: 'Perdón' });
    // Con saldo en cero ya se puede dar de baja.
    await darDeBajaCliente({ ...e.como(DUENO), clienteId: id, motivo: 'pagó' }, e.clientes);
  });

  it.each<[string, () => string, number, string, string]>([
    ['la cajera sin derecho de crédito', () => e.cajera, 100, 'x', 'sin_permiso'],
    ['sin motivo', () => DUENO, 100, ' ', 'motivo_requerido'],
    ['en cero', () => DUENO, 0, 'x', 'monto_invalido'],
    ['subir la deuda', () => e.supervisora, 100, 'Libreta', 'ok'],
  ])('%s', async (_, actor, monto, motivo, esperado) => {
    const id = await conDeuda(100);
    expect(await resultado(ajustarSaldo({ ...e.como(actor()), clienteId: id, montoCentavos: monto, motivo }, e.clientes))).toBe(esperado);
  });
});

describe('libreta y antigüedad', () => {
  it('da los renglones en orden con saldo corrido, nombres, folios y abonos anulados', async () => {
    await abrir();
    const id = await conDeuda(10000);
    const a1 = await abonar(id, 3000, 'transferencia');
    e.relojCaja.avanzar(1000);
    await anularAbono({ ...e.como(DUENO), movimientoId: a1.movimientoId, motivo: 'no llegó' }, e.clientes);
    e.relojCaja.avanzar(1000);
    await ajustarSaldo({ ...e.como(DUENO), clienteId: id, montoCentavos: -500, motivo: 'Error' }, e.clientes);
    const libreta = await leerMovimientosCliente(e.adaptador, NEGOCIO, id);
    expect(libreta.map((m) => [m.tipo, m.montoCentavos, m.saldoCentavos, m.anulado, m.usuario])).toEqual([
      ['cargo', 10000, 10000, false, 'Rosa'],
      ['abono', -3000, 7000, true, 'Carla'],
      ['anulacion', 3000, 10000, false, 'Rosa'],
      ['ajuste', -500, 9500, false, 'Rosa'],
    ]);
    expect(libreta.at(-1)?.saldoCentavos).toBe(await leerSaldoCliente(e.adaptador, NEGOCIO, id));
  });

  it('vence la deuda por días del negocio, a su medianoche', async () => {
    const id = await e.alta({ nombre: 'Ageing', diasCredito: 10 });
    // 23:30 del 1 de marzo en el negocio.
    await e.apuntar(id, 10000, '2025-03-02T05:30:00.000Z');
    await e.apuntar(id, -6000, '2025-03-03T18:00:00.000Z');
    await e.apuntar(id, 2500, '2025-03-08T18:00:00.000Z');
    const leer = async (ahora: string) => (await leerClientesConSaldo(e.adaptador, NEGOCIO, ahora, ZONA)).find((c) => c.id === id);
    // 23:59 del 11 en el negocio: aún en plazo.
    expect(await leer('2025-03-12T05:59:00.000Z')).toMatchObject({ saldoCentavos: 6500, vencidoCentavos: 0, diasVencido: 0 });
    // 00:01 del 12 en el negocio.
    expect(await leer('2025-03-12T06:01:00.000Z')).toMatchObject({ saldoCentavos: 6500, vencidoCentavos: 4000, diasVencido: 1 });
  });

  it('la lista suma lo que resta de las deudas aunque un pago se haya pasado; el saldo simple es la suma', async () => {
    const id = await e.alta({ nombre: 'Dos equipos' });
    await e.apuntar(id, -1000, '2025-03-01T12:00:00.000Z', 'ajuste', 'otro equipo');
    await e.apuntar(id, 3000, '2025-03-02T12:00:00.000Z');
    const c = (await leerClientesConSaldo(e.adaptador, NEGOCIO, '2025-03-05T12:00:00.000Z', ZONA)).find((x) => x.id === id);
    expect(c?.saldoCentavos).toBe(3000);
    expect(await leerSaldoCliente(e.adaptador, NEGOCIO, id)).toBe(2000);
  });

  it('lista solo vigentes, por nombre sin distinguir mayúsculas', async () => {
    await e.alta({ nombre: 'zeta' });
    await e.alta({ nombre: 'Alfa' });
    const nombres = (await leerClientesConSaldo(e.adaptador, NEGOCIO, e.relojCaja(), ZONA)).map((c) => c.nombre);
    expect(nombres).toEqual([...nombres].sort((a, b) => a.toLowerCase().localeCompare(b.toLowerCase())));
  });
});
