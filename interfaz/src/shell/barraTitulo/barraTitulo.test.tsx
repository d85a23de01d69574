// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';

// Sin host en las pruebas: la ventana es un doble que anota lo que se le pide.
const ventana = vi.hoisted(() => ({
  minimizar: vi.fn(async () => {}),
  alternarMaximizar: vi.fn(async () => {}),
  cerrar: vi.fn(async () => {}),
  arrastrar: vi.fn(async () => {}),
  estaMaximizada: vi.fn(async () => true),
}));
vi.mock('../../plataforma/ventana', () => ({ ventanaActual: () => ventana }));

import { arrastrarVentana } from './arrastrar';
import { BotonesVentana } from './BotonesVentana';
import { FranjaVentana } from './FranjaVentana';
import { VentanaDocumentoLegal } from './VentanaDocumentoLegal';

let registro: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  Object.values(ventana).forEach((f) => f.mockClear());
  ventana.estaMaximizada.mockImplementation(async () => true);
  registro = vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  document.body.innerHTML = '';
});

describe('arrastrarVentana', () => {
  function pulsacion(objetivo: Element, button = 0, detail = 1) {
    arrastrarVentana({ button, detail, target: objetivo });
  }

  it('mueve con el botón principal, maximiza con doble clic y deja en paz a los controles', () => {
    document.body.innerHTML = `
      <header id="barra"><span id="texto">Inicio</span><button id="boton"><svg id="icono"></svg></button>
      <div role="menu" id="menu"><span id="entrada">x</span></div><label id="etiqueta">L</label></header>`;
    const $ = (id: string) => document.getElementById(id)!;
    pulsacion($('texto'));
    expect(ventana.arrastrar).toHaveBeenCalledTimes(1);
    pulsacion($('barra'), 0, 2);
    expect(ventana.alternarMaximizar).toHaveBeenCalledTimes(1);
    pulsacion($('barra'), 2);
    for (const id of ['boton', 'icono', 'entrada', 'etiqueta']) {
      pulsacion($(id));
      pulsacion($(id), 0, 2);
    }
    expect(ventana.arrastrar).toHaveBeenCalledTimes(1);
    expect(ventana.alternarMaximizar).toHaveBeenCalledTimes(1);
  });

  it('un fallo queda en el registro y no se propaga', async () => {
    ventana.arrastrar.mockRejectedValueOnce('sin permiso');
    arrastrarVentana({ button: 0, detail: 1, target: document.body });
    await waitFor(() => expect(registro).toHaveBeenCalledWith('No se pudo mover o cambiar la ventana', 'sin permiso'));
  });
});

describe('BotonesVentana', () => {
  it('se supone maximizada hasta leer el estado y lo vuelve a leer en cada cambio de tamaño', async () => {
    let maximizada = false;
    ventana.estaMaximizada.mockImplementation(async () => maximizada);
    render(<BotonesVentana />);
    expect(screen.getByRole('button', { name: 'Restaurar el tamaño' })).toBeDefined();
    await waitFor(() => expect(screen.getByRole('button', { name: 'Maximizar' }).title).toBe('Maximizar'));
    maximizada = true;
    act(() => void window.dispatchEvent(new Event('resize')));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Restaurar el tamaño' }).title).toBe('Restaurar el tamaño'));
  });

  it('cada botón hace lo suyo y queda fuera del tabulador', async () => {
    render(<BotonesVentana chicos />);
    const botones = screen.getAllByRole('button');
    expect(botones.map((b) => b.tabIndex)).toEqual([-1, -1, -1]);
    const cerrar = screen.getByRole('button', { name: 'Cerrar la ventana' });
    expect(cerrar.title).toBe('Cerrar');
    fireEvent.click(screen.getByRole('button', { name: 'Minimizar' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Restaurar el tamaño' }));
    fireEvent.click(cerrar);
    expect(ventana.minimizar).toHaveBeenCalledTimes(1);
    expect(ventana.alternarMaximizar).toHaveBeenCalledTimes(1);
    expect(ventana.cerrar).toHaveBeenCalledTimes(1);
  });

  it('una lectura del estado que falla queda en el registro', async () => {
    ventana.estaMaximizada.mockRejectedValueOnce('ventana cerrada');
    render(<BotonesVentana />);
    await waitFor(() => expect(registro).toHaveBeenCalledWith('No se pudo mover o cambiar la ventana', 'ventana cerrada'));
  });
});

describe('FranjaVentana', () => {
  function Pagina({ marco }: { marco: boolean }) {
    return (
      <>
        <FranjaVentana />
        {marco ? <header data-area-arrastre="">Barra</header> : <div data-pantalla-acceso="">Acceso</div>}
      </>
    );
  }

  it('se ve en la pantalla de acceso (botones en blanco) y se esconde cuando aparece la barra de la aplicación', async () => {
    const { container, rerender } = render(<Pagina marco={false} />);
    const franja = container.querySelector('.franja-ventana') as HTMLElement;
    await waitFor(() => expect(franja.classList.contains('franja-ventana-acceso')).toBe(true));
    expect(franja.hidden).toBe(false);
    fireEvent.mouseDown(franja, { button: 0, detail: 2 });
    expect(ventana.alternarMaximizar).toHaveBeenCalledTimes(1);
    rerender(<Pagina marco />);
    await waitFor(() => expect(franja.hidden).toBe(true));
    rerender(<Pagina marco={false} />);
    await waitFor(() => expect(franja.hidden).toBe(false));
  });
});

describe('VentanaDocumentoLegal', () => {
  it('muestra la versión con fecha numérica, las secciones y las viñetas', () => {
    const alCerrar = vi.fn();
    render(
      <VentanaDocumentoLegal
        documento={{
          titulo: 'Aviso de privacidad',
          version: '2025-03-07',
          secciones: [{ titulo: 'Qué guardamos', parrafos: ['Tus ventas.', '- Nombre del negocio', '-sin espacio'] }],
        }}
        alCerrar={alCerrar}
      />,
    );
    const dialogo = screen.getByRole('dialog', { name: 'Aviso de privacidad' });
    expect(dialogo.style.maxWidth).toBe('720px');
    expect(screen.getByText('Versión del 07/03/2025')).toBeDefined();
    expect(screen.getByRole('heading', { name: 'Qué guardamos' })).toBeDefined();
    const parrafos = Array.from(dialogo.querySelectorAll('.documento-legal p')).map((p) => p.textContent);
    expect(parrafos).toEqual(['Tus ventas.', '•Nombre del negocio', '-sin espacio']);
    fireEvent.click(screen.getByRole('button', { name: /Cerrar/ }));
    expect(alCerrar).toHaveBeenCalledTimes(1);
  });
});
