// @vitest-environment jsdom
// La pantalla del perfil de caja con el host real.
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { permisosDueno, type Permisos } from '../../src/nucleo';
import { leerPermisos } from '../../src/modulos/usuarios';
import {
  leerReglaCorte,
  leerVentaSinExistencias,
  PantallaPerfilCaja,
  rolesSinCorte,
} from '../../src/modulos/caja';
import { contextoPrueba } from '../ayudantes/contexto';
import { DUENO, huellaCaja, NEGOCIO, type EscenarioCaja, usarEscenarioCaja, perfilInicial } from '../ayudantes/escenarios/caja';

let e: EscenarioCaja;

const contexto = (permisos: Permisos = permisosDueno, usuarioId = DUENO) => contextoPrueba(e, { permisos, usuario: { id: usuarioId } });

usarEscenarioCaja((x) => (e = x), perfilInicial);
afterEach(cleanup);

const AVISO = /: puede vender, pero no tiene permiso de hacer corte\./;

describe('roles sin corte', () => {
  it('solo los que venden con escritura y no cortan', () => {
    expect(
      rolesSinCorte([
        { nombre: 'Cajero', niveles: { 'terminal.venta': 'escritura', 'caja.corte': 'lectura' } },
        { nombre: 'Encargado', niveles: { 'terminal.venta': 'escritura', 'caja.corte': 'escritura' } },
        { nombre: 'Mirón', niveles: { 'terminal.venta': 'lectura' } },
        { nombre: 'Vendedor', niveles: { 'terminal.venta': 'escritura' } },
      ]),
    ).toEqual(['Cajero', 'Vendedor']);
  });
});

describe('pantalla del perfil de caja', () => {
  it('por turno avisa del rol que vende sin corte; libre lo oculta; los días se revisan antes de mandar', async () => {
    render(<PantallaPerfilCaja contexto={contexto()} />);
    const u = userEvent.setup();
    await u.click(await screen.findByLabelText(/Corte por turno/));
    expect(screen.getByText(AVISO).textContent).toMatch(/^Vendedor: /);
    await u.click(screen.getByLabelText(/Corte libre/));
    expect(screen.queryByText(AVISO)).toBeNull();

    await u.click(screen.getByRole('switch', { name: 'Poner un límite de días sin corte' }));
    const dias = screen.getByLabelText<HTMLInputElement>('Días que se puede vender sin corte');
    expect(dias.value).toBe('3');
    await u.clear(dias);
    await u.type(dias, '5a');
    const antes = await huellaCaja(e);
    const [guardarCorte] = screen.getAllByRole('button', { name: 'Guardar' });
    await u.click(guardarCorte!);
    expect(await screen.findByText('Escribe los días con números, de 1 a 30.')).toBeTruthy();
    expect(await huellaCaja(e)).toEqual(antes);
    await u.clear(dias);
    await u.type(dias, '5 ');
    await u.click(guardarCorte!);
    expect(await screen.findByText('Listo. Se guardó la regla de corte.')).toBeTruthy();
    expect(await leerReglaCorte(e.adaptador, NEGOCIO)).toEqual({ modo: 'libre', diasMaximos: 5 });
  });

  it('la tarjeta de existencias guarda solo cuando cambia la elección', async () => {
    render(<PantallaPerfilCaja contexto={contexto()} />);
    const u = userEvent.setup();
    const guardar = (await screen.findAllByRole('button', { name: 'Guardar' }))[1] as HTMLButtonElement;
    expect(guardar.disabled).toBe(true);
    await u.click(screen.getByLabelText(/No vender más de lo que hay/));
    expect(guardar.disabled).toBe(false);
    await u.click(guardar);
    expect(await screen.findByText('Listo. Se guardó.')).toBeTruthy();
    expect(await leerVentaSinExistencias(e.adaptador, NEGOCIO)).toBe(false);
  });

  it('sin permiso de escritura las opciones quedan deshabilitadas y no hay botón', async () => {
    const permisos = await leerPermisos(e.adaptador, NEGOCIO, e.cajera);
    render(<PantallaPerfilCaja contexto={contexto(permisos, e.cajera)} />);
    expect((await screen.findByLabelText<HTMLInputElement>(/Corte por turno/)).disabled).toBe(true);
    expect(screen.queryByRole('button', { name: 'Guardar' })).toBeNull();
  });
});
