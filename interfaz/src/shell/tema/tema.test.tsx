// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { aplicarTema, cambiarTema, iniciarTema, leerTema, suscribirTema } from './tema';
import { SelectorTema, textosSistema } from './SelectorTema';

/** Preferencia de oscuro del escritorio, cambiable en la prueba. */
function escritorio(oscuro: boolean) {
  const oyentes = new Set<() => void>();
  const consulta = {
    get matches() {
      return estado.oscuro;
    },
    media: '(prefers-color-scheme: dark)',
    addEventListener: (_: string, f: () => void) => oyentes.add(f),
    removeEventListener: (_: string, f: () => void) => oyentes.delete(f),
  };
  const estado = {
    oscuro,
    cambiar(nuevo: boolean) {
      estado.oscuro = nuevo;
      oyentes.forEach((f) => f());
    },
    oyentes,
  };
  vi.stubGlobal('matchMedia', (q: string) => {
    expect(q).toBe('(prefers-color-scheme: dark)');
    return consulta;
  });
  return estado;
}

const temaPagina = () => document.documentElement.dataset.tema;
let detener: (() => void) | undefined;

beforeEach(() => {
  localStorage.clear();
  delete document.documentElement.dataset.tema;
});
afterEach(() => {
  detener?.();
  detener = undefined;
  cleanup();
  vi.unstubAllGlobals();
});

describe('leerTema', () => {
  it.each([
    [null, 'claro'],
    ['claro', 'claro'],
    ['oscuro', 'oscuro'],
    ['sistema', 'sistema'],
    ['azul', 'claro'],
    ['', 'claro'],
  ])('guardado %s se lee %s', (guardado, esperado) => {
    const almacen = { getItem: () => guardado };
    expect(leerTema(almacen)).toBe(esperado);
  });

  it('un almacén que falla cuenta como claro', () => {
    expect(leerTema({ getItem: () => { throw new Error('bloqueado'); } })).toBe('claro');
  });
});

describe('iniciarTema', () => {
  it('con "azul" guardado la página arranca clara', () => {
    escritorio(true);
    localStorage.setItem('quelma.tema', 'azul');
    detener = iniciarTema();
    expect(temaPagina()).toBe('claro');
  });

  it('con "sistema" sigue al escritorio en vivo; con "claro" se queda claro', () => {
    const esc = escritorio(false);
    localStorage.setItem('quelma.tema', 'sistema');
    detener = iniciarTema();
    expect(temaPagina()).toBe('claro');
    esc.cambiar(true);
    expect(temaPagina()).toBe('oscuro');
    cambiarTema('claro');
    esc.cambiar(false);
    esc.cambiar(true);
    expect(temaPagina()).toBe('claro');
  });

  it('iniciarlo dos veces no deja dos escuchas', () => {
    const esc = escritorio(false);
    iniciarTema();
    detener = iniciarTema();
    expect(esc.oyentes.size).toBe(1);
    detener();
    expect(esc.oyentes.size).toBe(0);
  });
});

describe('cambiarTema', () => {
  it('guarda, aplica y avisa a cada suscriptor hasta que se desuscribe', () => {
    escritorio(true);
    const avisos: string[] = [];
    const quitar = suscribirTema((t) => avisos.push(t));
    cambiarTema('oscuro');
    expect(localStorage.getItem('quelma.tema')).toBe('oscuro');
    expect(temaPagina()).toBe('oscuro');
    cambiarTema('sistema');
    expect(temaPagina()).toBe('oscuro');
    quitar();
    cambiarTema('claro');
    expect(avisos).toEqual(['oscuro', 'sistema']);
  });

  it('sin preferencia del escritorio disponible "sistema" es claro', () => {
    aplicarTema('sistema');
    expect(temaPagina()).toBe('claro');
  });
});

describe('SelectorTema', () => {
  it('muestra presionado lo guardado, sigue cambios de otro lado y cambia al pulsar', () => {
    escritorio(false);
    localStorage.setItem('quelma.tema', 'oscuro');
    render(<SelectorTema />);
    const presionado = () =>
      screen
        .getAllByRole('button')
        .filter((b) => b.getAttribute('aria-pressed') === 'true')
        .map((b) => b.textContent);
    expect(screen.getByRole('group', { name: 'Apariencia' })).toBeDefined();
    expect(presionado()).toEqual(['Oscuro']);
    act(() => cambiarTema('claro'));
    expect(presionado()).toEqual(['Claro']);
    const sistema = screen.getByRole('button', { name: 'Sistema' });
    expect(sistema.title).toBe('Claro u oscuro, igual que el sistema');
    fireEvent.click(sistema);
    expect(presionado()).toEqual(['Sistema']);
    expect(localStorage.getItem('quelma.tema')).toBe('sistema');
  });

  it.each([
    ['Sistema', 'Sistema', 'Claro u oscuro, igual que el sistema'],
    ['Windows', 'Windows', 'Claro u oscuro, igual que Windows'],
  ])('con el ajuste %s', (ajuste, texto, ayuda) => {
    expect(textosSistema(ajuste)).toEqual({ texto, ayuda });
  });
});
