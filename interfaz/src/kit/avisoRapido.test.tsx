// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { AvisoRapido } from './avisoRapido';

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  document.body.innerHTML = '';
});

const aviso = () => screen.queryByRole('status');

describe('AvisoRapido', () => {
  it('se coloca en el contenedor creado al final de la página y se va a los 8000 ms', () => {
    render(<AvisoRapido texto="Producto guardado" />);
    const contenedor = document.getElementById('avisos-rapidos');
    expect(contenedor?.parentElement).toBe(document.body);
    expect(document.body.lastElementChild).toBe(contenedor);
    expect(contenedor?.textContent).toContain('Producto guardado');
    act(() => vi.advanceTimersByTime(7999));
    expect(aviso()).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(aviso()).toBeNull();
  });

  it('un texto que cambia a los 6 s se queda 8 s desde el cambio', () => {
    const { rerender } = render(<AvisoRapido texto="Guardado" />);
    act(() => vi.advanceTimersByTime(6000));
    rerender(<AvisoRapido texto="Guardado de nuevo" />);
    act(() => vi.advanceTimersByTime(7999));
    expect(aviso()?.textContent).toContain('Guardado de nuevo');
    act(() => vi.advanceTimersByTime(1));
    expect(aviso()).toBeNull();
  });

  it('un texto nuevo lo vuelve a mostrar después de esconderse', () => {
    const { rerender } = render(<AvisoRapido texto="Uno" />);
    act(() => vi.advanceTimersByTime(8000));
    expect(aviso()).toBeNull();
    rerender(<AvisoRapido texto="Dos" />);
    expect(aviso()?.textContent).toContain('Dos');
  });

  it('"Quitar aviso" lo esconde al instante', () => {
    render(<AvisoRapido texto="Cobro registrado" />);
    fireEvent.click(screen.getByRole('button', { name: 'Quitar aviso' }));
    expect(aviso()).toBeNull();
  });

  it('fijo es un recuadro en su lugar, sin tiempo ni botón', () => {
    const { container } = render(<AvisoRapido texto="Todo en orden" fijo />);
    expect(container.textContent).toBe('Todo en orden');
    expect(screen.queryByRole('button')).toBeNull();
    act(() => vi.advanceTimersByTime(60000));
    expect(aviso()).not.toBeNull();
  });
});
