// Roles contra el host real: los roles base una sola vez con el paso de los
// usuarios de antes, y los límites de quien reparte permisos al crear y editar.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { crearGeneradorId, ErrorDominio } from '../../src/nucleo';
import {
  anularRol,
  crearRol,
  crearRolesBase,
  crearUsuario,
  editarRol,
  leerPermisos,
  listarRoles,
  nivelesCajero,
  nivelesSupervisor,
} from '../../src/modulos/usuarios';
import { abrirEscenario, DUENO, huella, NEGOCIO, ROLES_BASE, type Escenario } from '../ayudantes/escenarios/usuarios';

async function resultado(p: Promise<unknown>): Promise<string> {
  try {
    await p;
    return 'ok';
  } catch (e) {
    if (e instanceof ErrorDominio) return `${e.codigo}: ${e.message}`;
    throw e;
  }
}
const codigo = async (p: Promise<unknown>) => (await resultado(p)).split(':')[0];

describe('crearRolesBase', () => {
  let esc: Escenario;
  beforeAll(async () => {
    esc = await abrirEscenario({ rolesBase: false, pinDueno: false });
  });
  afterAll(async () => {
    await esc.cerrar();
  });

  it('crea Supervisor y Cajero una vez y pasa a ellos a los usuarios de antes de los roles', async () => {
    const legado = [
      ['01900000-0000-7000-8000-000000000001', 'Sara', 'supervisor', null],
      ['01900000-0000-7000-8000-000000000002', 'Caro', 'cajero', null],
      ['01900000-0000-7000-8000-000000000003', 'Otra tienda', 'cajero', null, 'otro-negocio'],
    ] as const;
    for (const [id, nombre, rol, , negocio] of legado)
      await esc.ejecutar("INSERT INTO usuario (id, negocio_id, nombre, rol, hash_pin, creado_en) VALUES (?, ?, ?, ?, 'h', '2024-01-01T00:00:00.000Z')", [
        id,
        negocio ?? NEGOCIO,
        nombre,
        rol,
      ]);
    const generarId = crearGeneradorId();
    await crearRolesBase(esc.adaptador, { negocioId: NEGOCIO, roles: ROLES_BASE, generarId, ahora: esc.reloj() });

    const roles = await listarRoles(esc.adaptador, NEGOCIO);
    expect(roles.map((r) => [r.nombre, r.usuarios])).toEqual([
      ['Cajero', 1],
      ['Supervisor', 1],
    ]);
    expect(roles.find((r) => r.nombre === 'Supervisor')!.niveles).toEqual(nivelesSupervisor());
    expect(roles.find((r) => r.nombre === 'Cajero')!.niveles).toEqual(nivelesCajero());
    const usuarios = await esc.filas('SELECT u.nombre, r.nombre AS rol, u.version FROM usuario u LEFT JOIN rol r ON r.id = u.rol_id ORDER BY u.id');
    expect(usuarios).toEqual([
      { nombre: 'Sara', rol: 'Supervisor', version: 2 },
      { nombre: 'Caro', rol: 'Cajero', version: 2 },
      { nombre: 'Otra tienda', rol: null, version: 1 },
      { nombre: 'Rosa', rol: null, version: 1 },
    ]);
    const cola = await esc.filas("SELECT entidad, entidad_id FROM cola_cambios WHERE entidad IN ('rol', 'usuario') ORDER BY id");
    expect(cola).toEqual([
      { entidad: 'usuario', entidad_id: DUENO },
      ...['Supervisor', 'Cajero'].map((n) => ({ entidad: 'rol', entidad_id: roles.find((r) => r.nombre === n)!.id })),
    ]);
    expect(await esc.filas('SELECT count(*) AS n FROM bitacora_auditoria')).toEqual([{ n: 0 }]);
    expect(await esc.filas("SELECT valor FROM ajuste_dispositivo WHERE clave = 'roles_base_creados'")).toEqual([{ valor: NEGOCIO }]);

    // La segunda vez, en el mismo negocio, no cambia nada.
    const antes = await huella(esc);
    await crearRolesBase(esc.adaptador, { negocioId: NEGOCIO, roles: ROLES_BASE, generarId, ahora: esc.reloj() });
    expect(await huella(esc)).toEqual(antes);
    expect((await leerPermisos(esc.adaptador, NEGOCIO, '01900000-0000-7000-8000-000000000002')).niveles).toEqual(nivelesCajero());
  });
});

describe('crear, editar y dar de baja roles', () => {
  let esc: Escenario;
  let encargado: string;
  let rolEncargado: string;
  beforeAll(async () => {
    esc = await abrirEscenario();
    // Puede gestionar usuarios, pero en productos solo lee.
    ({ id: rolEncargado } = await crearRol(
      {
        ...esc.como(DUENO),
        nombre: 'Encargado',
        niveles: { 'cuentas.usuarios-roles': 'escritura', 'inventario.productos': 'lectura', 'caja.corte': 'escritura' },
      },
      esc.deps,
    ));
    ({ id: encargado } = await crearUsuario({ ...esc.como(DUENO), nombre: 'Beto', rolId: rolEncargado, pin: '1357' }, esc.deps));
  });
  afterAll(async () => {
    await esc.cerrar();
  });

  it('valida nombre y niveles antes de escribir', async () => {
    const dueno = esc.como(DUENO);
    const casos: [string, Record<string, unknown>, string][] = [
      ['  ', {}, 'nombre_invalido: Nombre de rol inválido'],
      ['x'.repeat(61), {}, 'nombre_invalido: Nombre de rol inválido'],
      ['A', { 'accion.abrir_cajon': 'lectura' }, 'nivel_invalido: Nivel inválido en accion.abrir_cajon'],
      ['A', { 'configuracion.mis-datos': 'escritura' }, 'clave_no_asignable: Esa opción no se puede asignar a un rol: configuracion.mis-datos'],
      ['A', { 'cuentas.mi-cuenta': 'lectura' }, 'clave_no_asignable: Esa opción no se puede asignar a un rol: cuentas.mi-cuenta'],
      ['A', { 'caja.corte': 'total' }, 'nivel_invalido: Nivel inválido: total'],
      ['Cajero', {}, 'nombre_repetido: Ya hay un rol con ese nombre'],
    ];
    const antes = await huella(esc);
    for (const [nombre, niveles, esperado] of casos) expect(await resultado(crearRol({ ...dueno, nombre, niveles }, esc.deps))).toBe(esperado);
    expect(await huella(esc)).toEqual(antes);
  });

  it('quien no es dueño no da más de lo que tiene, ni edita roles que tienen más', async () => {
    const yo = esc.como(encargado);
    expect(await codigo(crearRol({ ...yo, nombre: 'Bodega', niveles: { 'inventario.productos': 'escritura' } }, esc.deps))).toBe('sin_permiso');
    expect(await codigo(crearRol({ ...yo, nombre: 'Bodega', niveles: { 'accion.ajustar_inventario': 'escritura' } }, esc.deps))).toBe('sin_permiso');
    const { id: bodega } = await crearRol(
      { ...yo, nombre: 'Bodega', niveles: { 'inventario.productos': 'lectura', 'caja.corte': 'escritura', 'clientes.clientes': 'sin_acceso' } },
      esc.deps,
    );
    // Dentro de sus límites puede editarlo; subirlo por encima, no.
    await editarRol({ ...yo, rolId: bodega, nombre: 'Bodega', niveles: { 'caja.corte': 'lectura' } }, esc.deps);
    expect(await codigo(editarRol({ ...yo, rolId: bodega, nombre: 'Bodega', niveles: { 'inventario.productos': 'escritura' } }, esc.deps))).toBe(
      'sin_permiso',
    );
    // Un rol que ya tiene algo que él no tiene no lo edita, aunque sea para bajarle.
    expect(await codigo(editarRol({ ...yo, rolId: esc.roles.supervisor, nombre: 'Supervisor', niveles: { 'caja.corte': 'sin_acceso' } }, esc.deps))).toBe(
      'sin_permiso',
    );
    expect(await codigo(anularRol({ ...yo, rolId: esc.roles.supervisor, motivo: 'x' }, esc.deps))).toBe('sin_permiso');
    // Ni su propio rol.
    expect(await codigo(editarRol({ ...yo, rolId: rolEncargado, nombre: 'Encargado', niveles: { 'caja.corte': 'lectura' } }, esc.deps))).toBe(
      'sin_permiso',
    );
    // El dueño sí.
    await editarRol({ ...esc.como(DUENO), rolId: bodega, nombre: 'Bodega', niveles: { 'inventario.productos': 'escritura' } }, esc.deps);
  });

  it('editar guarda solo lo que cambió; sin cambios no escribe', async () => {
    const dueno = esc.como(DUENO);
    const { id } = await crearRol({ ...dueno, nombre: 'Mostrador', niveles: { 'terminal.venta': 'escritura', 'caja.corte': 'lectura' } }, esc.deps);
    const antes = await huella(esc);
    await editarRol({ ...dueno, rolId: id, nombre: ' Mostrador ', niveles: { 'terminal.venta': 'escritura', 'clientes.clientes': 'sin_acceso' } }, esc.deps);
    expect(await huella(esc)).toEqual(antes);

    await editarRol(
      { ...dueno, rolId: id, nombre: 'Mostrador', niveles: { 'terminal.venta': 'escritura', 'caja.corte': 'escritura', 'clientes.clientes': 'lectura' } },
      esc.deps,
    );
    const niveles = await esc.filas('SELECT clave, nivel, version FROM permiso_rol WHERE rol_id = ? ORDER BY clave', [id]);
    expect(niveles).toEqual([
      { clave: 'caja.corte', nivel: 'escritura', version: 2 },
      { clave: 'clientes.clientes', nivel: 'lectura', version: 1 },
      { clave: 'terminal.venta', nivel: 'escritura', version: 1 },
    ]);
    const [b] = await esc.filas("SELECT accion, entidad, valor_anterior, valor_nuevo FROM bitacora_auditoria WHERE entidad_id = ? AND accion = 'editar_rol'", [id]);
    expect(b).toEqual({
      accion: 'editar_rol',
      entidad: 'rol',
      valor_anterior: JSON.stringify({ 'caja.corte': 'lectura', 'clientes.clientes': 'sin_acceso' }),
      valor_nuevo: JSON.stringify({ 'caja.corte': 'escritura', 'clientes.clientes': 'lectura' }),
    });

    // Cambiar solo mayúsculas es un cambio, y el nombre debe quedar libre entre los demás.
    await editarRol({ ...dueno, rolId: id, nombre: 'MOSTRADOR', niveles: {} }, esc.deps);
    expect((await esc.filas('SELECT nombre, version FROM rol WHERE id = ?', [id]))[0]).toEqual({ nombre: 'MOSTRADOR', version: 3 });
    expect(await codigo(editarRol({ ...dueno, rolId: id, nombre: 'Cajero', niveles: {} }, esc.deps))).toBe('nombre_repetido');
  });

  it('dar de baja: con usuarios no; sin ellos sí, y su nombre queda libre', async () => {
    const dueno = esc.como(DUENO);
    const { id } = await crearRol({ ...dueno, nombre: 'Temporada', niveles: { 'terminal.venta': 'escritura' } }, esc.deps);
    const { id: usuario } = await crearUsuario({ ...dueno, nombre: 'Iris', rolId: id, pin: '1357' }, esc.deps);
    expect(await codigo(anularRol({ ...dueno, rolId: id, motivo: 'Fin' }, esc.deps))).toBe('rol_con_usuarios');
    expect(await codigo(anularRol({ ...dueno, rolId: id, motivo: ' ' }, esc.deps))).toBe('motivo_requerido');
    await esc.ejecutar('UPDATE usuario SET rol_id = ? WHERE id = ?', [esc.roles.cajero, usuario]);
    await anularRol({ ...dueno, rolId: id, motivo: ' Fin de temporada ' }, esc.deps);
    expect((await listarRoles(esc.adaptador, NEGOCIO)).some((r) => r.id === id)).toBe(false);
    const [b] = await esc.filas("SELECT valor_anterior, motivo FROM bitacora_auditoria WHERE entidad_id = ? AND accion = 'anular_rol'", [id]);
    expect(b).toEqual({ valor_anterior: '{"nombre":"Temporada"}', motivo: 'Fin de temporada' });
    expect(await codigo(anularRol({ ...dueno, rolId: id, motivo: 'otra' }, esc.deps))).toBe('rol_no_encontrado');
    await crearRol({ ...dueno, nombre: 'Temporada', niveles: {} }, esc.deps);
  });

  it('un cajero sin permiso de usuarios y roles no toca roles', async () => {
    const { id: cajero } = await crearUsuario({ ...esc.como(DUENO), nombre: 'Juan', rolId: esc.roles.cajero, pin: '1357' }, esc.deps);
    expect(await codigo(crearRol({ ...esc.como(cajero), nombre: 'X', niveles: {} }, esc.deps))).toBe('sin_permiso');
  });
});
