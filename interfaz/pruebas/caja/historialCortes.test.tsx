// @vitest-environment jsdom
// La pantalla del historial de cortes con el host real.
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { abrirCaja, hacerCorte, PantallaHistorialCortes } from '../../src/modulos/caja';
import { type EscenarioCaja, usarEscenarioCaja } from '../ayudantes/escenarios/caja';
import { contextoPrueba, usarHoraFija } from '../ayudantes/contexto';

let e: EscenarioCaja;
const AHORA = new Date('2025-03-05T18:00:00.000Z');

const contexto = () => contextoPrueba(e);

usarEscenarioCaja((x) => (e = x));
usarHoraFija(AHORA);
afterEach(cleanup);

const turno = async (fondo: number, contado: number) => {
  await abrirCaja({ ...e.como(e.cajera), fondoInicialCentavos: fondo }, e.caja);
  e.relojCaja.avanzar(3_600_000);
  await hacerCorte({ ...e.como(e.cajera), contadoCentavos: contado, dejaCentavos: contado }, e.caja);
  e.relojCaja.avanzar(86_400_000);
};
const indicador = (titulo: string) => screen.getByText(titulo).closest<HTMLElement>('.indicador')!;

describe('pantalla del historial de cortes', () => {
  it('sin cortes lo dice', async () => {
    render(<PantallaHistorialCortes contexto={contexto()} />);
    expect(await screen.findByText('Todavía no hay cortes')).toBeTruthy();
  });

  it('con un solo corte no hay gráfica', async () => {
    await turno(10000, 9000);
    render(<PantallaHistorialCortes contexto={contexto()} />);
    expect(await screen.findByText('Últimos cortes')).toBeTruthy();
    expect(screen.queryByText('Diferencias en los últimos cortes')).toBeNull();
  });

  it('cuadros, filtro, gráfica y el detalle con su reimpresión', async () => {
    await turno(10000, 10000);
    await turno(10000, 8750);
    render(<PantallaHistorialCortes contexto={contexto()} />);
    await screen.findByText('Últimos cortes');
    expect(within(indicador('Cuadraron')).getByText('1 de 2')).toBeTruthy();
    expect(within(indicador('Diferencia total')).getByText('$12.50')).toBeTruthy();
    expect(within(indicador('Diferencia total')).getByText('Faltó')).toBeTruthy();
    expect(screen.getByText('Diferencias en los últimos cortes')).toBeTruthy();

    const u = userEvent.setup();
    await u.click(screen.getByRole('button', { name: /Con diferencia/ }));
    expect(screen.queryByText('Cuadra')).toBeNull();
    await u.click(screen.getByText('Faltan $12.50'));
    const detalle = (await screen.findByText(/^Abrió Carla: /)).closest<HTMLElement>('section')!;
    expect(within(detalle).getByText('Efectivo esperado').nextSibling?.textContent).toBe('$100.00');
    // Sin impresora en este equipo: el aviso dice que el corte sigue guardado.
    await u.click(within(detalle).getByRole('button', { name: 'Imprimir' }));
    expect(await screen.findByText(/El corte sí quedó guardado\./)).toBeTruthy();
  });
});
