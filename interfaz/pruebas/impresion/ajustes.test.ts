// Ajustes del equipo y datos del negocio sobre el host real (esquema de verdad, lotes de verdad).
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { ErrorDominio } from '../../src/nucleo';
import { crearUsuario } from '../../src/modulos/usuarios';
import {
  guardarCajonDinero,
  guardarImpresoraTickets,
  guardarImprimirAlCobrar,
  leerCajonDinero,
  leerImpresoraTickets,
  leerImprimirAlCobrar,
  repositorioNegocio,
} from '../../src/modulos/impresion/repositorio';
import { cambiarDatosNegocio, leerDatosTicket, type DatosNegocioEscritos } from '../../src/modulos/impresion/negocio';
import { DUENO, NEGOCIO, abrirEscenario, huella, type Escenario } from '../ayudantes/escenarios/usuarios';

let e: Escenario;
let cajero: string;

beforeAll(async () => {
  e = await abrirEscenario();
  ({ id: cajero } = await crearUsuario({ ...e.como(DUENO), nombre: 'Toño', rolId: e.roles.cajero, pin: '4826' }, e.deps));
});
afterAll(async () => {
  await e.cerrar();
});
beforeEach(() => e.activar());

async function guardarCrudo(clave: string, valor: string): Promise<void> {
  await e.ejecutar(
    'INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES (?, ?, ?) ' +
      'ON CONFLICT (clave) DO UPDATE SET valor = excluded.valor',
    [clave, valor, '2025-01-01T00:00:00.000Z'],
  );
}

async function borrarAjuste(clave: string): Promise<void> {
  await e.ejecutar('DELETE FROM ajuste_dispositivo WHERE clave = ?', [clave]);
}

describe('ajustes de impresión del equipo', () => {
  it.each([
    ['{"nombre":"Caja","anchoPuntos":576}', { nombre: 'Caja', anchoPuntos: 576 }],
    ['{"nombre":" Caja ","anchoPuntos":384,"extra":1}', { nombre: ' Caja ', anchoPuntos: 384 }],
    ['{"nombre":"Caja","anchoPuntos":600}', null],
    ['{"nombre":"Caja","anchoPuntos":"576"}', null],
    ['{"nombre":"","anchoPuntos":576}', null],
    ['{"anchoPuntos":512}', null],
    ['Caja', null],
    ['null', null],
    ['[]', null],
  ])('impresora guardada %s se lee %o', async (valor, esperado) => {
    await guardarCrudo('impresora_tickets', valor);
    expect(await leerImpresoraTickets(e.adaptador)).toEqual(esperado);
  });

  it.each([
    ['si', true],
    ['no', false],
    ['No', true],
    ['NO', true],
    ['', true],
  ])('imprimir al cobrar guardado "%s" se lee %s', async (valor, esperado) => {
    await guardarCrudo('imprimir_al_cobrar', valor);
    expect(await leerImprimirAlCobrar(e.adaptador)).toBe(esperado);
  });

  it.each([
    ['{"conector":2}', { conector: 2 }],
    ['{"conector":5,"otro":true}', { conector: 5 }],
    ['{"conector":3}', null],
    ['{"conector":"2"}', null],
    ['null', null],
    ['5', null],
    ['{', null],
  ])('cajón guardado %s se lee %o', async (valor, esperado) => {
    await guardarCrudo('cajon_dinero', valor);
    expect(await leerCajonDinero(e.adaptador)).toEqual(esperado);
  });

  it('sin filas: sin impresora, sin cajón, e imprime al cobrar', async () => {
    for (const clave of ['impresora_tickets', 'imprimir_al_cobrar', 'cajon_dinero']) await borrarAjuste(clave);
    expect(await leerImpresoraTickets(e.adaptador)).toBeNull();
    expect(await leerCajonDinero(e.adaptador)).toBeNull();
    expect(await leerImprimirAlCobrar(e.adaptador)).toBe(true);
  });

  it('guardar reemplaza valor e instante en una sola fila, sin bitácora ni cola', async () => {
    const antes = await huella(e);
    await guardarImpresoraTickets(e.adaptador, { nombre: ' Térmica ', anchoPuntos: 512 }, '2025-03-01T10:00:00.000Z');
    await guardarImpresoraTickets(e.adaptador, { nombre: 'Otra', anchoPuntos: 384 }, '2025-03-02T10:00:00.000Z');
    await guardarImprimirAlCobrar(e.adaptador, false, '2025-03-02T10:00:00.000Z');
    await guardarCajonDinero(e.adaptador, null, '2025-03-02T10:00:00.000Z');
    expect(
      await e.filas(
        "SELECT clave, valor, actualizado_en FROM ajuste_dispositivo WHERE clave IN ('impresora_tickets','imprimir_al_cobrar','cajon_dinero') ORDER BY clave",
      ),
    ).toEqual([
      { clave: 'cajon_dinero', valor: 'null', actualizado_en: '2025-03-02T10:00:00.000Z' },
      { clave: 'impresora_tickets', valor: '{"nombre":"Otra","anchoPuntos":384}', actualizado_en: '2025-03-02T10:00:00.000Z' },
      { clave: 'imprimir_al_cobrar', valor: 'no', actualizado_en: '2025-03-02T10:00:00.000Z' },
    ]);
    await guardarImpresoraTickets(e.adaptador, { nombre: ' Térmica ', anchoPuntos: 576 });
    expect(await leerImpresoraTickets(e.adaptador)).toEqual({ nombre: ' Térmica ', anchoPuntos: 576 });
    expect(await huella(e)).toEqual(antes);
  });

  it('lo que no se puede guardar no toca lo guardado', async () => {
    await guardarImpresoraTickets(e.adaptador, { nombre: 'Buena', anchoPuntos: 576 });
    await guardarCajonDinero(e.adaptador, { conector: 5 });
    await expect(guardarImpresoraTickets(e.adaptador, { nombre: '   ', anchoPuntos: 576 })).rejects.toThrow('Elige una impresora');
    await expect(guardarImpresoraTickets(e.adaptador, { nombre: 'X', anchoPuntos: 600 })).rejects.toThrow('Ancho de papel no válido: 600');
    await expect(guardarCajonDinero(e.adaptador, { conector: 3 })).rejects.toThrow('Conector del cajón no válido: 3');
    expect(await leerImpresoraTickets(e.adaptador)).toEqual({ nombre: 'Buena', anchoPuntos: 576 });
    expect(await leerCajonDinero(e.adaptador)).toEqual({ conector: 5 });
  });
});

describe('datos del negocio', () => {
  const deps = () => ({ ...e.deps, repositorio: repositorioNegocio(e.adaptador) });
  const leer = () => repositorioNegocio(e.adaptador).leerDatosNegocio(NEGOCIO);
  const cambiar = async (actorId: string, datos: DatosNegocioEscritos) => cambiarDatosNegocio({ ...e.como(actorId), datos }, deps());
  const codigo = async (p: Promise<unknown>) => {
    try {
      await p;
      return 'aceptado';
    } catch (err) {
      return err instanceof ErrorDominio ? err.codigo : String(err);
    }
  };

  async function darAlCajero(nivel: 'escritura' | 'lectura'): Promise<void> {
    await e.ejecutar(
      'INSERT INTO permiso_rol (id, negocio_id, creado_en, rol_id, clave, nivel) VALUES (?, ?, ?, ?, ?, ?) ' +
        'ON CONFLICT (rol_id, clave) DO UPDATE SET nivel = excluded.nivel',
      [e.deps.generarId(), NEGOCIO, e.reloj(), e.roles.cajero, 'configuracion.negocio', nivel],
    );
  }

  it('el dueño cambia los datos: guarda lo limpio, sube la versión y audita solo lo cambiado', async () => {
    const [{ version: antes } = { version: 0 }] = await e.filas('SELECT version FROM negocio WHERE id = ?', [NEGOCIO]);
    const r = await cambiar(DUENO, {
      nombre: 'Abarrotes La Esquina',
      rfc: 'xaxx-010101 000',
      direccion: '  Calle  Hidalgo 4 ',
      telefono: null,
      mensajePie: '   ',
    });
    expect(r.cambios).toEqual(['rfc', 'direccion']);
    expect(await leer()).toEqual({
      nombre: 'Abarrotes La Esquina',
      rfc: 'XAXX010101000',
      direccion: 'Calle Hidalgo 4',
      telefono: null,
      mensajePie: null,
    });
    const [n] = await e.filas('SELECT version FROM negocio WHERE id = ?', [NEGOCIO]);
    expect(n?.version).toBe(Number(antes) + 1);
    const [b] = await e.filas(
      "SELECT id, usuario_id, entidad, entidad_id, valor_anterior, valor_nuevo FROM bitacora_auditoria WHERE accion = 'cambiar_datos_negocio' ORDER BY id DESC LIMIT 1",
    );
    expect(b).toMatchObject({ usuario_id: DUENO, entidad: 'negocio', entidad_id: NEGOCIO });
    expect(JSON.parse(String(b?.valor_anterior))).toEqual({ rfc: '', direccion: '' });
    expect(JSON.parse(String(b?.valor_nuevo))).toEqual({ rfc: 'XAXX010101000', direccion: 'Calle Hidalgo 4' });
    const cola = await e.filas('SELECT entidad, entidad_id, operacion FROM cola_cambios ORDER BY creado_en DESC, id DESC LIMIT 2');
    expect(cola).toEqual([
      { entidad: 'bitacora_auditoria', entidad_id: b?.id, operacion: 'crear' },
      { entidad: 'negocio', entidad_id: NEGOCIO, operacion: 'actualizar' },
    ]);
  });

  it('sin cambios no escribe nada', async () => {
    const actuales = await leer();
    const antes = await huella(e);
    expect((await cambiar(DUENO, { ...actuales, direccion: ` ${actuales.direccion ?? ''}  ` })).cambios).toEqual([]);
    expect(await huella(e)).toEqual(antes);
  });

  it('un cajero con permiso cambia el teléfono pero no el nombre; sin permiso, nada', async () => {
    const actuales = await leer();
    await darAlCajero('lectura');
    expect(await codigo(cambiar(cajero, { ...actuales, telefono: '55 0000 0000' }))).toBe('sin_permiso');
    await darAlCajero('escritura');
    expect(await codigo(cambiar(cajero, { ...actuales, telefono: '55 1111 2222' }))).toBe('aceptado');
    const antes = await huella(e);
    expect(await codigo(cambiar(cajero, { ...actuales, nombre: 'Otro nombre', telefono: '55 1111 2222' }))).toBe('sin_permiso');
    expect(await huella(e)).toEqual(antes);
    expect((await leer()).telefono).toBe('55 1111 2222');
  });

  it('datos que no pasan la revisión no escriben nada', async () => {
    const actuales = await leer();
    const antes = await huella(e);
    expect(await codigo(cambiar(DUENO, { ...actuales, mensajePie: 'x'.repeat(201) }))).toBe('dato_negocio_muy_largo');
    expect(await codigo(cambiar(DUENO, { ...actuales, rfc: 'ABC' }))).toBe('rfc_invalido');
    expect(await huella(e)).toEqual(antes);
  });

  it('para imprimir: los datos guardados, o el nombre solo si no se pueden leer', async () => {
    expect((await leerDatosTicket(e.adaptador, { id: NEGOCIO, nombre: 'x' })).rfc).toBe('XAXX010101000');
    expect(await leerDatosTicket(e.adaptador, { id: 'no-existe', nombre: 'La Esquina' })).toEqual({
      nombre: 'La Esquina',
      rfc: null,
      direccion: null,
      telefono: null,
      mensajePie: null,
    });
  });
});
