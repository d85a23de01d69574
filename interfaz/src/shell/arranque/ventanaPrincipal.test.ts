import { describe, expect, it, vi } from 'vitest';
import { crearMostrarVentana } from './ventanaPrincipal';

describe('mostrarVentanaPrincipal', () => {
  it('muestra la ventana la primera vez y nunca más; una falla solo se anota', async () => {
    const mostrar = vi.fn(async () => {
      throw new Error('sin ventana');
    });
    const anotar = vi.spyOn(console, 'error').mockImplementation(() => {});
    const mostrarUnaVez = crearMostrarVentana(mostrar);
    mostrarUnaVez();
    mostrarUnaVez();
    await Promise.resolve();
    await Promise.resolve();
    expect(mostrar).toHaveBeenCalledOnce();
    expect(anotar).toHaveBeenCalledWith('No se pudo mostrar la ventana', expect.any(Error));
    anotar.mockRestore();
  });
});
