// Alta, cambios y baja de clientes y la regla de crédito, contra el host real.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { sentenciasDeRastro, type Permisos } from '../../src/nucleo';
import { leerPermisos } from '../../src/modulos/usuarios';
import {
  buscarCliente,
  crearCliente,
  darDeBajaCliente,
  editarCliente,
  leerClientesConSaldo,
  revisarCredito,
  type DatosCliente,
} from '../../src/modulos/clientes';
import { abrirEscenarioClientes, DUENO, NEGOCIO, resultado, type EscenarioClientes } from '../ayudantes/escenarios/clientes';

let e: EscenarioClientes;
const ZONA = 'America/Mexico_City';

beforeAll(async () => {
  e = await abrirEscenarioClientes();
  await e.ejecutar(
    "INSERT INTO lista_precios (id, negocio_id, creado_en, nombre) VALUES ('lista-mayoreo', ?, '2025-01-01T00:00:00.000Z', 'Mayoreo')",
    [NEGOCIO],
  );
  await e.ejecutar(
    "INSERT INTO lista_precios (id, negocio_id, creado_en, nombre, anulado_en, anulado_por, motivo_anulacion) VALUES ('lista-vieja', ?, '2025-01-01T00:00:00.000Z', 'Vieja', '2025-01-02T00:00:00.000Z', ?, 'ya no')",
    [NEGOCIO, DUENO],
  );
});
afterAll(() => e?.cerrar());

const datos = (cambio: Partial<DatosCliente> = {}): DatosCliente => ({
  nombre: 'Doña Lupe',
  telefono: null,
  limiteCreditoCentavos: 0,
  diasCredito: null,
  listaPreciosId: null,
  ...cambio,
});

describe('alta de clientes', () => {
  it('guarda la ficha con su bitácora y su fila en la cola', async () => {
    const { id } = await crearCliente(
      { ...e.como(DUENO), datos: datos({ nombre: '  Lupe  ', telefono: ' ', limiteCreditoCentavos: 50000, diasCredito: 15, listaPreciosId: 'lista-mayoreo' }) },
      e.clientes,
    );
    const [c] = await e.filas('SELECT nombre, telefono, limite_credito_centavos, dias_credito, lista_precios_id, version, creado_en FROM cliente WHERE id = ?', [id]);
    const [b] = await e.filas("SELECT valor_nuevo, creado_en FROM bitacora_auditoria WHERE accion = 'crear_cliente' AND entidad_id = ?", [id]);
    expect(c).toEqual({
      nombre: 'Lupe',
      telefono: null,
      limite_credito_centavos: 50000,
      dias_credito: 15,
      lista_precios_id: 'lista-mayoreo',
      version: 1,
      creado_en: b?.creado_en,
    });
    expect(JSON.parse(String(b?.valor_nuevo))).toEqual({ nombre: 'Lupe', limiteCreditoCentavos: '50000' });
    const cola = await e.filas('SELECT entidad, operacion FROM cola_cambios ORDER BY id DESC LIMIT 2');
    expect(cola.reverse()).toEqual([
      { entidad: 'cliente', operacion: 'crear' },
      { entidad: 'bitacora_auditoria', operacion: 'crear' },
    ]);
  });

  it.each<[string, () => string, Partial<DatosCliente>, string]>([
    ['la cajera con límite en cero', () => e.cajera, {}, 'ok'],
    ['la cajera con límite', () => e.cajera, { limiteCreditoCentavos: 1 }, 'sin_permiso'],
    ['la cajera con lista', () => e.cajera, { listaPreciosId: 'lista-mayoreo' }, 'sin_permiso'],
    ['quien no ve clientes', () => e.vendedor, {}, 'sin_permiso'],
    ['una lista dada de baja', () => e.supervisora, { listaPreciosId: 'lista-vieja' }, 'lista_no_encontrada'],
    ['una lista que no existe', () => e.supervisora, { listaPreciosId: 'nada' }, 'lista_no_encontrada'],
    ['la supervisora con límite y lista', () => e.supervisora, { limiteCreditoCentavos: 1, listaPreciosId: 'lista-mayoreo' }, 'ok'],
    ['un nombre vacío', () => DUENO, { nombre: ' ' }, 'nombre_invalido'],
  ])('%s', async (_, actor, cambio, esperado) => {
    const antes = await e.huellaClientes();
    expect(await resultado(crearCliente({ ...e.como(actor()), datos: datos(cambio) }, e.clientes))).toBe(esperado);
    if (esperado !== 'ok') expect(await e.huellaClientes()).toBe(antes);
  });
});

describe('cambios a la ficha', () => {
  it('anota solo los campos que cambiaron, con null y "ninguna" como texto', async () => {
    const id = await e.alta({ telefono: '5512345678', listaPreciosId: 'lista-mayoreo', diasCredito: 7 });
    await editarCliente(
      { ...e.como(DUENO), clienteId: id, datos: datos({ nombre: 'Lupe Ríos', telefono: '', diasCredito: null, listaPreciosId: null }) },
      e.clientes,
    );
    const [b] = await e.filas("SELECT valor_anterior, valor_nuevo FROM bitacora_auditoria WHERE accion = 'editar_cliente' AND entidad_id = ?", [id]);
    const anterior = JSON.parse(String(b?.valor_anterior)) as Record<string, string>;
    expect(anterior).toMatchObject({ telefono: '5512345678', diasCredito: '7', listaPreciosId: 'lista-mayoreo' });
    expect(JSON.parse(String(b?.valor_nuevo))).toEqual({ nombre: 'Lupe Ríos', telefono: 'null', diasCredito: 'null', listaPreciosId: 'ninguna' });
    const [c] = await e.filas('SELECT nombre, telefono, dias_credito, lista_precios_id, version FROM cliente WHERE id = ?', [id]);
    expect(c).toEqual({ nombre: 'Lupe Ríos', telefono: null, dias_credito: null, lista_precios_id: null, version: 2 });
  });

  it('sin cambios no escribe nada', async () => {
    const id = await e.alta({ nombre: 'Sin cambios', telefono: '55' });
    const antes = await e.huellaClientes();
    await editarCliente({ ...e.como(e.cajera), clienteId: id, datos: datos({ nombre: ' Sin cambios ', telefono: '55 ' }) }, e.clientes);
    expect(await e.huellaClientes()).toBe(antes);
  });

  it.each<[string, Partial<DatosCliente>, Partial<DatosCliente>, string]>([
    ['la cajera cambia solo el teléfono', { limiteCreditoCentavos: 100 }, { limiteCreditoCentavos: 100, telefono: '55' }, 'ok'],
    ['la cajera pasa los días de null a 0', {}, { diasCredito: 0 }, 'sin_permiso'],
    ['la cajera sube el límite', {}, { limiteCreditoCentavos: 100 }, 'sin_permiso'],
    ['la cajera quita la lista', { listaPreciosId: 'lista-mayoreo' }, {}, 'ok'],
    ['la cajera deja la misma lista', { listaPreciosId: 'lista-mayoreo' }, { listaPreciosId: 'lista-mayoreo', nombre: 'Otro' }, 'ok'],
    ['la cajera asigna una lista', {}, { listaPreciosId: 'lista-mayoreo' }, 'sin_permiso'],
  ])('%s', async (_, inicial, cambio, esperado) => {
    const id = await e.alta({ nombre: 'Doña Lupe', ...inicial });
    const antes = await e.huellaClientes();
    expect(await resultado(editarCliente({ ...e.como(e.cajera), clienteId: id, datos: datos(cambio) }, e.clientes))).toBe(esperado);
    if (esperado !== 'ok') expect(await e.huellaClientes()).toBe(antes);
  });

  it('no edita a un cliente dado de baja', async () => {
    const id = await e.alta();
    await darDeBajaCliente({ ...e.como(DUENO), clienteId: id, motivo: 'Se mudó' }, e.clientes);
    expect(await resultado(editarCliente({ ...e.como(DUENO), clienteId: id, datos: datos() }, e.clientes))).toBe('cliente_no_encontrado');
  });
});

describe('baja de clientes', () => {
  it('pide saldo en cero y motivo; el cliente sale de las listas pero se sigue leyendo por id', async () => {
    const id = await e.alta({ nombre: 'Baja' });
    await e.apuntar(id, 50, '2025-03-01T12:00:00.000Z');
    expect(await resultado(darDeBajaCliente({ ...e.como(DUENO), clienteId: id, motivo: 'x' }, e.clientes))).toBe('cliente_con_saldo');
    await e.apuntar(id, -50, '2025-03-01T13:00:00.000Z');
    expect(await resultado(darDeBajaCliente({ ...e.como(DUENO), clienteId: id, motivo: '  ' }, e.clientes))).toBe('motivo_requerido');
    await darDeBajaCliente({ ...e.como(DUENO), clienteId: id, motivo: ' Se mudó ' }, e.clientes);

    const [c] = await e.filas('SELECT anulado_por, motivo_anulacion, version FROM cliente WHERE id = ?', [id]);
    expect(c).toEqual({ anulado_por: DUENO, motivo_anulacion: 'Se mudó', version: 2 });
    const [b] = await e.filas("SELECT valor_anterior, motivo FROM bitacora_auditoria WHERE accion = 'anular_cliente' AND entidad_id = ?", [id]);
    expect(b).toEqual({ valor_anterior: JSON.stringify({ nombre: 'Baja' }), motivo: 'Se mudó' });
    expect((await leerClientesConSaldo(e.adaptador, NEGOCIO, e.relojCaja(), ZONA)).some((x) => x.id === id)).toBe(false);
    expect((await buscarCliente(e.adaptador, NEGOCIO, id))?.nombre).toBe('Baja');
    expect(await resultado(darDeBajaCliente({ ...e.como(DUENO), clienteId: id, motivo: 'otra' }, e.clientes))).toBe('cliente_no_encontrado');
  });
});

describe('regla de crédito de una venta', () => {
  let permisosCajera: Permisos;
  let permisosDueno: Permisos;
  beforeAll(async () => {
    permisosCajera = await leerPermisos(e.adaptador, NEGOCIO, e.cajera);
    permisosDueno = await leerPermisos(e.adaptador, NEGOCIO, DUENO);
  });

  const revisar = (clienteId: string | null, fiadoCentavos: number, autorizaCreditoId: string | null = null, actor = e.cajera) =>
    revisarCredito(
      { actor: e.como(actor), permisos: actor === DUENO ? permisosDueno : permisosCajera, clienteId, fiadoCentavos, autorizaCreditoId },
      e.clientes,
    );

  it.each<[string, number, number, number, string]>([
    ['dentro del límite justo', 50000, 30000, 20000, 'ok'],
    ['un centavo arriba del límite', 50000, 30000, 20001, 'credito_excedido'],
    ['límite en cero y un centavo', 0, 0, 1, 'credito_excedido'],
    ['sin fiado aunque ya pasó del límite', 100, 500, 0, 'ok'],
  ])('%s', async (_, limite, saldo, fiado, esperado) => {
    const id = await e.alta({ limiteCreditoCentavos: limite });
    if (saldo > 0) await e.apuntar(id, saldo, '2025-03-01T12:00:00.000Z');
    const r = revisar(id, fiado);
    expect(await resultado(r)).toBe(esperado);
    if (esperado === 'ok') expect(await r).toBeNull();
  });

  it('por encima del límite queda a nombre de quien autorizó, con la cajera como quien atendió', async () => {
    const id = await e.alta({ limiteCreditoCentavos: 1000 });
    await e.apuntar(id, 800, '2025-03-01T12:00:00.000Z');
    const rastro = await revisar(id, 500, e.supervisora);
    expect(rastro?.bitacora).toMatchObject({
      usuarioId: e.supervisora,
      accion: 'autorizar_credito',
      entidad: 'cliente',
      entidadId: id,
      valorAnterior: { saldoCentavos: '800' },
      valorNuevo: { saldoCentavos: '1300', limiteCreditoCentavos: '1000', atendio: e.cajera },
    });
    expect(rastro?.cambiosPendientes.map((c) => c.entidad)).toEqual(['bitacora_auditoria']);
    // El rastro entra tal cual al lote de la venta.
    await e.adaptador.ejecutarLote(sentenciasDeRastro(rastro!));
  });

  it('quien tiene el derecho queda como autor y como quien atendió', async () => {
    const id = await e.alta();
    const rastro = await revisar(id, 1, null, DUENO);
    expect(rastro?.bitacora.usuarioId).toBe(DUENO);
    expect(rastro?.bitacora.valorNuevo?.atendio).toBe(DUENO);
  });

  it.each<[string, () => string | null, () => string | null, string]>([
    ['un autorizador sin el derecho', () => 'cliente', () => e.cajera2, 'credito_excedido'],
    ['un autorizador que no existe', () => 'cliente', () => 'nadie', 'credito_excedido'],
    ['fiado sin cliente', () => null, () => null, 'fiado_sin_cliente'],
    ['un cliente que no existe', () => 'nadie', () => null, 'cliente_no_encontrado'],
  ])('%s', async (_, cliente, autoriza, esperado) => {
    const id = cliente() === 'cliente' ? await e.alta() : cliente();
    expect(await resultado(revisar(id, 100, autoriza()))).toBe(esperado);
  });

  it('pide poder fiar para una parte a crédito', async () => {
    const id = await e.alta({ limiteCreditoCentavos: 100000 });
    const sinFiado: Permisos = { esDueno: false, niveles: { ...permisosCajera.niveles, 'clientes.fiado-abonos': 'lectura' } };
    const r = revisarCredito({ actor: e.como(e.cajera), permisos: sinFiado, clienteId: id, fiadoCentavos: 1, autorizaCreditoId: null }, e.clientes);
    expect(await resultado(r)).toBe('sin_permiso');
  });
});
