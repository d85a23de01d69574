// Quién responde por un descuento, un fiado de más o una cancelación: el actor
// con el derecho, o quien autorizó si sigue vigente y tiene el derecho.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { ErrorDominio } from '../../src/nucleo';
import {
  anularUsuario,
  autorizarAccion,
  crearUsuario,
  hayQuienAutorice,
  listarUsuarios,
  type AccionAutorizable,
} from '../../src/modulos/usuarios';
import { abrirEscenario, DUENO, NEGOCIO, type Escenario } from '../ayudantes/escenarios/usuarios';

describe('autorizarAccion', () => {
  let esc: Escenario;
  const u: Record<string, string> = {};

  beforeAll(async () => {
    esc = await abrirEscenario();
    const alta = async (nombre: string, rolId: string) =>
      (await crearUsuario({ ...esc.como(DUENO), nombre, rolId, pin: '1357' }, esc.deps)).id;
    u.supervisor = await alta('Sergio', esc.roles.supervisor);
    u.supervisorBaja = await alta('Silvia', esc.roles.supervisor);
    u.cajero = await alta('Carla', esc.roles.cajero);
    u.cajero2 = await alta('Ciro', esc.roles.cajero);
    await anularUsuario({ ...esc.como(DUENO), usuarioId: u.supervisorBaja, motivo: 'Se fue' }, esc.deps);
    u.dueno = DUENO;
  });
  afterAll(async () => {
    await esc.cerrar();
  });

  async function resolver(tipo: AccionAutorizable, actor: string, autorizador: string | null) {
    const permisos = await esc.deps.repositorio.leerPermisos(NEGOCIO, u[actor]!);
    try {
      const r = await autorizarAccion(tipo, { negocioId: NEGOCIO, actorId: u[actor]! }, permisos, autorizador && u[autorizador], esc.deps.repositorio);
      const nombre = (id: string | null) => (id === null ? null : Object.keys(u).find((k) => u[k] === id));
      return { registra: nombre(r.usuarioId), atendio: nombre(r.atendio) };
    } catch (e) {
      if (e instanceof ErrorDominio) return e.codigo;
      throw e;
    }
  }

  // actor, quien autoriza, y lo que resulta en descuento, crédito y cancelación.
  const casos: [string, string | null, unknown, unknown, unknown][] = [
    // El actor tiene el derecho: responde él; solo el crédito nombra siempre al cajero.
    ['supervisor', null, { registra: 'supervisor', atendio: null }, { registra: 'supervisor', atendio: 'supervisor' }, { registra: 'supervisor', atendio: null }],
    ['supervisor', 'cajero', { registra: 'supervisor', atendio: null }, { registra: 'supervisor', atendio: 'supervisor' }, { registra: 'supervisor', atendio: null }],
    // Autoriza otro con el derecho.
    ['cajero', 'supervisor', { registra: 'supervisor', atendio: 'cajero' }, { registra: 'supervisor', atendio: 'cajero' }, { registra: 'supervisor', atendio: 'cajero' }],
    ['cajero', 'dueno', { registra: 'dueno', atendio: 'cajero' }, { registra: 'dueno', atendio: 'cajero' }, { registra: 'dueno', atendio: 'cajero' }],
    // Nadie, o alguien sin el derecho, o alguien dado de baja.
    ['cajero', null, 'sin_permiso', 'credito_excedido', 'sin_permiso'],
    ['cajero', 'cajero2', 'sin_permiso', 'credito_excedido', 'sin_permiso'],
    ['cajero', 'supervisorBaja', 'sin_permiso', 'credito_excedido', 'sin_permiso'],
  ];

  it.each(casos)('%s con autorización de %s', async (actor, autorizador, descuento, credito, anulacion) => {
    expect(await resolver('descuento', actor, autorizador)).toEqual(descuento);
    expect(await resolver('credito', actor, autorizador)).toEqual(credito);
    expect(await resolver('anulacion', actor, autorizador)).toEqual(anulacion);
  });

  it('hay quien autorice: otro usuario vigente con PIN', async () => {
    const usuarios = await listarUsuarios(esc.adaptador, NEGOCIO);
    expect(hayQuienAutorice({ usuario: { id: u.cajero! }, usuarios })).toBe(true);
    const soloDuenoYCajero = usuarios.filter((l) => l.id === DUENO || l.id === u.cajero);
    expect(hayQuienAutorice({ usuario: { id: u.cajero! }, usuarios: soloDuenoYCajero })).toBe(true);
    const duenoSinPin = soloDuenoYCajero.map((l) => (l.id === DUENO ? { ...l, tienePin: false } : l));
    expect(hayQuienAutorice({ usuario: { id: u.cajero! }, usuarios: duenoSinPin })).toBe(false);
    expect(usuarios.some((l) => l.id === u.supervisorBaja)).toBe(false);
  });
});
