import { describe, expect, it } from 'vitest';
import { ErrorDominio } from './errores';
import {
  accionesSensibles,
  claveAccion,
  esClaveAsignable,
  exigirPermiso,
  nivelDe,
  permisosDueno,
  puedeEscribir,
  puedeHacer,
  puedeOtorgar,
  puedeVer,
  resolverAutorizacion,
  type LectorUsuarios,
  type Nivel,
  type Permisos,
} from './permisos';

const vacio: Permisos = { esDueno: false, niveles: {} };
const cajero: Permisos = {
  esDueno: false,
  niveles: {
    'terminal.venta': 'escritura',
    'caja.corte': 'lectura',
    'clientes.clientes': 'sin_acceso',
    // Un rol no puede llevar esta clave; si aparece, no cuenta.
    'configuracion.mis-datos': 'escritura',
    'accion.abrir_cajon': 'escritura',
  },
};

describe('puedeVer y puedeEscribir', () => {
  // [quién, clave, puede ver, puede escribir]
  const matriz: [string, Permisos, string, boolean, boolean][] = [
    ['dueño', permisosDueno, 'terminal.venta', true, true],
    ['dueño', permisosDueno, 'configuracion.mis-datos', true, true],
    ['dueño', permisosDueno, 'cuentas.eliminar-cuenta', true, true],
    ['dueño', permisosDueno, 'configuracion.ayuda', true, true],
    ['dueño', permisosDueno, 'accion.dar_descuentos', true, true],
    ['sin niveles', vacio, 'cuentas.mi-cuenta', true, true],
    ['sin niveles', vacio, 'configuracion.ayuda', true, false],
    ['sin niveles', vacio, 'terminal.venta', false, false],
    ['sin niveles', vacio, 'configuracion.mis-datos', false, false],
    ['sin niveles', vacio, 'cuentas.eliminar-cuenta', false, false],
    ['sin niveles', vacio, 'accion.abrir_cajon', false, false],
    ['cajero', cajero, 'terminal.venta', true, true],
    ['cajero', cajero, 'caja.corte', true, false],
    ['cajero', cajero, 'clientes.clientes', false, false],
    ['cajero', cajero, 'caja.apertura', false, false],
    ['cajero', cajero, 'configuracion.mis-datos', false, false],
    ['cajero', cajero, 'configuracion.ayuda', true, false],
    ['cajero', cajero, 'cuentas.mi-cuenta', true, true],
    ['cajero', cajero, 'accion.abrir_cajon', true, true],
    // Nombres del prototipo no son claves con nivel.
    ['cajero', cajero, 'constructor', false, false],
    ['cajero', cajero, '__proto__', false, false],
  ];

  it.each(matriz)('%s en %s: ver %s, escribir %s', (_quien, permisos, clave, ver, escribir) => {
    expect(puedeVer(permisos, clave)).toBe(ver);
    expect(puedeEscribir(permisos, clave)).toBe(escribir);
  });

  it('un nivel que no es nivel cuenta como sin acceso', () => {
    const raro = { esDueno: false, niveles: { 'caja.corte': 'total' as Nivel } };
    expect(nivelDe(raro, 'caja.corte')).toBe('sin_acceso');
    expect(puedeVer(raro, 'caja.corte')).toBe(false);
  });
});

describe('acciones sensibles', () => {
  it('son seis, en el orden del editor de roles, con claves "accion."', () => {
    expect(accionesSensibles).toEqual([
      'anular_ventas',
      'dar_descuentos',
      'cambiar_precios',
      'ajustar_inventario',
      'autorizar_credito',
      'abrir_cajon',
    ]);
    expect(claveAccion('dar_descuentos')).toBe('accion.dar_descuentos');
  });

  it('puedeHacer es escribir en la clave de la acción', () => {
    expect(puedeHacer(cajero, 'abrir_cajon')).toBe(true);
    expect(puedeHacer(cajero, 'dar_descuentos')).toBe(false);
    expect(puedeHacer({ esDueno: false, niveles: { 'accion.dar_descuentos': 'lectura' } }, 'dar_descuentos')).toBe(false);
    expect(puedeHacer(permisosDueno, 'anular_ventas')).toBe(true);
  });
});

describe('esClaveAsignable', () => {
  it.each([
    ['cuentas.mi-cuenta', false],
    ['configuracion.ayuda', false],
    ['cuentas.eliminar-cuenta', false],
    ['configuracion.mis-datos', false],
    ['terminal.venta', true],
    ['cuentas.usuarios-roles', true],
    ['accion.abrir_cajon', true],
  ])('%s: %s', (clave, asignable) => {
    expect(esClaveAsignable(clave)).toBe(asignable);
  });
});

describe('puedeOtorgar', () => {
  const encargado: Permisos = { esDueno: false, niveles: { 'caja.corte': 'lectura', 'terminal.venta': 'escritura' } };

  it.each<[string, Permisos, Record<string, unknown>, boolean]>([
    ['el dueño da cualquier cosa', permisosDueno, { 'caja.corte': 'escritura', 'x.y': 'escritura' }, true],
    ['no da escritura sobre lo que solo lee', encargado, { 'caja.corte': 'escritura' }, false],
    ['sí da sin acceso sobre lo que lee', encargado, { 'caja.corte': 'sin_acceso' }, true],
    ['da lectura sobre lo que lee', encargado, { 'caja.corte': 'lectura' }, true],
    ['da lectura sobre lo que escribe', encargado, { 'terminal.venta': 'lectura', 'caja.corte': 'lectura' }, true],
    ['no da lectura de lo que no tiene', encargado, { 'clientes.clientes': 'lectura' }, false],
    ['un mapa vacío siempre', vacio, {}, true],
    ['una clave mala entre buenas lo tumba todo', encargado, { 'caja.corte': 'lectura', 'caja.apertura': 'escritura' }, false],
    ['un nivel desconocido no se otorga', encargado, { 'terminal.venta': 'total' }, false],
  ])('%s', (_caso, permisos, pedido, resultado) => {
    expect(puedeOtorgar(permisos, pedido)).toBe(resultado);
  });
});

interface UsuarioFalso {
  anuladoEn: string | null;
  permisos: Permisos;
}

/** Repositorio en memoria que anota lo que se le pidió. */
function repositorio(usuarios: Record<string, UsuarioFalso>, negocio = 'n1'): LectorUsuarios & { llamadas: string[] } {
  const llamadas: string[] = [];
  return {
    llamadas,
    async buscarUsuario(negocioId, usuarioId) {
      llamadas.push(`buscar ${negocioId} ${usuarioId}`);
      if (negocioId !== negocio) return null;
      const u = usuarios[usuarioId];
      return u ? { anuladoEn: u.anuladoEn } : null;
    },
    async leerPermisos(negocioId, usuarioId) {
      llamadas.push(`permisos ${negocioId} ${usuarioId}`);
      const u = negocioId === negocio ? usuarios[usuarioId] : undefined;
      return u && u.anuladoEn === null ? u.permisos : { esDueno: false, niveles: {} };
    },
  };
}

const lector: Permisos = { esDueno: false, niveles: { 'terminal.venta': 'lectura' } };
const supervisor: Permisos = { esDueno: false, niveles: { 'accion.dar_descuentos': 'escritura' } };
const usuarios = {
  dueno: { anuladoEn: null, permisos: permisosDueno },
  cajero: { anuladoEn: null, permisos: cajero },
  lector: { anuladoEn: null, permisos: lector },
  baja: { anuladoEn: '2025-01-01T00:00:00.000Z', permisos: cajero },
  supervisor: { anuladoEn: null, permisos: supervisor },
  supervisorBaja: { anuladoEn: '2025-01-01T00:00:00.000Z', permisos: supervisor },
};

async function codigoDe(promesa: Promise<unknown>): Promise<string> {
  try {
    await promesa;
    return 'pasa';
  } catch (e) {
    if (e instanceof ErrorDominio) return e.codigo;
    throw e;
  }
}

describe('exigirPermiso', () => {
  it.each([
    ['dueño', 'dueno', 'n1', 'configuracion.mis-datos', 'pasa'],
    ['cajero que escribe', 'cajero', 'n1', 'terminal.venta', 'pasa'],
    ['cajero que solo lee', 'cajero', 'n1', 'caja.corte', 'sin_permiso'],
    ['lectura en la venta no vende', 'lector', 'n1', 'terminal.venta', 'sin_permiso'],
    ['usuario dado de baja con el nivel', 'baja', 'n1', 'terminal.venta', 'sin_permiso'],
    ['usuario que no existe', 'nadie', 'n1', 'cuentas.mi-cuenta', 'sin_permiso'],
    ['usuario de otro negocio', 'cajero', 'n2', 'terminal.venta', 'sin_permiso'],
    ['mi cuenta la escribe cualquiera vigente', 'lector', 'n1', 'cuentas.mi-cuenta', 'pasa'],
    ['la ayuda no es para escribir', 'lector', 'n1', 'configuracion.ayuda', 'sin_permiso'],
  ])('%s: %s', async (_caso, actorId, negocioId, clave, resultado) => {
    const repo = repositorio(usuarios);
    expect(await codigoDe(exigirPermiso({ negocioId, actorId }, repo, clave))).toBe(resultado);
  });

  it('devuelve los permisos leídos para las revisiones siguientes', async () => {
    const repo = repositorio(usuarios);
    await expect(exigirPermiso({ negocioId: 'n1', actorId: 'cajero' }, repo, 'terminal.venta')).resolves.toBe(cajero);
    expect(repo.llamadas).toEqual(['buscar n1 cajero', 'permisos n1 cajero']);
  });

  it('un usuario dado de baja se rechaza sin leer sus niveles', async () => {
    const repo = repositorio(usuarios);
    await codigoDe(exigirPermiso({ negocioId: 'n1', actorId: 'baja' }, repo, 'terminal.venta'));
    expect(repo.llamadas).toEqual(['buscar n1 baja']);
  });

  it('una falla al leer usuarios sube sin cambiar', async () => {
    const roto: LectorUsuarios = {
      buscarUsuario: () => Promise.reject('database is locked'),
      leerPermisos: () => Promise.reject('no debe llegar'),
    };
    await expect(exigirPermiso({ negocioId: 'n1', actorId: 'x' }, roto, 'terminal.venta')).rejects.toBe('database is locked');
  });
});

describe('resolverAutorizacion', () => {
  const daDescuentos = (p: Permisos) => puedeHacer(p, 'dar_descuentos');

  it.each<[string, string, Permisos, string | null | undefined, string | null]>([
    ['el actor con el derecho queda a su nombre', 'supervisor', supervisor, undefined, 'supervisor'],
    ['el actor con el derecho no necesita a nadie más', 'supervisor', supervisor, 'cajero', 'supervisor'],
    ['el dueño como actor', 'dueno', permisosDueno, null, 'dueno'],
    ['sin derecho y sin autorizador: nadie', 'cajero', cajero, null, null],
    ['sin derecho y autorizador vacío: nadie', 'cajero', cajero, '', null],
    ['autorizador vigente con el derecho', 'cajero', cajero, 'supervisor', 'supervisor'],
    ['el dueño autoriza', 'cajero', cajero, 'dueno', 'dueno'],
    ['autorizador sin el derecho', 'cajero', cajero, 'lector', null],
    ['autorizador dado de baja aunque su rol tenga el derecho', 'cajero', cajero, 'supervisorBaja', null],
    ['autorizador que no existe', 'cajero', cajero, 'fantasma', null],
  ])('%s', async (_caso, actorId, permisosActor, autorizadorId, resultado) => {
    const repo = repositorio(usuarios);
    const quien = await resolverAutorizacion({ negocioId: 'n1', actorId }, permisosActor, autorizadorId, daDescuentos, repo);
    expect(quien).toBe(resultado);
  });

  it('usa los permisos del actor que se le pasan, sin volver a leerlos', async () => {
    const repo = repositorio(usuarios);
    await resolverAutorizacion({ negocioId: 'n1', actorId: 'cajero' }, supervisor, null, daDescuentos, repo);
    expect(repo.llamadas).toEqual([]);
  });

  it('busca al autorizador en el negocio del actor', async () => {
    const repo = repositorio(usuarios);
    const quien = await resolverAutorizacion({ negocioId: 'n2', actorId: 'cajero' }, cajero, 'supervisor', daDescuentos, repo);
    expect(quien).toBeNull();
    expect(repo.llamadas).toEqual(['buscar n2 supervisor']);
  });
});
