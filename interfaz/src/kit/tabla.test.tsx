// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { ALTO_FILA, Tabla, type ColumnaTabla } from './tabla';
import { CajaBusqueda } from './campos';
import { formatearPesos } from '../nucleo';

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

  it('al cambiar las filas, cada renglón sigue a su fila; con reusarFilas el de cada lugar se reusa y elige la fila nueva', () => {
    const alElegir = vi.fn();
    const sinAzucar = [filas[0]!, filas[2]!];
    const { rerender } = render(<Tabla columnas={columnas} filas={filas} claveFila={(f) => f.id} alElegir={alElegir} />);
    const antes = renglones();
    rerender(<Tabla columnas={columnas} filas={[filas[2]!]} claveFila={(f) => f.id} alElegir={alElegir} />);
    expect(renglones()).toEqual([antes[2]]);

    cleanup();
    const conReuso = (lista: Fila[]) => <Tabla columnas={columnas} filas={lista} claveFila={(f) => f.id} alElegir={alElegir} reusarFilas />;
    const { rerender: otra } = render(conReuso(filas));
    const [r0, r1] = renglones();
    otra(conReuso(sinAzucar.reverse()));
    expect(renglones()).toEqual([r0, r1]);
    expect(renglones().map((r) => r.textContent)).toEqual(['Azúcar$28.50', 'Arroz$25.00']);
    fireEvent.keyDown(r0!, { key: 'Enter' });
    expect(alElegir).toHaveBeenLastCalledWith(filas[2]);
    fireEvent.click(r1!);
    expect(alElegir).toHaveBeenLastCalledWith(filas[0]);
  });

  it('con las mismas columnas, sólo se vuelven a pintar las filas que cambiaron', () => {
    const pintadas: string[] = [];
    const cols: ColumnaTabla<Fila>[] = [
      {
        titulo: 'Producto',
        celda: (f) => {
          pintadas.push(f.id);
          return f.nombre;
        },
      },
    ];
    const { rerender } = render(<Tabla columnas={cols} filas={filas} claveFila={(f) => f.id} />);
    pintadas.length = 0;
    const frijol = { ...filas[1]!, nombre: 'Frijol negro' };
    rerender(<Tabla columnas={cols} filas={[filas[0]!, frijol, filas[2]!]} claveFila={(f) => f.id} />);
    // La muestra de importes vuelve a leer la primera fila (no es un importe: ahí para); al pintar, sólo la nueva.
    expect(pintadas).toEqual(['a', 'b']);
    expect(renglones().map((r) => r.textContent)).toEqual(['Arroz', 'Frijol negro', 'Azúcar']);
  });

  it('marca la fila elegida', () => {
    render(<Tabla columnas={columnas} filas={filas} claveFila={(f) => f.id} alElegir={() => {}} elegida="b" />);
    expect(renglones().map((r) => r.getAttribute('aria-selected'))).toEqual(['false', 'true', 'false']);
  });
});

describe('Tabla: importes a la derecha', () => {
  interface Cuenta {
    id: string;
    nombre: string;
    debeCentavos: number | null;
    limite: string;
    nota: string;
  }
  const cuentas: Cuenta[] = [
    { id: 'a', nombre: 'José "Don Pepe" Ramírez', debeCentavos: 123450, limite: '$2,000.00', nota: 'Paga los viernes' },
    { id: 'b', nombre: 'Ana', debeCentavos: -50, limite: '—', nota: '$ en efectivo' },
    { id: 'c', nombre: 'Luis', debeCentavos: null, limite: '$0.00', nota: '' },
  ];
  const pesos = formatearPesos;
  const alineadas = () =>
    screen.getAllByRole('columnheader').map((th, n) => {
      const celdas = renglones().map((r) => r.children[n]!);
      return [th.textContent, [th, ...celdas].every((c) => c.classList.contains('celda-derecha'))];
    });

  it('una columna de importes se alinea sola, encabezado y celdas; la de texto no, y `derecha: false` manda', () => {
    const cols: ColumnaTabla<Cuenta>[] = [
      { titulo: 'Cliente', celda: (c) => c.nombre },
      // Importe dentro de un elemento y con la raya de "sin dato".
      { titulo: 'Debe', celda: (c) => (c.debeCentavos === null ? '—' : <strong>{pesos(c.debeCentavos)}</strong>) },
      { titulo: 'Límite', celda: (c) => c.limite },
      { titulo: 'Nota', celda: (c) => c.nota },
      { titulo: 'Otro límite', derecha: false, celda: (c) => c.limite },
    ];
    render(<Tabla columnas={cols} filas={cuentas} claveFila={(c) => c.id} />);
    expect(alineadas()).toEqual([
      ['Cliente', false],
      ['Debe', true],
      ['Límite', true],
      ['Nota', false],
      ['Otro límite', false],
    ]);
  });

  it('una columna toda vacía o de componentes propios no se adivina', () => {
    const Importe = ({ c }: { c: number }) => <span>{pesos(c)}</span>;
    const cols: ColumnaTabla<Cuenta>[] = [
      { titulo: 'Vacía', celda: () => '—' },
      { titulo: 'Propia', celda: (c) => <Importe c={c.debeCentavos ?? 0} /> },
      { titulo: 'Propia a la derecha', derecha: true, celda: (c) => <Importe c={c.debeCentavos ?? 0} /> },
    ];
    render(<Tabla columnas={cols} filas={cuentas} claveFila={(c) => c.id} />);
    expect(alineadas()).toEqual([
      ['Vacía', false],
      ['Propia', false],
      ['Propia a la derecha', true],
    ]);
  });
});

describe('Tabla larga', () => {
  const muchas: Fila[] = Array.from({ length: 20000 }, (_, i) => ({ id: `p${String(i)}`, nombre: `Producto ${String(i)}`, precio: '$1.00' }));

  it('monta sólo una ventana de filas al principio, con el pie a la vista', () => {
    render(<Tabla columnas={columnas} filas={muchas} claveFila={(f) => f.id} pie={<span>Total 20,000</span>} />);
    const vistas = renglones();
    expect(vistas.length).toBeGreaterThan(5);
    expect(vistas.length).toBeLessThan(100);
    expect(vistas[0]!.textContent).toContain('Producto 0');
    expect(screen.queryByText('Producto 19999')).toBeNull();
    expect(screen.getByText('Total 20,000')).toBeDefined();
  });

  it('la primera pintada monta solo las filas que caben; las de más entran dos cuadros después', async () => {
    render(<Tabla columnas={columnas} filas={muchas} claveFila={(f) => f.id} />);
    const primeras = renglones().length;
    expect(primeras).toBeGreaterThan(5);
    await vi.waitFor(() => expect(renglones().length).toBe(primeras + 5));
  });

  it('con un rem de decimales, la primera pintada no arma una fila que la medida de la ventana quita', () => {
    // Como en la aplicación: 92 % de 16 px, y la ventana que mide lo mismo redondeado.
    document.documentElement.style.fontSize = '14.72px';
    const alto = Math.round(Math.max(18 * 14.72, window.innerHeight - 16 * 14.72));
    vi.spyOn(Element.prototype, 'clientHeight', 'get').mockReturnValue(alto);
    const pintadas = new Set<string>();
    const cols: ColumnaTabla<Fila>[] = [{ titulo: 'Producto', celda: (f) => (pintadas.add(f.id), f.nombre) }];
    try {
      render(<Tabla columnas={cols} filas={muchas} claveFila={(f) => f.id} />);
      const caben = Math.ceil(alto / ALTO_FILA);
      expect(renglones()).toHaveLength(caben);
      expect(pintadas.has(`p${String(caben)}`)).toBe(false);
    } finally {
      vi.restoreAllMocks();
      document.documentElement.style.fontSize = '';
    }
  });

  it('Fin lleva el foco a la última fila aunque no estuviera montada, y Enter la elige', async () => {
    // jsdom no desplaza: scrollTo sólo guarda la posición y avisa, como haría el navegador.
    const posiciones = new WeakMap<Element, number>();
    vi.spyOn(Element.prototype, 'scrollTop', 'get').mockImplementation(function (this: HTMLElement) {
      return posiciones.get(this) ?? 0;
    });
    vi.spyOn(Element.prototype, 'scrollHeight', 'get').mockReturnValue(muchas.length * ALTO_FILA + 40);
    vi.spyOn(Element.prototype, 'clientHeight', 'get').mockReturnValue(720);
    const scrollToOriginal = HTMLElement.prototype.scrollTo;
    HTMLElement.prototype.scrollTo = function (this: HTMLElement, opciones?: ScrollToOptions | number) {
      posiciones.set(this, typeof opciones === 'object' ? (opciones.top ?? 0) : 0);
      this.dispatchEvent(new Event('scroll'));
    } as typeof HTMLElement.prototype.scrollTo;
    const alElegir = vi.fn();
    render(<Tabla columnas={columnas} filas={muchas} claveFila={(f) => f.id} alElegir={alElegir} />);
    const [r0] = renglones();
    fireEvent.keyDown(r0!, { key: 'ArrowDown' });
    expect(document.activeElement?.textContent).toContain('Producto 1');
    fireEvent.keyDown(document.activeElement!, { key: 'End' });
    await vi.waitFor(() => expect(document.activeElement?.textContent).toContain('Producto 19999'));
    fireEvent.keyDown(document.activeElement!, { key: 'Enter' });
    expect(alElegir).toHaveBeenLastCalledWith(muchas[19999]);
    fireEvent.keyDown(document.activeElement!, { key: 'Home' });
    await vi.waitFor(() => expect(document.activeElement?.textContent).toContain('Producto 0'));
    vi.restoreAllMocks();
    HTMLElement.prototype.scrollTo = scrollToOriginal;
  });

  it('la fila elegida fuera de la ventana no deja la lista sin entrada con Tab', () => {
    render(<Tabla columnas={columnas} filas={muchas} claveFila={(f) => f.id} alElegir={() => {}} elegida="p15000" />);
    expect(renglones().filter((r) => r.tabIndex === 0)).toHaveLength(1);
  });
});
