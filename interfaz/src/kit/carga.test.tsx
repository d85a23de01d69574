// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen } from '@testing-library/react';
import { cargarDatos, EstadoCarga } from './carga';

let registro: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  registro = vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

interface Pendiente<T> {
  resolver: (v: T) => void;
  rechazar: (e: unknown) => void;
}

/** Cargador controlado a mano: cada llamada queda pendiente hasta resolverla. */
function cargadorManual<T>() {
  const llamadas: Pendiente<T>[] = [];
  const cargador = () =>
    new Promise<T>((resolver, rechazar) => {
      llamadas.push({ resolver, rechazar });
    });
  return { cargador, llamadas };
}

let recargar: () => Promise<void> = async () => {};

function Pantalla({ cargador }: { cargador: () => Promise<string> }) {
  const estado = cargarDatos(cargador);
  recargar = estado.recargar;
  return (
    <div>
      {estado.datos === undefined ? <EstadoCarga fallo={estado.fallo} /> : <p data-testid="datos">{estado.datos}</p>}
      {estado.fallo && <span data-testid="fallo" />}
    </div>
  );
}

describe('cargarDatos', () => {
  it('muestra "Cargando…", luego los datos; un fallo muestra el aviso y recargar lo corrige', async () => {
    const { cargador, llamadas } = cargadorManual<string>();
    render(<Pantalla cargador={cargador} />);
    expect(screen.getByRole('status').textContent).toBe('Cargando…');
    await act(async () => llamadas[0]!.rechazar('sin base'));
    expect(screen.getByRole('alert').textContent).toBe('No se pudieron leer los datos. Intenta de nuevo.');
    expect(registro).toHaveBeenCalledWith('No se pudieron leer los datos', 'sin base');
    let recarga!: Promise<void>;
    act(() => {
      recarga = recargar();
    });
    await act(async () => {
      llamadas[1]!.resolver('tres productos');
      await recarga;
    });
    expect(screen.getByTestId('datos').textContent).toBe('tres productos');
    expect(screen.queryByTestId('fallo')).toBeNull();
  });

  it('un fallo al recargar marca el fallo y conserva los datos anteriores', async () => {
    const { cargador, llamadas } = cargadorManual<string>();
    render(<Pantalla cargador={cargador} />);
    await act(async () => llamadas[0]!.resolver('viejos'));
    act(() => void recargar());
    await act(async () => llamadas[1]!.rechazar('se cayó'));
    expect(screen.getByTestId('datos').textContent).toBe('viejos');
    expect(screen.getByTestId('fallo')).toBeDefined();
  });

  it('al cambiar el cargador conserva los datos hasta que llegan los nuevos y descarta la respuesta vieja', async () => {
    const a = cargadorManual<string>();
    const b = cargadorManual<string>();
    const { rerender } = render(<Pantalla cargador={a.cargador} />);
    await act(async () => a.llamadas[0]!.resolver('de A'));
    act(() => void recargar());
    rerender(<Pantalla cargador={b.cargador} />);
    expect(screen.getByTestId('datos').textContent).toBe('de A');
    await act(async () => a.llamadas[1]!.resolver('A tardío'));
    expect(screen.getByTestId('datos').textContent).toBe('de A');
    await act(async () => b.llamadas[0]!.resolver('de B'));
    expect(screen.getByTestId('datos').textContent).toBe('de B');
  });

  it('una pantalla cerrada no toma el resultado tardío, pero su fallo sí queda en el registro', async () => {
    const { cargador, llamadas } = cargadorManual<string>();
    const vista = render(<Pantalla cargador={cargador} />);
    act(() => void recargar());
    vista.unmount();
    await act(async () => {
      llamadas[0]!.resolver('tarde');
      llamadas[1]!.rechazar('tarde y mal');
    });
    expect(registro).toHaveBeenCalledWith('No se pudieron leer los datos', 'tarde y mal');
    expect(registro).not.toHaveBeenCalledWith(expect.stringContaining('unmounted'), expect.anything());
  });
});
