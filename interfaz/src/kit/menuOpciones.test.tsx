// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MenuOpciones, posicionMenu } from './menuOpciones';
import { Ventana } from './ventana';

afterEach(cleanup);

function rect(top: number, bottom: number, right = 300): DOMRect {
  return { top, bottom, right, left: right - 36, width: 36, height: bottom - top, x: right - 36, y: top, toJSON: () => ({}) };
}

describe('posicionMenu', () => {
  it.each([
    // 3 entradas: 42 × 3 + 14 = 140 px.
    ['cabe abajo', rect(100, 136), 3, { top: 140, right: 100 }],
    ['justo cabe abajo', rect(456, 456), 3, { top: 460, right: 100 }],
    ['no cabe: arriba', rect(500, 536), 3, { top: 356, right: 100 }],
    ['arriba, al menos 8 px del borde', rect(60, 96), 12, { top: 8, right: 100 }],
  ])('%s', (_, boton, entradas, esperado) => {
    expect(posicionMenu(boton, entradas, 600, 400)).toEqual(esperado);
  });
});

describe('MenuOpciones', () => {
  it('con todas las entradas falsas no muestra nada', () => {
    const { container } = render(<MenuOpciones etiqueta="Opciones del producto" opciones={[false, null]} />);
    expect(container.innerHTML).toBe('');
  });

  it('abre con el foco en la primera entrada, las flechas dan la vuelta saltando las deshabilitadas y Esc regresa al botón', async () => {
    const usuario = userEvent.setup();
    render(
      <MenuOpciones
        etiqueta="Opciones del producto"
        opciones={[
          { texto: 'Editar', alPulsar: () => {} },
          false,
          { texto: 'Duplicar', alPulsar: () => {}, deshabilitada: true },
          { texto: 'Borrar', alPulsar: () => {}, peligro: true },
        ]}
      />,
    );
    const boton = screen.getByRole('button', { name: 'Opciones del producto' });
    expect(boton.title).toBe('Opciones');
    await usuario.click(boton);
    expect(screen.getAllByRole('menuitem').map((e) => e.textContent)).toEqual(['Editar', 'Duplicar', 'Borrar']);
    expect(document.activeElement?.textContent).toBe('Editar');
    await usuario.keyboard('{ArrowDown}');
    expect(document.activeElement?.textContent).toBe('Borrar');
    await usuario.keyboard('{ArrowDown}');
    expect(document.activeElement?.textContent).toBe('Editar');
    await usuario.keyboard('{ArrowUp}');
    expect(document.activeElement?.textContent).toBe('Borrar');
    await usuario.keyboard('{Escape}');
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(boton);
  });

  it('elegir cierra el menú y luego corre la entrada; Esc dentro de un diálogo no cierra el diálogo', async () => {
    const usuario = userEvent.setup();
    const alCerrar = vi.fn();
    let alCorrer: { menuAbierto: boolean; foco: Element | null } | undefined;
    render(
      <Ventana titulo="Producto" alCerrar={alCerrar}>
        <MenuOpciones
          etiqueta="Más"
          opciones={[{ texto: 'Editar', alPulsar: () => (alCorrer = { menuAbierto: screen.queryByRole('menu') !== null, foco: document.activeElement }) }]}
        />
      </Ventana>,
    );
    await usuario.click(screen.getByRole('button', { name: 'Más' }));
    await usuario.keyboard('{Escape}');
    expect(alCerrar).not.toHaveBeenCalled();
    await usuario.click(screen.getByRole('button', { name: 'Más' }));
    await usuario.click(screen.getByRole('menuitem', { name: 'Editar' }));
    expect(alCorrer).toEqual({ menuAbierto: false, foco: screen.getByRole('button', { name: 'Más' }) });
  });

  it('se cierra con una pulsación fuera o al desplazar', async () => {
    const usuario = userEvent.setup();
    render(
      <div>
        <p>fuera</p>
        <MenuOpciones etiqueta="Más" opciones={[{ texto: 'Editar', alPulsar: () => {} }]} />
      </div>,
    );
    await usuario.click(screen.getByRole('button', { name: 'Más' }));
    fireEvent.pointerDown(screen.getByText('fuera'));
    expect(screen.queryByRole('menu')).toBeNull();
    await usuario.click(screen.getByRole('button', { name: 'Más' }));
    fireEvent.scroll(window);
    expect(screen.queryByRole('menu')).toBeNull();
  });
});
