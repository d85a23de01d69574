// @vitest-environment jsdom
// La pantalla de usuarios y roles con el host real: lista, alta con PIN,
// PIN propio, solo lectura y el editor de roles con lo que se puede dar.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { EncabezadoPantalla } from '../../src/kit';
import { permisosDueno, type Permisos } from '../../src/nucleo';
import { crearRol, crearUsuario, leerPermisos, listarRoles } from '../../src/modulos/usuarios';
import type { Contexto } from '../../src/contexto';
import { PantallaUsuariosRoles } from '../../src/modulos/usuarios';
import { contextoPrueba, fijarHora, type CambiosContexto } from '../ayudantes/contexto';
import { abrirEscenario, DUENO, NEGOCIO, PIN_DUENO, type Escenario } from '../ayudantes/escenarios/usuarios';

let esc: Escenario;
let encargada: string;
let consulta: string;

// La pantalla se muestra a la hora del reloj del escenario.
const contexto = (permisos: Permisos, usuarioId: string, extra: CambiosContexto = {}) => {
  fijarHora(esc.reloj());
  return contextoPrueba(esc, { permisos, usuario: { id: usuarioId }, ...extra });
};

function dibujar(c: Contexto) {
  render(
    <EncabezadoPantalla titulo="Usuarios y roles">
      <PantallaUsuariosRoles contexto={c} />
    </EncabezadoPantalla>,
  );
  return userEvent.setup();
}

const fila = (nombre: string) => screen.getByText(nombre).closest('li')!;
const nivelDe = async (rolId: string, clave: string) =>
  (await esc.filas('SELECT nivel FROM permiso_rol WHERE rol_id = ? AND clave = ?', [rolId, clave]))[0]?.nivel;

/** El texto de la celda del cuadro en el renglón y la columna del rol. */
function celda(renglon: string, rol: string): string {
  const cuadro = screen.getByRole('table');
  const encabezados = within(cuadro).getAllByRole('columnheader');
  const columna = encabezados.findIndex((th) => th.textContent?.startsWith(rol));
  const tr = within(cuadro).getByRole('rowheader', { name: renglon }).closest('tr')!;
  return tr.children[columna]?.textContent ?? '';
}

beforeAll(async () => {
  esc = await abrirEscenario();
  const alta = async (nombre: string, rolId: string, pin: string) =>
    (await crearUsuario({ ...esc.como(DUENO), nombre, rolId, pin }, esc.deps)).id;
  const rolEncargado = await crearRol(
    {
      ...esc.como(DUENO),
      nombre: 'Encargado',
      niveles: {
        'cuentas.usuarios-roles': 'escritura',
        'inventario.productos': 'lectura',
        'inventario.categorias': 'escritura',
        'accion.dar_descuentos': 'escritura',
      },
    },
    esc.deps,
  );
  const rolConsulta = await crearRol({ ...esc.como(DUENO), nombre: 'Consulta', niveles: { 'cuentas.usuarios-roles': 'lectura' } }, esc.deps);
  await alta('Sergio', esc.roles.supervisor, '4826');
  await alta('Carla', esc.roles.cajero, '1357');
  encargada = await alta('Ema', rolEncargado.id, '9630');
  consulta = await alta('Olga', rolConsulta.id, '3691');
});
afterAll(() => esc?.cerrar());
beforeEach(() => esc.activar());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('lista de usuarios y cuadro de roles', () => {
  it('muestra a cada usuario con su rol y su PIN, y qué puede hacer cada rol', async () => {
    dibujar(contexto(permisosDueno, DUENO));
    const rosa = await screen.findByText('Rosa (tú)');
    const nombres = Array.from(document.querySelectorAll('.usuarios-lista .fila-lista-titulo')).map((p) => p.textContent);
    expect(nombres[0]).toBe('Rosa (tú)');
    const filaRosa = rosa.closest('li')!;
    expect(within(filaRosa).getByText('Entra con su correo o su PIN')).toBeTruthy();
    expect(within(filaRosa).getByText('Dueño')).toBeTruthy();
    expect(within(filaRosa).getByText('PIN listo')).toBeTruthy();
    // El dueño sobre sí mismo solo cambia su nombre.
    expect(within(filaRosa).queryByRole('button', { name: /PIN/ })).toBeNull();
    await userEvent.setup().click(within(filaRosa).getByRole('button', { name: 'Opciones de Rosa' }));
    expect(screen.getAllByRole('menuitem').map((b) => b.textContent)).toEqual(['Cambiar nombre']);

    const carla = fila('Carla');
    expect(within(carla).getByText('Entra con su PIN')).toBeTruthy();
    expect(within(carla).getByText('Cajero')).toBeTruthy();
    expect(within(carla).getByRole('button', { name: 'Cambiar PIN' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Agregar usuario' })).toBeTruthy();

    expect(screen.getByText('Qué puede hacer cada uno')).toBeTruthy();
    const casos: [string, string, string][] = [
      ['Vender y cobrar', 'Cajero', 'Sí'],
      ['Dar de alta productos', 'Cajero', 'Solo ver'],
      ['Cancelar ventas', 'Cajero', 'No'],
      ['Cancelar ventas', 'Supervisor', 'Sí'],
      ['Contabilidad y ganancias', 'Supervisor', 'No'],
      ['Contabilidad y ganancias', 'Dueño', 'Sí'],
    ];
    for (const [renglon, rol, texto] of casos) expect([renglon, rol, celda(renglon, rol)]).toEqual([renglon, rol, texto]);
    expect(screen.getByRole('columnheader', { name: /^Cajero1 usuario/ })).toBeTruthy();
  });

  it('crea un usuario con PIN; un PIN fácil se rechaza sin guardar nada', async () => {
    const alCambiarUsuarios = vi.fn();
    const u = dibujar(contexto(permisosDueno, DUENO, { alCambiarUsuarios }));
    await u.click(await screen.findByRole('button', { name: 'Agregar usuario' }));
    const ventana = await screen.findByRole('dialog', { name: 'Nuevo usuario' });
    const crear = (await within(ventana).findByRole('button', { name: /Crear usuario/ })) as HTMLButtonElement;
    expect(document.activeElement).toBe(within(ventana).getByLabelText('Nombre'));
    const rol = within(ventana).getByLabelText('Rol') as HTMLSelectElement;
    expect(rol.value).toBe('');
    expect(rol.options[0]!.text).toBe('Elige un rol');
    expect(rol.options[0]!.disabled).toBe(true);

    await u.type(within(ventana).getByLabelText('Nombre'), '  Lupe ');
    await u.selectOptions(rol, esc.roles.cajero);
    await u.type(within(ventana).getByLabelText('PIN'), '123');
    expect(crear.disabled).toBe(true);
    await u.type(within(ventana).getByLabelText('PIN'), '4');
    expect(crear.disabled).toBe(false);
    await u.click(crear);
    expect(await within(ventana).findByText('Usa 4 números que no sean fáciles de adivinar, como 1234 o 7777.')).toBeTruthy();
    expect(await esc.filas("SELECT id FROM usuario WHERE nombre = 'Lupe'")).toEqual([]);
    expect(alCambiarUsuarios).not.toHaveBeenCalled();

    const pin = within(ventana).getByLabelText('PIN');
    await u.clear(pin);
    await u.type(pin, '4739');
    await u.click(crear);
    expect(await screen.findByText('Listo. Lupe ya puede entrar con su PIN.')).toBeTruthy();
    expect(screen.queryByRole('dialog', { name: 'Nuevo usuario' })).toBeNull();
    const lupe = await screen.findByText('Lupe');
    expect(within(lupe.closest('li')!).getByText('PIN listo')).toBeTruthy();
    expect(alCambiarUsuarios).toHaveBeenCalledTimes(1);
    const [guardado] = await esc.filas("SELECT rol_id, hash_pin FROM usuario WHERE nombre = 'Lupe'");
    expect(guardado?.rol_id).toBe(esc.roles.cajero);
    expect(String(guardado?.hash_pin)).not.toContain('4739');
  });

  it('el dueño sin PIN solo ve la tarjeta del PIN hasta que lo define', async () => {
    await esc.ejecutar('UPDATE usuario SET hash_pin = NULL WHERE id = ?', [DUENO]);
    try {
      const u = dibujar(contexto(permisosDueno, DUENO));
      expect(await screen.findByText('Primero define tu PIN')).toBeTruthy();
      expect(screen.getByText('Con cajeros en el equipo, Quelma pide PIN al abrir. Así podrás entrar aunque no haya internet.')).toBeTruthy();
      expect(screen.queryByRole('button', { name: 'Agregar usuario' })).toBeNull();
      expect(screen.queryByText('Qué puede hacer cada uno')).toBeNull();
      await u.type(screen.getByLabelText('PIN nuevo'), '1111');
      await u.click(screen.getByRole('button', { name: 'Guardar PIN' }));
      expect(await screen.findByText('Usa 4 números que no sean fáciles de adivinar, como 1234 o 7777.')).toBeTruthy();
      await u.clear(screen.getByLabelText('PIN nuevo'));
      await u.type(screen.getByLabelText('PIN nuevo'), PIN_DUENO);
      await u.click(screen.getByRole('button', { name: 'Guardar PIN' }));
      expect(await screen.findByText('Qué puede hacer cada uno')).toBeTruthy();
      expect(await screen.findByRole('button', { name: 'Agregar usuario' })).toBeTruthy();
      expect(screen.getByText('Listo. Tu PIN quedó guardado.')).toBeTruthy();
    } finally {
      const [f] = await esc.filas('SELECT hash_pin FROM usuario WHERE id = ?', [DUENO]);
      expect(f?.hash_pin).not.toBeNull();
    }
  });

  it('quien solo puede ver la pantalla no tiene nada que cambie algo', async () => {
    const permisos = await leerPermisos(esc.adaptador, NEGOCIO, consulta);
    dibujar(contexto(permisos, consulta));
    expect(await screen.findByText('Olga (tú)')).toBeTruthy();
    expect(screen.getByText('Qué puede hacer cada uno')).toBeTruthy();
    for (const nombre of ['Agregar usuario', 'Nuevo rol', 'Cambiar PIN', 'Darle un PIN'])
      expect(screen.queryByRole('button', { name: nombre })).toBeNull();
    expect(screen.queryByRole('button', { name: /^Opciones/ })).toBeNull();
  });

  it('un encargado no toca al dueño ni su propio rol, y su propio nombre lo rechaza la operación', async () => {
    const permisos = await leerPermisos(esc.adaptador, NEGOCIO, encargada);
    const u = dibujar(contexto(permisos, encargada));
    const propia = (await screen.findByText('Ema (tú)')).closest('li')!;
    expect(within(propia).queryByRole('button', { name: /PIN/ })).toBeNull();
    expect(within(fila('Rosa')).queryByRole('button')).toBeNull();
    await u.click(within(propia).getByRole('button', { name: 'Opciones de Ema' }));
    expect(screen.getAllByRole('menuitem').map((b) => b.textContent)).toEqual(['Cambiar nombre']);
    await u.click(screen.getByRole('menuitem', { name: 'Cambiar nombre' }));
    const ventana = await screen.findByRole('dialog', { name: 'Cambiar el nombre de Ema' });
    const nombre = within(ventana).getByLabelText('Nombre');
    expect(within(ventana).getByText('Así sale en la terminal, en los tickets y en Actividad.')).toBeTruthy();
    const guardar = within(ventana).getByRole('button', { name: 'Guardar nombre' }) as HTMLButtonElement;
    await u.type(nombre, ' ');
    expect(guardar.disabled).toBe(true);
    await u.type(nombre, 'lia');
    await u.click(guardar);
    expect(await within(ventana).findByText('No tienes permiso para hacer esto.')).toBeTruthy();
    expect((await esc.filas('SELECT nombre FROM usuario WHERE id = ?', [encargada]))[0]?.nombre).toBe('Ema');
  });

  it('cambia el rol, da un PIN y da de baja a otro usuario', async () => {
    const tono = '01900000-0000-7000-8000-0000000000f1';
    await esc.ejecutar(
      "INSERT INTO usuario (id, negocio_id, nombre, rol, rol_id, creado_en) VALUES (?, ?, 'Tono', 'cajero', ?, '2025-01-01T00:00:00.000Z')",
      [tono, NEGOCIO, esc.roles.cajero],
    );
    const u = dibujar(contexto(permisosDueno, DUENO));
    const filaTono = (await screen.findByText('Tono')).closest('li')!;
    expect(within(filaTono).getByText('Sin PIN')).toBeTruthy();

    await u.click(within(filaTono).getByRole('button', { name: 'Darle un PIN' }));
    let ventana = await screen.findByRole('dialog', { name: 'Cambiar el PIN de Tono' });
    expect(document.activeElement).toBe(within(ventana).getByLabelText('PIN nuevo'));
    await u.type(within(ventana).getByLabelText('PIN nuevo'), '5802');
    await u.click(within(ventana).getByRole('button', { name: 'Guardar PIN' }));
    expect(await screen.findByText('Listo. Tono ya puede entrar con su PIN nuevo.')).toBeTruthy();
    await waitFor(() => expect(within(fila('Tono')).getByText('PIN listo')).toBeTruthy());

    await u.click(within(fila('Tono')).getByRole('button', { name: 'Opciones de Tono' }));
    await u.click(screen.getByRole('menuitem', { name: 'Cambiar rol' }));
    ventana = await screen.findByRole('dialog', { name: 'Cambiar el rol de Tono' });
    const rol = within(ventana).getByLabelText('Rol') as HTMLSelectElement;
    const guardar = within(ventana).getByRole('button', { name: 'Guardar rol' }) as HTMLButtonElement;
    expect(rol.value).toBe(esc.roles.cajero);
    expect(guardar.disabled).toBe(true);
    await u.selectOptions(rol, esc.roles.supervisor);
    await u.click(guardar);
    expect(await screen.findByText('Listo. El cambio aplica cuando Tono vuelva a entrar.')).toBeTruthy();
    await waitFor(() => expect(within(fila('Tono')).getByText('Supervisor')).toBeTruthy());

    await u.click(within(fila('Tono')).getByRole('button', { name: 'Opciones de Tono' }));
    await u.click(screen.getByRole('menuitem', { name: 'Dar de baja' }));
    ventana = await screen.findByRole('dialog', { name: '¿Dar de baja a Tono?' });
    expect(within(ventana).getByText('Ya no podrá entrar. Sus ventas y movimientos se conservan.')).toBeTruthy();
    const baja = within(ventana).getByRole('button', { name: 'Dar de baja' }) as HTMLButtonElement;
    await u.type(within(ventana).getByLabelText('Motivo'), '   ');
    expect(baja.disabled).toBe(true);
    await u.type(within(ventana).getByLabelText('Motivo'), 'Ya no trabaja aquí');
    await u.click(baja);
    expect(await screen.findByText('Listo. Tono ya no puede entrar.')).toBeTruthy();
    await waitFor(() => expect(screen.queryByText('Tono')).toBeNull());
    const [f] = await esc.filas('SELECT rol_id, anulado_en, motivo_anulacion FROM usuario WHERE id = ?', [tono]);
    expect(f).toMatchObject({ rol_id: esc.roles.supervisor, motivo_anulacion: 'Ya no trabaja aquí' });
    expect(f?.anulado_en).not.toBeNull();
  });
});

describe('editor de roles', () => {
  it('un encargado solo da lo que tiene: el módulo entero sube solo donde él puede', async () => {
    const permisos = await leerPermisos(esc.adaptador, NEGOCIO, encargada);
    const u = dibujar(contexto(permisos, encargada));
    await u.click(await screen.findByRole('button', { name: 'Nuevo rol' }));
    expect(screen.getByRole('heading', { name: 'Nuevo rol' })).toBeTruthy();
    expect(screen.queryByText('Ema (tú)')).toBeNull();
    expect(screen.queryByRole('button', { name: /Más/ })).toBeNull();

    const modulo = screen.getByLabelText('Nivel de Inventario') as HTMLSelectElement;
    expect(modulo.value).toBe('sin_acceso');
    await u.selectOptions(modulo, 'escritura');
    expect(modulo.value).toBe('personalizado');
    await u.click(screen.getByRole('button', { name: 'Inventario' }));
    const productos = screen.getByLabelText('Nivel de Productos') as HTMLSelectElement;
    expect(productos.value).toBe('sin_acceso');
    const opcion = (s: HTMLSelectElement, v: string) => [...s.options].find((o) => o.value === v)!;
    expect(opcion(productos, 'escritura').disabled).toBe(true);
    expect(opcion(productos, 'lectura').disabled).toBe(false);
    await u.selectOptions(productos, 'lectura');
    expect((screen.getByLabelText('Nivel de Categorías y unidades') as HTMLSelectElement).value).toBe('escritura');

    const descuentos = screen.getByRole('checkbox', { name: 'Dar descuentos' }) as HTMLInputElement;
    expect(descuentos.disabled).toBe(false);
    expect((screen.getByRole('checkbox', { name: 'Cancelar ventas' }) as HTMLInputElement).disabled).toBe(true);
    await u.click(descuentos);

    const crear = screen.getByRole('button', { name: 'Crear rol' }) as HTMLButtonElement;
    expect(crear.disabled).toBe(true);
    await u.type(screen.getByLabelText('Nombre del rol'), ' Ayudante ');
    await u.click(crear);
    expect(await screen.findByText('Listo. Se creó el rol Ayudante.')).toBeTruthy();
    expect(await screen.findByRole('columnheader', { name: /^Ayudante0 usuarios/ })).toBeTruthy();

    const id = (await listarRoles(esc.adaptador, NEGOCIO)).find((r) => r.nombre === 'Ayudante')!.id;
    const esperados: [string, string][] = [
      ['inventario.categorias', 'escritura'],
      ['inventario.productos', 'lectura'],
      ['inventario.existencias', 'sin_acceso'],
      ['accion.dar_descuentos', 'escritura'],
      ['accion.anular_ventas', 'sin_acceso'],
      ['mas.reportes-generales', 'sin_acceso'],
    ];
    for (const [clave, nivel] of esperados) expect([clave, await nivelDe(id, clave)]).toEqual([clave, nivel]);
  });

  it('el dueño edita un rol; las claves que el editor no muestra conservan su nivel', async () => {
    await esc.ejecutar("UPDATE permiso_rol SET nivel = 'lectura' WHERE rol_id = ? AND clave IN ('mas.reportes-generales', 'ventas.tablero')", [
      esc.roles.cajero,
    ]);
    const u = dibujar(contexto(permisosDueno, DUENO));
    await u.click(await screen.findByRole('button', { name: 'Opciones del rol Cajero' }));
    await u.click(screen.getByRole('menuitem', { name: 'Editar permisos' }));
    expect(screen.getByRole('heading', { name: 'Editar Cajero' })).toBeTruthy();
    expect((screen.getByLabelText('Nombre del rol') as HTMLInputElement).value).toBe('Cajero');
    expect((screen.getByLabelText('Nivel de Terminal de venta') as HTMLSelectElement).value).toBe('escritura');

    const clientes = screen.getByLabelText('Nivel de Clientes') as HTMLSelectElement;
    await u.selectOptions(clientes, 'escritura');
    expect(clientes.value).toBe('escritura');
    await u.click(screen.getByRole('button', { name: 'Clientes' }));
    await u.selectOptions(screen.getByLabelText('Nivel de Fiado y abonos'), 'lectura');
    expect(clientes.value).toBe('personalizado');
    expect([...clientes.options].find((o) => o.value === 'personalizado')!.disabled).toBe(true);
    // Un módulo a la vez.
    await u.click(screen.getByRole('button', { name: 'Caja' }));
    expect(screen.queryByLabelText('Nivel de Fiado y abonos')).toBeNull();

    await u.click(screen.getByRole('button', { name: 'Guardar rol' }));
    expect(await screen.findByText('Listo. Se guardó Cajero. Aplica cuando sus usuarios vuelvan a entrar.')).toBeTruthy();
    expect(await screen.findByText('Carla')).toBeTruthy();
    const esperados: [string, string][] = [
      ['clientes.listas-precios', 'escritura'],
      ['clientes.fiado-abonos', 'lectura'],
      ['mas.reportes-generales', 'lectura'],
      ['ventas.tablero', 'lectura'],
      ['terminal.venta', 'escritura'],
    ];
    for (const [clave, nivel] of esperados) expect([clave, await nivelDe(esc.roles.cajero, clave)]).toEqual([clave, nivel]);
  });

  it('la baja de un rol con usuarios se rechaza; sin usuarios se da de baja', async () => {
    const vacio = await crearRol({ ...esc.como(DUENO), nombre: 'Vacío', niveles: {} }, esc.deps);
    const u = dibujar(contexto(permisosDueno, DUENO));
    await u.click(await screen.findByRole('button', { name: 'Opciones del rol Supervisor' }));
    await u.click(screen.getByRole('menuitem', { name: 'Dar de baja' }));
    let ventana = await screen.findByRole('dialog', { name: '¿Dar de baja el rol Supervisor?' });
    await u.type(within(ventana).getByLabelText('Motivo'), 'Sobra');
    await u.click(within(ventana).getByRole('button', { name: 'Dar de baja' }));
    expect(await within(ventana).findByText('Ese rol todavía tiene usuarios. Cámbialos de rol antes de darlo de baja.')).toBeTruthy();
    await u.click(within(ventana).getByRole('button', { name: 'Cancelar' }));

    await u.click(screen.getByRole('button', { name: 'Opciones del rol Vacío' }));
    await u.click(screen.getByRole('menuitem', { name: 'Dar de baja' }));
    ventana = await screen.findByRole('dialog', { name: '¿Dar de baja el rol Vacío?' });
    await u.type(within(ventana).getByLabelText('Motivo'), 'Sobra');
    await u.click(within(ventana).getByRole('button', { name: 'Dar de baja' }));
    expect(await screen.findByText('Listo. Se dio de baja el rol Vacío.')).toBeTruthy();
    await waitFor(() => expect(screen.queryByRole('columnheader', { name: /^Vacío/ })).toBeNull());
    expect((await esc.filas('SELECT anulado_en FROM rol WHERE id = ?', [vacio.id]))[0]?.anulado_en).not.toBeNull();
    expect(screen.getByRole('columnheader', { name: /^Supervisor/ })).toBeTruthy();
  });

  it('"Volver a los usuarios" cierra sin guardar', async () => {
    const antes = await esc.filas('SELECT count(*) AS n FROM rol');
    const u = dibujar(contexto(permisosDueno, DUENO));
    await u.click(await screen.findByRole('button', { name: 'Nuevo rol' }));
    await u.type(screen.getByLabelText('Nombre del rol'), 'Temporal');
    await u.click(screen.getByRole('button', { name: 'Volver a los usuarios' }));
    expect(await screen.findByText('Rosa (tú)')).toBeTruthy();
    expect(await esc.filas('SELECT count(*) AS n FROM rol')).toEqual(antes);
  });
});
