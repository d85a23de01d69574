// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { useState } from 'react';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { AccionesPantalla, BotonNuevo, EncabezadoPantalla, fijarTextosPantalla } from './encabezado';

afterEach(cleanup);

function PantallaConTextos() {
  fijarTextosPantalla({ titulo: 'Frijol negro', arriba: 'Productos', detalle: 'Código 750100' });
  return <p>detalle del producto</p>;
}

function Alternar() {
  const [ver, setVer] = useState(true);
  return (
    <EncabezadoPantalla titulo="Productos">
      <button onClick={() => setVer((v) => !v)}>alternar</button>
      {ver && <PantallaConTextos />}
      {ver && <BotonNuevo>Nuevo producto</BotonNuevo>}
    </EncabezadoPantalla>
  );
}

const acciones = () => document.querySelector('[data-acciones-pantalla]') as HTMLElement;

describe('EncabezadoPantalla', () => {
  it('las acciones se ven en su contenedor, que se esconde vacío; los textos fijados vuelven al irse la pantalla', () => {
    render(<Alternar />);
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Frijol negro');
    expect(screen.getByText('Productos · Código 750100')).toBeDefined();
    const nuevo = screen.getByRole('button', { name: 'Nuevo producto' });
    expect(acciones().contains(nuevo)).toBe(true);
    expect(acciones().hidden).toBe(false);
    expect(nuevo.hasAttribute('data-principal')).toBe(true);

    fireEvent.click(screen.getByRole('button', { name: 'alternar' }));
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Productos');
    expect(screen.queryByText(/·/)).toBeNull();
    expect(acciones().hidden).toBe(true);
  });

  it('sin encabezado las acciones van en una fila en su lugar', () => {
    render(
      <AccionesPantalla>
        <button>Exportar</button>
      </AccionesPantalla>,
    );
    expect(screen.getByRole('button', { name: 'Exportar' }).parentElement?.className).toBe('acciones-en-linea');
  });

  it('una pantalla con su propio encabezado dentro del marco no repite el título: lo pone arriba, con sus textos y acciones', () => {
    function PantallaConEncabezado() {
      return (
        <EncabezadoPantalla titulo="Mi perfil">
          <PantallaConTextos />
          <BotonNuevo>Nuevo</BotonNuevo>
        </EncabezadoPantalla>
      );
    }
    const { rerender } = render(
      <EncabezadoPantalla titulo="Opción">
        <PantallaConEncabezado />
      </EncabezadoPantalla>,
    );
    expect(screen.getAllByRole('heading', { level: 1 }).map((h) => h.textContent)).toEqual(['Frijol negro']);
    expect(screen.getByText('Productos · Código 750100')).toBeDefined();
    expect(acciones().contains(screen.getByRole('button', { name: 'Nuevo' }))).toBe(true);
    rerender(
      <EncabezadoPantalla titulo="Opción">
        <EncabezadoPantalla titulo="Mi perfil">
          <p>sin textos propios</p>
        </EncabezadoPantalla>
      </EncabezadoPantalla>,
    );
    expect(screen.getAllByRole('heading', { level: 1 }).map((h) => h.textContent)).toEqual(['Mi perfil']);
    rerender(<EncabezadoPantalla titulo="Opción" />);
    expect(screen.getAllByRole('heading', { level: 1 }).map((h) => h.textContent)).toEqual(['Opción']);
  });
});
