// @vitest-environment jsdom
import { StrictMode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen } from '@testing-library/react';

const mostrar = vi.hoisted(() => vi.fn());
vi.mock('./ventanaPrincipal', () => ({ mostrarVentanaPrincipal: mostrar }));

import type { AdaptadorBase } from '../../plataforma/baseDatos';
import { Raiz } from './Raiz';

afterEach(() => {
  cleanup();
  mostrar.mockClear();
  vi.useRealTimers();
});

const adaptador = (version: number, respaldo: string | null) =>
  ({ apertura: { version, versionAnterior: version, respaldo } }) as unknown as AdaptadorBase;

describe('Raiz', () => {
  it('abre la base una sola vez aunque los efectos corran dos veces', async () => {
    const abrir = vi.fn(async () => adaptador(27, '/r/antes.db'));
    render(
      <StrictMode>
        <Raiz abrir={abrir}>{(l) => <p>lista {l.version} {String(l.seRespaldo)}</p>}</Raiz>
      </StrictMode>,
    );
    expect(await screen.findByText('lista 27 true')).toBeTruthy();
    expect(abrir).toHaveBeenCalledOnce();
    expect(abrir).toHaveBeenCalledWith('quelma.db');
    expect(mostrar).not.toHaveBeenCalled();
  });

  it('con error muestra la ventana enseguida y el texto del error, sin reintento', async () => {
    const abrir = vi.fn(async () => {
      throw 'archivo dañado';
    });
    render(<Raiz abrir={abrir}>{() => <p>nunca</p>}</Raiz>);
    expect(await screen.findByText('No se pudo abrir la base de datos. No registres ventas y llama a soporte.')).toBeTruthy();
    expect(screen.getByText('archivo dañado')).toBeTruthy();
    expect(mostrar).toHaveBeenCalled();
    expect(screen.queryByRole('button')).toBeNull();
  });

  it('la espera aparece solo después de 2 s', async () => {
    vi.useFakeTimers();
    render(<Raiz abrir={() => new Promise<AdaptadorBase>(() => {})}>{() => null}</Raiz>);
    expect(screen.queryByText('Abriendo la base de datos…')).toBeNull();
    await act(async () => {
      vi.advanceTimersByTime(2000);
    });
    expect(screen.getByText('Abriendo la base de datos…')).toBeTruthy();
  });
});
