// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { AvisosRotativos, PanelAcceso, type AvisoRotativo } from './panelAcceso';

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function avisos(n: number): AvisoRotativo[] {
  return Array.from({ length: n }, (_, i) => ({ id: `a${i}`, tono: 'aviso', titulo: `Aviso ${i + 1}`, texto: '' }));
}

// Las dos filas que quedan a la vista: las últimas dos de la lista dibujada.
function visibles(): string[] {
  const titulos = screen.getAllByText(/^Aviso \d$/).map((e) => e.textContent ?? '');
  return titulos.slice(-2);
}

describe('AvisosRotativos', () => {
  it('con dos o menos solo se apilan y no rotan', () => {
    render(<AvisosRotativos avisos={avisos(2)} />);
    act(() => vi.advanceTimersByTime(20000));
    expect(visibles()).toEqual(['Aviso 1', 'Aviso 2']);
  });

  it('con más avanzan uno cada 5000 ms, salvo con el puntero encima', () => {
    const { container } = render(<AvisosRotativos avisos={avisos(4)} />);
    expect(visibles()).toEqual(['Aviso 1', 'Aviso 2']);
    act(() => vi.advanceTimersByTime(5000));
    expect(visibles()).toEqual(['Aviso 2', 'Aviso 3']);
    fireEvent.mouseEnter(container.firstElementChild!);
    act(() => vi.advanceTimersByTime(15000));
    expect(visibles()).toEqual(['Aviso 2', 'Aviso 3']);
    fireEvent.mouseLeave(container.firstElementChild!);
    act(() => vi.advanceTimersByTime(5000 * 3));
    expect(visibles()).toEqual(['Aviso 1', 'Aviso 2']);
  });

  it('una lista de tres se duplica: la vuelta completa tarda seis pasos', () => {
    render(<AvisosRotativos avisos={avisos(3)} />);
    const vistos: string[][] = [];
    for (let i = 0; i < 6; i++) {
      act(() => vi.advanceTimersByTime(5000));
      vistos.push(visibles());
    }
    expect(vistos.map((v) => v[0])).toEqual(['Aviso 2', 'Aviso 3', 'Aviso 1', 'Aviso 2', 'Aviso 3', 'Aviso 1']);
  });
});

describe('PanelAcceso', () => {
  it.each([
    [null, 'Sin cuenta todavía', 'Para empezar'],
    ['Abarrotes Lupita', 'Abarrotes Lupita', 'Hoy en tu tienda'],
  ])('con negocio %s', (negocio, nombre, seccion) => {
    vi.setSystemTime(new Date(2025, 2, 4, 21, 5));
    render(<PanelAcceso negocio={negocio} avisos={[]} />);
    expect(screen.getByText(nombre)).toBeDefined();
    expect(screen.getByRole('heading', { name: seccion })).toBeDefined();
    expect(screen.getByRole('list', { name: 'Atajos para cobrar más rápido' }).textContent).toBe(
      'Ctrl TVenderCtrl KBuscarCtrl EClienteEnterCobrar',
    );
    expect(document.querySelector('.reloj-acceso-sufijo')?.textContent).toBe(' p. m.');
  });
});
