// Entrada con PIN contra el host real: la cuenta de fallos, el bloqueo de 5
// minutos con un reloj falso, y que dos revisiones del mismo usuario no se crucen.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { ErrorDominio } from '../../src/nucleo';
import { anularUsuario, crearUsuario, entrarConPin, restablecerPin } from '../../src/modulos/usuarios';
import { abrirEscenario, DUENO, huella, NEGOCIO, PIN_DUENO, type Escenario } from '../ayudantes/escenarios/usuarios';

const PIN = '1357';
const MALO = '2468';

function codigo(e: unknown): string {
  return e instanceof ErrorDominio ? e.codigo : `no es ErrorDominio: ${String(e)}`;
}

async function intento(esc: Escenario, usuarioId: string, pin: string): Promise<string> {
  try {
    const u = await entrarConPin({ negocioId: NEGOCIO, usuarioId, pin }, esc.deps);
    return `ok:${u.nombre}`;
  } catch (e) {
    return codigo(e);
  }
}

describe('entrarConPin', () => {
  let esc: Escenario;
  let cajera: string;

  beforeAll(async () => {
    esc = await abrirEscenario();
  });
  afterAll(async () => {
    await esc.cerrar();
  });
  beforeEach(async () => {
    ({ id: cajera } = await crearUsuario({ ...esc.como(DUENO), nombre: 'Marta', rolId: esc.roles.cajero, pin: PIN }, esc.deps));
  });

  const estado = async (id: string) =>
    (await esc.filas('SELECT intentos_pin, bloqueado_hasta, version FROM usuario WHERE id = ?', [id]))[0]!;

  it('devuelve el usuario con el PIN correcto', async () => {
    expect(await entrarConPin({ negocioId: NEGOCIO, usuarioId: cajera, pin: PIN }, esc.deps)).toEqual({
      id: cajera,
      negocioId: NEGOCIO,
      nombre: 'Marta',
      rol: 'cajero',
    });
    expect(await intento(esc, DUENO, PIN_DUENO)).toBe('ok:Rosa');
  });

  it('cuatro fallos y luego el correcto: entra y la cuenta vuelve a 0', async () => {
    for (let i = 1; i <= 4; i++) {
      expect(await intento(esc, cajera, MALO)).toBe('pin_incorrecto');
      expect(await estado(cajera)).toMatchObject({ intentos_pin: i, bloqueado_hasta: null });
    }
    expect(await intento(esc, cajera, PIN)).toBe('ok:Marta');
    expect(await estado(cajera)).toMatchObject({ intentos_pin: 0, bloqueado_hasta: null });
  });

  it('el quinto fallo bloquea 5 minutos; vencido, la cuenta empieza de nuevo', async () => {
    const antes = await huella(esc);
    const { version } = await estado(cajera);
    for (let i = 1; i <= 4; i++) expect(await intento(esc, cajera, MALO)).toBe('pin_incorrecto');
    expect(await intento(esc, cajera, MALO)).toBe('pin_bloqueado');
    const hasta = new Date(Date.parse(esc.reloj()) + 300_000).toISOString();
    expect(await estado(cajera)).toEqual({ intentos_pin: 0, bloqueado_hasta: hasta, version });

    // Durante el bloqueo ni el PIN correcto entra, y no se cuenta el intento.
    expect(await intento(esc, cajera, PIN)).toBe('pin_bloqueado');
    esc.reloj.avanzar(299_999);
    expect(await intento(esc, cajera, PIN)).toBe('pin_bloqueado');
    expect(await estado(cajera)).toEqual({ intentos_pin: 0, bloqueado_hasta: hasta, version });

    esc.reloj.avanzar(1);
    expect(await intento(esc, cajera, MALO)).toBe('pin_incorrecto');
    expect(await estado(cajera)).toEqual({ intentos_pin: 1, bloqueado_hasta: null, version });
    expect(await intento(esc, cajera, PIN)).toBe('ok:Marta');
    expect(await estado(cajera)).toEqual({ intentos_pin: 0, bloqueado_hasta: null, version });

    // Columnas de esta computadora: sin versión, sin bitácora, sin cola.
    expect(await huella(esc)).toEqual(antes);
  });

  it('un bloqueo vencido y un acierto lo limpian', async () => {
    for (let i = 0; i < 5; i++) await intento(esc, cajera, MALO);
    esc.reloj.avanzar(300_000);
    expect(await intento(esc, cajera, PIN)).toBe('ok:Marta');
    expect(await estado(cajera)).toMatchObject({ intentos_pin: 0, bloqueado_hasta: null });
  });

  it('restablecer el PIN saca del bloqueo', async () => {
    for (let i = 0; i < 5; i++) await intento(esc, cajera, MALO);
    await restablecerPin({ ...esc.como(DUENO), usuarioId: cajera, pin: '8024' }, esc.deps);
    expect(await estado(cajera)).toMatchObject({ intentos_pin: 0, bloqueado_hasta: null });
    expect(await intento(esc, cajera, '8024')).toBe('ok:Marta');
  });

  it('intentos simultáneos del mismo usuario se cuentan uno por uno', async () => {
    const resultados = await Promise.all(Array.from({ length: 8 }, () => intento(esc, cajera, MALO)));
    expect(resultados).toEqual([
      'pin_incorrecto',
      'pin_incorrecto',
      'pin_incorrecto',
      'pin_incorrecto',
      'pin_bloqueado',
      'pin_bloqueado',
      'pin_bloqueado',
      'pin_bloqueado',
    ]);
    expect((await estado(cajera)).bloqueado_hasta).not.toBeNull();
    // Aun con el bloqueo en camino, el PIN correcto enviado junto no se cuela.
    esc.reloj.avanzar(300_000);
    const mezcla = await Promise.all([...Array.from({ length: 5 }, () => intento(esc, cajera, MALO)), intento(esc, cajera, PIN)]);
    expect(mezcla.at(-1)).toBe('pin_bloqueado');
  });

  it('usuario dado de baja, inexistente o sin PIN: la misma respuesta y nada guardado', async () => {
    await anularUsuario({ ...esc.como(DUENO), usuarioId: cajera, motivo: 'Ya no trabaja aquí' }, esc.deps);
    await esc.ejecutar("UPDATE usuario SET hash_pin = NULL WHERE id = ? AND rol = 'dueno'", [DUENO]);
    const antes = await huella(esc);
    for (const id of [cajera, '01900000-0000-7000-8000-0000000000ff', DUENO]) {
      expect(await intento(esc, id, PIN)).toBe('pin_incorrecto');
      expect(await intento(esc, id, MALO)).toBe('pin_incorrecto');
    }
    expect(await huella(esc)).toEqual(antes);
    expect((await esc.filas('SELECT intentos_pin FROM usuario WHERE id = ?', [cajera]))[0]).toEqual({ intentos_pin: 0 });
    await esc.ejecutar('UPDATE usuario SET hash_pin = (SELECT hash_pin FROM usuario WHERE id = ?) WHERE id = ?', [cajera, DUENO]);
  });

  it('un hash guardado dañado o hecho a mano sube el texto del host tal cual', async () => {
    const [{ hash_pin: bueno }] = (await esc.filas('SELECT hash_pin FROM usuario WHERE id = ?', [cajera])) as [{ hash_pin: string }];
    const casos: [string, string][] = [
      [bueno.replace('m=19456', 'm=4194304'), 'hash de PIN con parámetros mayores que los de este programa'],
      [bueno.replace('t=2', 't=4000000'), 'hash de PIN con parámetros mayores que los de este programa'],
      ['no-es-un-hash', 'hash de PIN mal formado: no empieza con $'],
    ];
    for (const [hash, texto] of casos) {
      await esc.ejecutar('UPDATE usuario SET hash_pin = ? WHERE id = ?', [hash, cajera]);
      await expect(entrarConPin({ negocioId: NEGOCIO, usuarioId: cajera, pin: PIN }, esc.deps)).rejects.toBe(texto);
    }
    // Sin sal ni salida no es error: es un PIN que no corresponde.
    await esc.ejecutar('UPDATE usuario SET hash_pin = ? WHERE id = ?', ['$argon2id$v=19$m=19456,t=2,p=1', cajera]);
    expect(await intento(esc, cajera, PIN)).toBe('pin_incorrecto');
  });
});
