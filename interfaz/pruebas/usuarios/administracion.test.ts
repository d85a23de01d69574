// Alta y cambios de usuarios contra el host real: guardias por actor y objetivo,
// lo que queda en usuario, bitácora y cola, y que nada del PIN llegue a la bitácora.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { ErrorDominio } from '../../src/nucleo';
import { leerNegocioDelEquipo } from '../../src/modulos/equipo';
import { anularUsuario, cambiarNombreUsuario, cambiarRolUsuario, crearRol, crearUsuario, definirPin, leerPermisos, listarUsuarios, nivelesSupervisor, restablecerPin, vincularEquipoANegocio, anularRol } from '../../src/modulos/usuarios';
import { abrirEscenario, DUENO, huella, NEGOCIO, PIN_DUENO, type Escenario } from '../ayudantes/escenarios/usuarios';

async function resultado(p: Promise<unknown>): Promise<string> {
  try {
    await p;
    return 'ok';
  } catch (e) {
    if (e instanceof ErrorDominio) return e.codigo;
    throw e;
  }
}

describe('guardias de la administración de usuarios', () => {
  let esc: Escenario;
  let encargado: string; // Supervisor con permiso de usuarios y roles
  let cajero: string; // sin permiso de usuarios y roles
  let contadora: string; // tiene algo que el encargado no tiene
  let auxiliar: string; // rol con menos que el cajero

  beforeAll(async () => {
    esc = await abrirEscenario();
    const dueno = esc.como(DUENO);
    const { id: rolEncargado } = await crearRol(
      { ...dueno, nombre: 'Encargado', niveles: { ...nivelesSupervisor(), 'cuentas.usuarios-roles': 'escritura' } },
      esc.deps,
    );
    const { id: rolContadora } = await crearRol({ ...dueno, nombre: 'Contadora', niveles: { 'contabilidad.gastos': 'escritura' } }, esc.deps);
    ({ id: auxiliar } = await crearRol({ ...dueno, nombre: 'Auxiliar', niveles: { 'terminal.venta': 'escritura' } }, esc.deps));
    const alta = async (nombre: string, rolId: string) =>
      (await crearUsuario({ ...dueno, nombre, rolId, pin: '1357' }, esc.deps)).id;
    encargado = await alta('Beto', rolEncargado);
    cajero = await alta('Carla', esc.roles.cajero);
    contadora = await alta('Dora', rolContadora);
  });
  afterAll(async () => {
    await esc.cerrar();
  });

  type Operacion = 'restablecerPin' | 'cambiarNombre' | 'cambiarRol' | 'anular';
  const operar = (op: Operacion, actorId: string, usuarioId: string) => {
    const ctx = esc.como(actorId);
    switch (op) {
      case 'restablecerPin':
        return restablecerPin({ ...ctx, usuarioId, pin: '9630' }, esc.deps);
      case 'cambiarNombre':
        return cambiarNombreUsuario({ ...ctx, usuarioId, nombre: `Otro nombre ${actorId.slice(-4)}` }, esc.deps);
      case 'cambiarRol':
        return cambiarRolUsuario({ ...ctx, usuarioId, rolId: auxiliar }, esc.deps);
      case 'anular':
        return anularUsuario({ ...ctx, usuarioId, motivo: 'Se fue' }, esc.deps);
    }
  };

  // Cada renglón: actor, objetivo y el resultado de las cuatro operaciones en orden.
  // "nuevo" es un cajero creado para ese renglón, porque las que pasan lo cambian.
  const tabla: [string, string, [string, string, string, string]][] = [
    ['dueño', 'dueño', ['ok', 'ok', 'no_se_cambia_dueno', 'no_se_anula_dueno']],
    ['dueño', 'nuevo', ['ok', 'ok', 'ok', 'ok']],
    ['encargado', 'dueño', ['sin_permiso', 'sin_permiso', 'sin_permiso', 'sin_permiso']],
    ['encargado', 'sí mismo', ['sin_permiso', 'sin_permiso', 'sin_permiso', 'sin_permiso']],
    ['encargado', 'nuevo', ['ok', 'ok', 'ok', 'ok']],
    ['encargado', 'contadora', ['sin_permiso', 'sin_permiso', 'sin_permiso', 'sin_permiso']],
    ['cajero', 'nuevo', ['sin_permiso', 'sin_permiso', 'sin_permiso', 'sin_permiso']],
    ['cajero', 'sí mismo', ['sin_permiso', 'sin_permiso', 'sin_permiso', 'sin_permiso']],
  ];

  it.each(tabla)('%s sobre %s', async (actorNombre, objetivoNombre, esperados) => {
    const actor = { dueño: DUENO, encargado, cajero }[actorNombre]!;
    const objetivo =
      objetivoNombre === 'nuevo'
        ? (await crearUsuario({ ...esc.como(DUENO), nombre: 'Nuevo', rolId: esc.roles.cajero, pin: '1357' }, esc.deps)).id
        : objetivoNombre === 'sí mismo'
          ? actor
          : { dueño: DUENO, contadora }[objetivoNombre]!;
    const ops: Operacion[] = ['restablecerPin', 'cambiarNombre', 'cambiarRol', 'anular'];
    const obtenidos: string[] = [];
    for (const op of ops) {
      const antes = await huella(esc);
      const r = await resultado(operar(op, actor, objetivo));
      obtenidos.push(r);
      if (r !== 'ok') expect(await huella(esc), `${op} rehusada no escribe`).toEqual(antes);
    }
    expect(obtenidos).toEqual(esperados);
  });

  it('quien gestiona usuarios no restablece su propio PIN, pero sí lo define', async () => {
    expect(await resultado(restablecerPin({ ...esc.como(encargado), usuarioId: encargado, pin: '4826' }, esc.deps))).toBe('sin_permiso');
    await definirPin({ ...esc.como(encargado), pin: '4826' }, esc.deps);
    const [b] = await esc.filas("SELECT accion, entidad_id, valor_anterior, valor_nuevo FROM bitacora_auditoria ORDER BY id DESC LIMIT 1");
    expect(b).toEqual({ accion: 'definir_pin', entidad_id: encargado, valor_anterior: null, valor_nuevo: null });
  });

  it('crear usuario: guardias, validación y lo que guarda', async () => {
    const dueno = esc.como(DUENO);
    const casos: [Parameters<typeof crearUsuario>[0], string][] = [
      [{ ...esc.como(cajero), nombre: 'Eva', rolId: esc.roles.cajero, pin: '1357' }, 'sin_permiso'],
      [{ ...dueno, nombre: '   ', rolId: esc.roles.cajero, pin: '1357' }, 'nombre_invalido'],
      [{ ...dueno, nombre: 'x'.repeat(81), rolId: esc.roles.cajero, pin: '1357' }, 'nombre_invalido'],
      [{ ...dueno, nombre: 'Eva', rolId: esc.roles.cajero, pin: '1234' }, 'pin_invalido'],
      [{ ...dueno, nombre: 'Eva', rolId: 'no-existe', pin: '1357' }, 'rol_no_encontrado'],
      // El encargado no puede dar un rol con algo que él no tiene.
      [{ ...esc.como(encargado), nombre: 'Eva', rolId: (await listarUsuarios(esc.adaptador, NEGOCIO)).find((u) => u.id === contadora)!.rolId!, pin: '1357' }, 'sin_permiso'],
    ];
    const antes = await huella(esc);
    for (const [entrada, codigo] of casos) expect(await resultado(crearUsuario(entrada, esc.deps))).toBe(codigo);
    expect(await huella(esc)).toEqual(antes);

    // 80 caracteres aunque sean emojis de dos unidades: los cuenta como la base.
    const nombre = '😀'.repeat(80);
    const { id } = await crearUsuario({ ...esc.como(encargado), nombre: `  ${nombre} `, rolId: esc.roles.cajero, pin: '1357' }, esc.deps);
    const [u] = await esc.filas('SELECT nombre, rol, rol_id, intentos_pin, bloqueado_hasta, anulado_en, version, hash_pin FROM usuario WHERE id = ?', [id]);
    expect(u).toMatchObject({ nombre, rol: 'cajero', rol_id: esc.roles.cajero, intentos_pin: 0, bloqueado_hasta: null, anulado_en: null, version: 1 });
    expect(String(u!.hash_pin)).toMatch(/^\$argon2id\$v=19\$m=19456,t=2,p=1\$/);
    const [b] = await esc.filas('SELECT id, usuario_id, accion, entidad, entidad_id, valor_nuevo FROM bitacora_auditoria WHERE entidad_id = ?', [id]);
    expect(b).toMatchObject({ usuario_id: encargado, accion: 'crear_usuario', entidad: 'usuario', valor_nuevo: JSON.stringify({ nombre, rol: 'Cajero' }) });
    const cola = await esc.filas('SELECT entidad, entidad_id, operacion FROM cola_cambios WHERE creado_en = (SELECT creado_en FROM bitacora_auditoria WHERE id = ?) AND entidad_id IN (?, ?) ORDER BY id', [b!.id as string, id, b!.id as string]);
    expect(cola).toEqual([
      { entidad: 'usuario', entidad_id: id, operacion: 'crear' },
      { entidad: 'bitacora_auditoria', entidad_id: b!.id, operacion: 'crear' },
    ]);
  });

  it('el dueño sin PIN no crea usuarios', async () => {
    const otro = await abrirEscenario({ pinDueno: false });
    try {
      expect(await resultado(crearUsuario({ ...otro.como(DUENO), nombre: 'Eva', rolId: otro.roles.cajero, pin: '1357' }, otro.deps))).toBe('dueno_sin_pin');
    } finally {
      await otro.cerrar();
      esc.activar();
    }
  });

  it('cambios sin efecto no escriben; los que sí, con sus valores', async () => {
    const dueno = esc.como(DUENO);
    const { id } = await crearUsuario({ ...dueno, nombre: 'Fidel', rolId: esc.roles.cajero, pin: '1357' }, esc.deps);
    const antes = await huella(esc);
    await cambiarNombreUsuario({ ...dueno, usuarioId: id, nombre: '  Fidel  ' }, esc.deps);
    await cambiarRolUsuario({ ...dueno, usuarioId: id, rolId: esc.roles.cajero }, esc.deps);
    expect(await huella(esc)).toEqual(antes);

    await cambiarNombreUsuario({ ...dueno, usuarioId: id, nombre: 'Fidel Ruiz' }, esc.deps);
    await esc.ejecutar('UPDATE usuario SET rol_id = NULL WHERE id = ?', [id]);
    await cambiarRolUsuario({ ...dueno, usuarioId: id, rolId: esc.roles.supervisor }, esc.deps);
    await anularUsuario({ ...dueno, usuarioId: id, motivo: '  Renunció  ' }, esc.deps);
    const bitacora = await esc.filas('SELECT accion, valor_anterior, valor_nuevo, motivo FROM bitacora_auditoria WHERE entidad_id = ? ORDER BY id', [id]);
    expect(bitacora.slice(1)).toEqual([
      { accion: 'cambiar_nombre_usuario', valor_anterior: '{"nombre":"Fidel"}', valor_nuevo: '{"nombre":"Fidel Ruiz"}', motivo: null },
      { accion: 'cambiar_rol_usuario', valor_anterior: '{"rolId":""}', valor_nuevo: JSON.stringify({ rolId: esc.roles.supervisor }), motivo: null },
      { accion: 'anular_usuario', valor_anterior: '{"nombre":"Fidel Ruiz","rol":"cajero"}', valor_nuevo: null, motivo: 'Renunció' },
    ]);
    const [u] = await esc.filas('SELECT version, anulado_por, motivo_anulacion, anulado_en IS NOT NULL AS anulado FROM usuario WHERE id = ?', [id]);
    expect(u).toEqual({ version: 4, anulado_por: DUENO, motivo_anulacion: 'Renunció', anulado: 1 });
    expect((await listarUsuarios(esc.adaptador, NEGOCIO)).some((l) => l.id === id)).toBe(false);
    expect(await resultado(anularUsuario({ ...dueno, usuarioId: id, motivo: 'otra vez' }, esc.deps))).toBe('usuario_no_encontrado');
    expect(await resultado(anularUsuario({ ...dueno, usuarioId: cajero, motivo: '   ' }, esc.deps))).toBe('motivo_requerido');
  });

  it('el nombre del dueño solo lo cambia el dueño', async () => {
    expect(await resultado(cambiarNombreUsuario({ ...esc.como(encargado), usuarioId: DUENO, nombre: 'Rosa M.' }, esc.deps))).toBe('sin_permiso');
    await cambiarNombreUsuario({ ...esc.como(DUENO), usuarioId: DUENO, nombre: 'Rosa M.' }, esc.deps);
    expect((await listarUsuarios(esc.adaptador, NEGOCIO))[0]).toMatchObject({ id: DUENO, nombre: 'Rosa M.', rolNombre: 'Dueño', tienePin: true });
  });

  it('la lista: dueño primero, luego por nombre, con el nombre del rol o "Sin rol"', async () => {
    await esc.ejecutar(
      "INSERT INTO usuario (id, negocio_id, nombre, rol, creado_en) VALUES ('01900000-0000-7000-8000-000000000aaa', ?, 'Abel', 'cajero', '2025-01-01T00:00:00.000Z')",
      [NEGOCIO],
    );
    const lista = await listarUsuarios(esc.adaptador, NEGOCIO);
    expect(lista[0]!.rolNombre).toBe('Dueño');
    const resto = lista.slice(1).map((u) => u.nombre);
    expect(resto).toEqual([...resto].sort());
    expect(lista.find((u) => u.nombre === 'Abel')).toMatchObject({ rolNombre: 'Sin rol', rolId: null, tienePin: false });
    expect(lista.find((u) => u.id === cajero)).toMatchObject({ rolNombre: 'Cajero', tienePin: true });
  });

  it('un usuario cuyo rol se dio de baja ya no tiene permisos', async () => {
    const dueno = esc.como(DUENO);
    const { id: rolTemporal } = await crearRol({ ...dueno, nombre: 'Temporal', niveles: { 'cuentas.usuarios-roles': 'escritura' } }, esc.deps);
    const { id } = await crearUsuario({ ...dueno, nombre: 'Gil', rolId: rolTemporal, pin: '1357' }, esc.deps);
    expect((await leerPermisos(esc.adaptador, NEGOCIO, id)).niveles).toEqual({ 'cuentas.usuarios-roles': 'escritura' });
    // Se da de baja el rol saltándose la regla de "sin usuarios", como llegaría de otra computadora.
    await esc.ejecutar("UPDATE rol SET anulado_en = '2025-01-01T00:00:00.000Z', anulado_por = ?, motivo_anulacion = 'x' WHERE id = ?", [DUENO, rolTemporal]);
    expect(await leerPermisos(esc.adaptador, NEGOCIO, id)).toEqual({ esDueno: false, niveles: {} });
    expect(await resultado(restablecerPin({ ...esc.como(id), usuarioId: cajero, pin: '9630' }, esc.deps))).toBe('sin_permiso');
    expect(await resultado(anularRol({ ...dueno, rolId: rolTemporal, motivo: 'x' }, esc.deps))).toBe('rol_no_encontrado');
  });

  it('ninguna fila de bitácora lleva un PIN ni un hash de PIN', async () => {
    const pines = ['1357', '9630', '4826', PIN_DUENO, '8024'];
    const filas = await esc.filas('SELECT valor_anterior, valor_nuevo, motivo FROM bitacora_auditoria');
    expect(filas.length).toBeGreaterThan(10);
    const hashes = (await esc.filas('SELECT hash_pin FROM usuario WHERE hash_pin IS NOT NULL')).map((f) => String(f.hash_pin));
    for (const f of filas) {
      const texto = JSON.stringify(f);
      expect(texto).not.toMatch(/argon2|pin/i);
      for (const p of pines) expect(texto).not.toContain(p);
      for (const h of hashes) expect(texto).not.toContain(h.slice(-43));
    }
  });
});

describe('vincularEquipoANegocio', () => {
  let esc: Escenario;
  beforeAll(async () => {
    esc = await abrirEscenario();
  });
  afterAll(async () => {
    await esc.cerrar();
  });

  it('otro negocio no cambia nada; el mismo dos veces encola una sola vez', async () => {
    const antes = await huella(esc);
    const otro = { negocio: { id: 'b', nombre: 'Otro' }, dueno: { id: 'd2', nombre: 'Otra' }, ahora: esc.reloj() };
    expect(await vincularEquipoANegocio(esc.adaptador, otro)).toBe('otro_negocio');
    expect(await huella(esc)).toEqual(antes);

    const mismo = { negocio: { id: NEGOCIO, nombre: 'Nombre nuevo' }, dueno: { id: DUENO, nombre: 'Otra' }, ahora: esc.reloj() };
    expect(await vincularEquipoANegocio(esc.adaptador, mismo)).toBe('listo');
    expect(await huella(esc)).toEqual(antes);
    expect(await leerNegocioDelEquipo(esc.adaptador)).toEqual({ id: NEGOCIO, nombre: 'Abarrotes La Esquina' });
    const cola = await esc.filas("SELECT entidad, entidad_id, operacion FROM cola_cambios WHERE entidad IN ('negocio', 'usuario') AND entidad_id IN (?, ?) AND operacion = 'crear' ORDER BY id", [NEGOCIO, DUENO]);
    expect(cola).toEqual([
      { entidad: 'negocio', entidad_id: NEGOCIO, operacion: 'crear' },
      { entidad: 'usuario', entidad_id: DUENO, operacion: 'crear' },
    ]);
    expect(await esc.filas("SELECT count(*) AS n FROM bitacora_auditoria WHERE accion NOT IN ('definir_pin')")).toEqual([{ n: 0 }]);
  });
});
