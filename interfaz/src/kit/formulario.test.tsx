// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { ErrorDominio, mensajesError } from '../nucleo';
import { envioFormulario } from './formulario';
import { Ventana, BotonesFormulario } from './ventana';
import { Campo } from './campos';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function promesaAbierta() {
  let resolver!: () => void;
  let rechazar!: (e: unknown) => void;
  const promesa = new Promise<void>((si, no) => {
    resolver = si;
    rechazar = no;
  });
  return { promesa, resolver, rechazar };
}

function Formulario({ accion, pagina = false }: { accion: () => Promise<void>; pagina?: boolean }) {
  const { error, ocupado, enviar } = envioFormulario(accion);
  return (
    <Ventana titulo="Gasto" pagina={pagina} alCerrar={() => {}}>
      <form onSubmit={enviar}>
        <Campo etiqueta="Importe" />
        {error && <p role="alert">{error}</p>}
        <BotonesFormulario texto="Guardar" ocupado={ocupado} />
      </form>
    </Ventana>
  );
}

describe('envioFormulario', () => {
  it('marca ocupado mientras corre y deja el mensaje del error de dominio', async () => {
    const espera = promesaAbierta();
    render(<Formulario accion={() => espera.promesa} />);
    const guardar = screen.getByRole('button', { name: 'Guardar' });
    fireEvent.click(guardar);
    expect(guardar).toHaveProperty('disabled', true);
    expect(guardar.getAttribute('aria-busy')).toBe('true');
    await act(async () => espera.rechazar(new ErrorDominio('caja_cerrada', 'sin sesión')));
    expect(guardar).toHaveProperty('disabled', false);
    expect(screen.getByRole('alert').textContent).toBe(mensajesError.caja_cerrada);
  });

  it('un error desconocido da el texto genérico y el siguiente envío empieza sin error', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    let vez = 0;
    const accion = vi.fn(async () => {
      vez++;
      if (vez === 1) throw new Error('disco lleno');
      await new Promise(() => {});
    });
    render(<Formulario accion={accion} />);
    await act(async () => fireEvent.submit(screen.getByLabelText('Importe').closest('form')!));
    expect(screen.getByRole('alert').textContent).toBe('No se pudo guardar. Intenta de nuevo.');
    await act(async () => fireEvent.submit(screen.getByLabelText('Importe').closest('form')!));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(accion).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['diálogo', false],
    ['página', true],
  ])('en %s, Ctrl+S o Enter con un envío en curso no vuelven a guardar', async (_, pagina) => {
    const espera = promesaAbierta();
    const accion = vi.fn(() => espera.promesa);
    render(<Formulario accion={accion} pagina={pagina} />);
    const importe = screen.getByLabelText('Importe');
    const formulario = importe.closest('form')!;
    act(() => {
      // Dos envíos en el mismo instante, antes de que React vuelva a dibujar.
      formulario.requestSubmit();
      formulario.requestSubmit();
    });
    fireEvent.keyDown(importe, { key: 's', ctrlKey: true });
    fireEvent.submit(formulario);
    expect(accion).toHaveBeenCalledTimes(1);
    await act(async () => espera.resolver());
    fireEvent.submit(formulario);
    expect(accion).toHaveBeenCalledTimes(2);
  });

  it('evita el envío propio de la página', async () => {
    render(<Formulario accion={async () => {}} />);
    const evento = new Event('submit', { bubbles: true, cancelable: true });
    await act(async () => {
      screen.getByLabelText('Importe').closest('form')!.dispatchEvent(evento);
    });
    expect(evento.defaultPrevented).toBe(true);
  });
});
