// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useState } from 'react';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { BotonesFormulario, Ventana } from './ventana';
import { AccionesPantalla, EncabezadoPantalla } from './encabezado';
import { Campo } from './campos';

afterEach(() => {
  cleanup();
  document.body.innerHTML = '';
});

function ConBoton({ pagina = false, alEnviar = () => {}, alTeclaPantalla = () => {} }) {
  const [abierta, setAbierta] = useState(false);
  return (
    <div onKeyDown={alTeclaPantalla}>
      <button onClick={() => setAbierta(true)}>Abrir</button>
      {abierta && (
        <Ventana titulo="Editar" pagina={pagina} alCerrar={() => setAbierta(false)} cerrar={pagina ? undefined : 'Listo'}>
          <form
            onSubmit={(e) => {
              e.preventDefault();
              alEnviar();
            }}
          >
            <Campo etiqueta="Desactivado" disabled />
            <Campo etiqueta="Nombre" />
            <button type="button">Otro</button>
            <BotonesFormulario texto="Guardar" alCancelar={() => setAbierta(false)} />
          </form>
        </Ventana>
      )}
    </div>
  );
}

describe('Ventana', () => {
  it('enfoca el primer campo habilitado y con Esc cierra y devuelve el foco al botón que la abrió', async () => {
    const usuario = userEvent.setup();
    render(<ConBoton />);
    const abrir = screen.getByRole('button', { name: 'Abrir' });
    await usuario.click(abrir);
    const dialogo = screen.getByRole('dialog', { name: 'Editar' });
    expect(dialogo.getAttribute('aria-modal')).toBe('true');
    expect(document.activeElement).toBe(screen.getByLabelText('Nombre'));
    await usuario.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(abrir);
  });

  it('sin campos enfoca el diálogo mismo', () => {
    render(
      <Ventana titulo="Aviso" alCerrar={() => {}}>
        <p>Nada que escribir</p>
      </Ventana>,
    );
    expect(document.activeElement).toBe(screen.getByRole('dialog'));
  });

  it('Esc que ya atendió un control de dentro no cierra', () => {
    const alCerrar = vi.fn();
    render(
      <Ventana titulo="Aviso" alCerrar={alCerrar}>
        <input aria-label="propio" onKeyDown={(e) => e.key === 'Escape' && e.preventDefault()} />
      </Ventana>,
    );
    fireEvent.keyDown(screen.getByLabelText('propio'), { key: 'Escape' });
    expect(alCerrar).not.toHaveBeenCalled();
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' });
    expect(alCerrar).toHaveBeenCalledTimes(1);
  });

  it('el tabulador da la vuelta entre el primer y el último control habilitado', async () => {
    const usuario = userEvent.setup();
    render(<ConBoton />);
    await usuario.click(screen.getByRole('button', { name: 'Abrir' }));
    const nombre = screen.getByLabelText('Nombre');
    const listo = screen.getByRole('button', { name: /Listo/ });
    listo.focus();
    await usuario.tab();
    expect(document.activeElement).toBe(nombre);
    await usuario.tab({ shift: true });
    expect(document.activeElement).toBe(listo);
  });

  it('en página, Ctrl+S envía el formulario una vez y no llega a la pantalla de atrás', async () => {
    const usuario = userEvent.setup();
    const alEnviar = vi.fn();
    const alTeclaPantalla = vi.fn();
    render(<ConBoton pagina alEnviar={alEnviar} alTeclaPantalla={alTeclaPantalla} />);
    await usuario.click(screen.getByRole('button', { name: 'Abrir' }));
    alTeclaPantalla.mockClear();
    fireEvent.keyDown(screen.getByLabelText('Nombre'), { key: 's', ctrlKey: true });
    expect(alEnviar).toHaveBeenCalledTimes(1);
    expect(alTeclaPantalla).not.toHaveBeenCalled();
  });

  it('en página se coloca en el área de la pantalla y sus botones suben al encabezado', async () => {
    const area = document.body.appendChild(document.createElement('main'));
    area.id = 'area-pagina';
    const usuario = userEvent.setup();
    const alEnviar = vi.fn();
    render(<ConBoton pagina alEnviar={alEnviar} />);
    await usuario.click(screen.getByRole('button', { name: 'Abrir' }));
    const pagina = screen.getByRole('dialog', { name: 'Editar' });
    expect(area.contains(pagina)).toBe(true);
    expect(screen.getByRole('button', { name: 'Regresar' }).title).toBe('Regresar (Esc)');
    const guardar = screen.getByRole('button', { name: /Guardar/ });
    expect(guardar.textContent).toBe('GuardarCtrl S');
    expect(guardar.closest('form')).toBeNull();
    await usuario.click(guardar);
    expect(alEnviar).toHaveBeenCalledTimes(1);
    await usuario.click(screen.getByRole('button', { name: /Cancelar/ }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('dentro del diálogo las acciones de pantalla van en línea, no al encabezado', () => {
    render(
      <EncabezadoPantalla titulo="Productos">
        <Ventana titulo="Detalle" alCerrar={() => {}}>
          <AccionesPantalla>
            <button>Imprimir</button>
          </AccionesPantalla>
        </Ventana>
      </EncabezadoPantalla>,
    );
    const imprimir = screen.getByRole('button', { name: 'Imprimir' });
    expect(screen.getByRole('dialog').contains(imprimir)).toBe(true);
    expect(imprimir.closest('[data-acciones-pantalla]')).toBeNull();
  });
});
