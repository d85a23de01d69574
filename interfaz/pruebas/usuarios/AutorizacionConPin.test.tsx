// @vitest-environment jsdom
// El cuadro de autorización con el host real: elige a quien autoriza, prueba
// su PIN (que cuenta para su bloqueo) y sus permisos antes de avisar.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import {
  AutorizacionConPin,
  autorizables,
  crearUsuario,
  listarUsuarios,
  type UsuarioListado,
} from '../../src/modulos/usuarios';
import { contextoPrueba } from '../ayudantes/contexto';
import { abrirEscenario, DUENO, NEGOCIO, type Escenario } from '../ayudantes/escenarios/usuarios';

describe('AutorizacionConPin', () => {
  let esc: Escenario;
  let supervisor: string;
  let cajera: string;
  let usuarios: UsuarioListado[];

  beforeAll(async () => {
    esc = await abrirEscenario();
    const alta = async (nombre: string, rolId: string, pin: string) =>
      (await crearUsuario({ ...esc.como(DUENO), nombre, rolId, pin }, esc.deps)).id;
    supervisor = await alta('Sergio', esc.roles.supervisor, '4826');
    cajera = await alta('Carla', esc.roles.cajero, '1357');
    await alta('Ciro', esc.roles.cajero, '9630');
    usuarios = await listarUsuarios(esc.adaptador, NEGOCIO);
  });
  afterAll(async () => {
    await esc.cerrar();
  });
  afterEach(cleanup);

  const contexto = (lista: UsuarioListado[] = usuarios) => contextoPrueba(esc, { usuario: { id: cajera }, usuarios: lista });

  function dibujar(lista?: UsuarioListado[]) {
    const alAutorizar = vi.fn();
    const d = autorizables.descuento;
    render(<AutorizacionConPin contexto={contexto(lista)} puede={d.puede} accion={d.accion} alAutorizar={alAutorizar} />);
    const pin = screen.getByLabelText('Su PIN') as HTMLInputElement;
    const boton = screen.getByRole('button', { name: 'Autorizar' });
    const quien = screen.getByLabelText('Autoriza') as HTMLSelectElement;
    return { alAutorizar, pin, boton, quien, usuario: userEvent.setup() };
  }

  it('sin nadie más con PIN solo lo dice', () => {
    const soloYo = usuarios.map((u) => (u.id === cajera ? u : { ...u, tienePin: false }));
    render(<AutorizacionConPin contexto={contexto(soloYo)} puede={() => true} accion="dar descuentos" alAutorizar={() => {}} />);
    expect(screen.getByText('No hay nadie más con PIN que pueda autorizarlo.')).toBeTruthy();
    expect(screen.queryByRole('button')).toBeNull();
  });

  it('ofrece a los demás con PIN, el primero elegido, y deja escribir solo 4 dígitos', async () => {
    const { pin, boton, quien, usuario } = dibujar();
    expect([...quien.options].map((o) => o.text)).toEqual(['Rosa', 'Ciro', 'Sergio']);
    expect(quien.value).toBe(DUENO);
    expect(pin.type).toBe('password');
    expect(pin.inputMode).toBe('numeric');
    expect(pin.autocomplete).toBe('off');
    await usuario.type(pin, '4a8');
    expect(pin.value).toBe('48');
    expect((boton as HTMLButtonElement).disabled).toBe(true);
    await usuario.type(pin, '2679');
    expect(pin.value).toBe('4826');
    expect((boton as HTMLButtonElement).disabled).toBe(false);
  });

  it('con el PIN y el derecho avisa quién autorizó; Enter también sirve', async () => {
    const { alAutorizar, pin, quien, usuario } = dibujar();
    await usuario.selectOptions(quien, supervisor);
    await usuario.type(pin, '4826{Enter}');
    await waitFor(() => expect(alAutorizar).toHaveBeenCalledWith({ id: supervisor, nombre: 'Sergio' }));
    expect(alAutorizar).toHaveBeenCalledTimes(1);
  });

  it('PIN correcto sin el derecho: lo dice y no autoriza', async () => {
    const { alAutorizar, pin, boton, quien, usuario } = dibujar();
    await usuario.selectOptions(quien, 'Ciro');
    await usuario.type(pin, '9630');
    await usuario.click(boton);
    await screen.findByText('Ciro no tiene permiso de dar descuentos.');
    expect(alAutorizar).not.toHaveBeenCalled();
    expect(pin.value).toBe('');
  });

  it('PIN equivocado: el texto del error, el campo vacío y el fallo cuenta para su bloqueo', async () => {
    const { alAutorizar, pin, boton, quien, usuario } = dibujar();
    await usuario.selectOptions(quien, supervisor);
    for (let i = 1; i <= 4; i++) {
      await usuario.type(pin, '1111');
      await usuario.click(boton);
      await screen.findByText('PIN incorrecto. Intenta de nuevo.');
      expect(pin.value).toBe('');
      const [f] = await esc.filas('SELECT intentos_pin FROM usuario WHERE id = ?', [supervisor]);
      expect(f).toEqual({ intentos_pin: i });
    }
    await usuario.type(pin, '1111');
    await usuario.click(boton);
    await screen.findByText('Demasiados intentos. Espera 5 minutos o pídele al dueño que restablezca tu PIN.');
    // Bloqueado, ni con su PIN autoriza.
    await usuario.type(pin, '4826');
    await usuario.click(boton);
    await waitFor(() => expect(pin.value).toBe(''));
    expect(screen.getByText('Demasiados intentos. Espera 5 minutos o pídele al dueño que restablezca tu PIN.')).toBeTruthy();
    expect(alAutorizar).not.toHaveBeenCalled();
  });
});
