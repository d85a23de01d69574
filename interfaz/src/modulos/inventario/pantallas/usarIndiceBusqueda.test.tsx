// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, renderHook } from '@testing-library/react';
import { usarIndiceBusqueda } from './usarIndiceBusqueda';

afterEach(cleanup);

describe('usarIndiceBusqueda', () => {
  it('arma el índice una vez por lista: tras pintar o al pedirlo antes, y otro al llegar otra lista', async () => {
    const normalizar = vi.spyOn(String.prototype, 'normalize');
    const primera: { nombre: string; codigo: string | null }[] = [{ nombre: 'Café', codigo: '7501' }];
    const { result, rerender } = renderHook(({ lista }) => usarIndiceBusqueda(lista), { initialProps: { lista: primera } });
    const antes = result.current();
    expect(antes.nombres).toEqual(['cafe']);
    // Ya no se vuelve a armar, ni tras el cuadro siguiente.
    await new Promise((r) => setTimeout(r, 50));
    expect(result.current()).toBe(antes);
    expect(normalizar).toHaveBeenCalledTimes(2);

    rerender({ lista: [{ nombre: 'Piña', codigo: null }] });
    // Sin pedirlo: queda listo después de pintar.
    await vi.waitFor(() => expect(normalizar).toHaveBeenCalledTimes(3));
    expect(result.current().nombres).toEqual(['pina']);
    expect(normalizar).toHaveBeenCalledTimes(3);
    normalizar.mockRestore();
  });
});
