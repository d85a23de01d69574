// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { Tabla, type ColumnaTabla } from './tabla';
import { CajaBusqueda } from './campos';

afterEach(cleanup);

interface Fila {
  id: string;
  nombre: string;
  precio: string;
}
const filas: Fila[] = [
  { id: 'a', nombre: 'Arroz', precio: '$25.00' },
  { id: 'b', nombre: 'Frijol', precio: '$32.00' },
  { id: 'c', nombre: 'Azúcar', precio: '$28.50' },
];
const columnas: ColumnaTabla<Fila>[] = [
  { titulo: 'Producto', principal: true, celda: (f) => f.nombre },
  { titulo: 'Precio', derecha: true, celda: (f) => f.precio },
];

const renglones = () => screen.getAllByRole('row').slice(1);

describe('Tabla', () => {
  it('sin filas ni vacío muestra el encabezado y un cuerpo vacío; con vacío, lo muestra en su lugar', () => {
    const { rerender } = render(<Tabla columnas={columnas} filas={[]} claveFila={(f) => f.id} />);
    expect(screen.getAllByRole('columnheader').map((c) => c.textContent)).toEqual(['Producto', 'Precio']);
    expect(renglones()).toHaveLength(0);
    rerender(<Tabla columnas={columnas} filas={[]} claveFila={(f) => f.id} vacio={<p>Sin productos</p>} />);
    expect(screen.queryByRole('table')).toBeNull();
    expect(screen.getByText('Sin productos')).toBeDefined();
  });

  it('con alElegir las flechas, Inicio y Fin mueven el foco sin dar la vuelta; Enter y clic eligen', () => {
    const alElegir = vi.fn();
    render(
      <Tabla
        columnas={columnas}
        filas={filas}
        claveFila={(f) => f.id}
        alElegir={alElegir}
        barra={<CajaBusqueda etiqueta="Buscar producto" />}
      />,
    );
    const [r0, r1, r2] = renglones();
    fireEvent.keyDown(screen.getByRole('searchbox', { name: 'Buscar producto' }), { key: 'ArrowDown' });
    expect(document.activeElement).toBe(r0);
    fireEvent.keyDown(r0!, { key: 'ArrowUp' });
    expect(document.activeElement).toBe(r0);
    fireEvent.keyDown(r0!, { key: 'ArrowDown' });
    expect(document.activeElement).toBe(r1);
    fireEvent.keyDown(r1!, { key: 'End' });
    expect(document.activeElement).toBe(r2);
    fireEvent.keyDown(r2!, { key: 'ArrowDown' });
    expect(document.activeElement).toBe(r2);
    fireEvent.keyDown(r2!, { key: 'Home' });
    expect(document.activeElement).toBe(r0);
    fireEvent.keyDown(r0!, { key: 'Enter' });
    expect(alElegir).toHaveBeenLastCalledWith(filas[0]);
    fireEvent.click(screen.getByText('Azúcar'));
    expect(alElegir).toHaveBeenLastCalledWith(filas[2]);
  });

  it('marca la fila elegida', () => {
    render(<Tabla columnas={columnas} filas={filas} claveFila={(f) => f.id} alElegir={() => {}} elegida="b" />);
    expect(renglones().map((r) => r.getAttribute('aria-selected'))).toEqual(['false', 'true', 'false']);
  });
});
