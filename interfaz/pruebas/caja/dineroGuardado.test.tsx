// @vitest-environment jsdom
// La pantalla del dinero guardado con el host real.
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { permisosDueno, type Permisos } from '../../src/nucleo';
import { leerPermisos } from '../../src/modulos/usuarios';
import { abrirCaja, hacerCorte, leerSaldoGuardado, PantallaDineroGuardado } from '../../src/modulos/caja';
import { DUENO, NEGOCIO, type EscenarioCaja, usarEscenarioCaja } from '../ayudantes/escenarios/caja';
import { contextoPrueba, usarHoraFija } from '../ayudantes/contexto';

let e: EscenarioCaja;
const AHORA = new Date('2025-03-03T18:00:00.000Z');

const contexto = (permisos: Permisos = permisosDueno, usuarioId = DUENO) =>
  contextoPrueba(e, { permisos, usuario: { id: usuarioId } });

usarEscenarioCaja((x) => (e = x));
usarHoraFija(AHORA);
afterEach(cleanup);

const saldoEnPantalla = () => document.querySelector('[data-saldo-guardado]')?.textContent;

describe('pantalla de dinero guardado', () => {
  it('sin dinero guardado: saldo 0, sin "Sacar dinero" y el texto de vacío', async () => {
    render(<PantallaDineroGuardado contexto={contexto()} />);
    expect(await screen.findByText('Todavía no hay dinero guardado')).toBeTruthy();
    expect(saldoEnPantalla()).toBe('$0.00');
    expect(screen.queryByRole('button', { name: 'Sacar dinero' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Agregar' })).toBeTruthy();
    expect(screen.getByText('En la caja (cerrada)')).toBeTruthy();
  });

  it('muestra la caja cerrada con lo dejado, el total y el libro; sacar todo oculta el botón', async () => {
    await abrirCaja({ ...e.como(e.cajera), fondoInicialCentavos: 50000 }, e.caja);
    e.relojCaja.avanzar(60_000);
    await hacerCorte({ ...e.como(e.cajera), contadoCentavos: 50000, dejaCentavos: 20000 }, e.caja);
    render(<PantallaDineroGuardado contexto={contexto()} />);
    await screen.findByText('Se guardó en el corte');
    expect(saldoEnPantalla()).toBe('$300.00');
    const efectivo = screen.getByText('Todo el efectivo de la tienda').closest<HTMLElement>('section')!;
    expect(within(efectivo).getByText('En la caja (cerrada)').nextSibling?.textContent).toBe('$200.00');
    expect(within(efectivo).getByText('Total').nextSibling?.textContent).toBe('$500.00');

    const u = userEvent.setup();
    await u.click(screen.getByRole('button', { name: 'Sacar dinero' }));
    const ventana = await screen.findByRole('dialog', { name: 'Sacar dinero guardado' });
    expect(within(ventana).getByText('Hay $300.00 guardados.')).toBeTruthy();
    const boton = within(ventana).getByRole('button', { name: /^Sacar/ }) as HTMLButtonElement;
    expect(boton.disabled).toBe(true);
    await u.type(within(ventana).getByLabelText('¿Cuánto sacas?'), '300.01');
    await u.type(within(ventana).getByLabelText('Motivo'), 'Lo deposité en el banco');
    await u.click(boton);
    expect(await within(ventana).findByText('No hay tanto dinero guardado.')).toBeTruthy();
    await u.clear(within(ventana).getByLabelText('¿Cuánto sacas?'));
    await u.type(within(ventana).getByLabelText('¿Cuánto sacas?'), '3OO');
    await u.click(boton);
    expect(await within(ventana).findByText('Escribe el monto con números, como 250.50.')).toBeTruthy();
    expect(within(ventana).getByLabelText<HTMLInputElement>('Motivo').value).toBe('Lo deposité en el banco');
    await u.clear(within(ventana).getByLabelText('¿Cuánto sacas?'));
    await u.type(within(ventana).getByLabelText('¿Cuánto sacas?'), '300');
    await u.click(boton);

    expect(await screen.findByText('Listo. Ahora hay $0.00 guardados.')).toBeTruthy();
    await waitFor(() => expect(saldoEnPantalla()).toBe('$0.00'));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Sacar dinero' })).toBeNull();
    const fila = screen.getByText('Lo deposité en el banco').closest<HTMLElement>('tr')!;
    expect(within(fila).getByText('−$300.00')).toBeTruthy();
    expect(await leerSaldoGuardado(e.adaptador, NEGOCIO)).toBe(0);
  });

  it('con la caja abierta muestra lo que debería haber; quien no tiene permiso no ve botones', async () => {
    await abrirCaja({ ...e.como(e.cajera), fondoInicialCentavos: 12345 }, e.caja);
    const permisos = await leerPermisos(e.adaptador, NEGOCIO, e.cajera);
    render(<PantallaDineroGuardado contexto={contexto(permisos, e.cajera)} />);
    expect((await screen.findByText('En la caja ahora')).nextSibling?.textContent).toBe('$123.45');
    expect(screen.queryByRole('button', { name: 'Agregar' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Sacar dinero' })).toBeNull();
  });

  it('agregar desde el diálogo suma al saldo', async () => {
    render(<PantallaDineroGuardado contexto={contexto()} />);
    const u = userEvent.setup();
    await u.click(await screen.findByRole('button', { name: 'Agregar' }));
    const ventana = await screen.findByRole('dialog', { name: 'Agregar dinero guardado' });
    await u.type(within(ventana).getByLabelText('¿Cuánto agregas?'), '1,250.50');
    await u.type(within(ventana).getByLabelText('Motivo'), 'Lo que ya tenía guardado');
    await u.click(within(ventana).getByRole('button', { name: /^Agregar/ }));
    expect(await screen.findByText('Listo. Ahora hay $1,250.50 guardados.')).toBeTruthy();
    await screen.findByText('Lo que ya tenía guardado');
    expect(saldoEnPantalla()).toBe('$1,250.50');
  });
});
