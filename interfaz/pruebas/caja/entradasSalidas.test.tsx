// @vitest-environment jsdom
// La pantalla de entradas y salidas y la de caja cerrada, con el host real.
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { permisosDueno, type Permisos } from '../../src/nucleo';
import { leerPermisos } from '../../src/modulos/usuarios';
import { abrirCaja, PantallaEntradasSalidas } from '../../src/modulos/caja';
import { DUENO, NEGOCIO, type EscenarioCaja, usarEscenarioCaja, cajaEnCero } from '../ayudantes/escenarios/caja';
import { contextoPrueba, usarHoraFija, type CambiosContexto } from '../ayudantes/contexto';

let e: EscenarioCaja;
let pulsos: number;
let abiertas: string[];
const AHORA = new Date('2025-03-03T18:00:00.000Z');

const contexto = (permisos: Permisos = permisosDueno, usuarioId = DUENO, extra: CambiosContexto = {}) =>
  contextoPrueba(e, {
    permisos,
    usuario: { id: usuarioId },
    abrirCajon: () => void pulsos++,
    abrirOpcion: (modulo, opcion) => void abiertas.push(`${modulo}/${opcion}`),
    ...extra,
  });

usarEscenarioCaja(
  (x) => (e = x),
  async (x) => {
    pulsos = 0;
    abiertas = [];
    await cajaEnCero(x);
  },
);
usarHoraFija(AHORA);
afterEach(cleanup);

const indicador = (titulo: string) => screen.getByText(titulo).closest<HTMLElement>('.indicador')!;

describe('caja cerrada', () => {
  it('quien puede abrir la caja ve el botón que lleva al corte; los demás, que lo pidan', async () => {
    render(<PantallaEntradasSalidas contexto={contexto()} />);
    expect(await screen.findByText('La caja está cerrada')).toBeTruthy();
    expect(screen.getByText('Ábrela para usar esta pantalla y para vender.')).toBeTruthy();
    await userEvent.setup().click(screen.getByRole('button', { name: 'Abrir la caja' }));
    expect(abiertas).toEqual(['caja/Corte de caja']);
    cleanup();

    render(<PantallaEntradasSalidas contexto={contexto(permisosDueno, DUENO, { puedeAbrir: () => false })} />);
    expect(await screen.findByText('Pide a tu encargado que la abra.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Abrir la caja' })).toBeNull();
  });
});

describe('entradas y salidas', () => {
  it('registra una entrada y una salida, con pulso del cajón, totales y filtro', async () => {
    await abrirCaja({ ...e.como(e.cajera), fondoInicialCentavos: 10000 }, e.caja);
    render(<PantallaEntradasSalidas contexto={contexto()} />);
    expect(await screen.findByText('Todavía no hay movimientos')).toBeTruthy();
    const u = userEvent.setup();
    const guardar = screen.getByRole('button', { name: 'Guardar' }) as HTMLButtonElement;
    expect(guardar.disabled).toBe(true);

    await u.click(screen.getByRole('button', { name: 'Entra dinero' }));
    await u.type(screen.getByLabelText('Cantidad'), '500');
    await u.type(screen.getByPlaceholderText('Ej. Cambio que trajo el dueño'), 'Cambio');
    await u.click(guardar);
    expect(await screen.findByText('Listo. Quedó registrado.')).toBeTruthy();
    expect(screen.getByLabelText<HTMLInputElement>('Cantidad').value).toBe('');
    await screen.findByText('Cambio');

    await u.click(screen.getByRole('button', { name: 'Sale dinero' }));
    for (const [monto, motivo] of [['200', 'Agua'], ['350', 'Gas']] as const) {
      await u.type(screen.getByLabelText('Cantidad'), monto);
      await u.type(screen.getByPlaceholderText('Ej. Pago al repartidor de agua'), motivo);
      await u.click(guardar);
      await screen.findByText(motivo);
    }
    expect(pulsos).toBe(3);
    await waitFor(() => expect(within(indicador('Salió')).getByText('2 movimientos')).toBeTruthy());
    expect(within(indicador('Entró')).getByText('$500.00')).toBeTruthy();
    expect(within(indicador('Entró')).getByText('1 movimiento')).toBeTruthy();
    expect(within(indicador('Salió')).getByText('$550.00')).toBeTruthy();
    // Más salidas que entradas: negativo y sin "+".
    expect(within(indicador('Efecto en la caja')).getByText('-$50.00')).toBeTruthy();
    expect(within(screen.getByText('Agua').closest<HTMLElement>('tr')!).getByText('−$200.00')).toBeTruthy();
    expect(within(screen.getByText('Cambio').closest<HTMLElement>('tr')!).getByText('+$500.00')).toBeTruthy();

    await u.click(screen.getByRole('button', { name: 'Entradas' }));
    expect(screen.queryByText('Agua')).toBeNull();
    expect(screen.getByText('Cambio')).toBeTruthy();
  });

  it('una salida mayor que el efectivo se rechaza, conserva lo escrito y no se lista', async () => {
    await abrirCaja({ ...e.como(e.cajera), fondoInicialCentavos: 10000 }, e.caja);
    render(<PantallaEntradasSalidas contexto={contexto()} />);
    const u = userEvent.setup();
    await u.type(await screen.findByLabelText('Cantidad'), '100.01');
    await u.type(screen.getByLabelText('Motivo'), 'Renta');
    await u.click(screen.getByRole('button', { name: 'Guardar' }));
    expect(await screen.findByText('No hay tanto efectivo en la caja.')).toBeTruthy();
    expect(screen.getByLabelText<HTMLInputElement>('Cantidad').value).toBe('100.01');
    expect(screen.getByText('Todavía no hay movimientos')).toBeTruthy();
    expect(pulsos).toBe(0);
  });

  it('con solo lectura se ven los totales y la lista, sin formulario', async () => {
    await abrirCaja({ ...e.como(e.cajera), fondoInicialCentavos: 0 }, e.caja);
    const permisos: Permisos = { ...(await leerPermisos(e.adaptador, NEGOCIO, e.cajera)) };
    const soloLectura = { ...permisos, niveles: { ...permisos.niveles, 'caja.entradas-salidas': 'lectura' } } as Permisos;
    render(<PantallaEntradasSalidas contexto={contexto(soloLectura, e.cajera)} />);
    expect(await screen.findByText('Efecto en la caja')).toBeTruthy();
    expect(screen.getByText('Movimientos de esta caja')).toBeTruthy();
    expect(screen.queryByText('Nuevo movimiento')).toBeNull();
  });
});
