// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { escalaEje } from './escala';
import { GraficaTiempo, geometriaTiempo } from './tiempo';
import { tramosCascada } from './otras';
import type { PuntoTiempo } from './tipos';

afterEach(cleanup);

describe('escalaEje', () => {
  it.each([
    [1000, 250, 1000, [0, 250, 500, 750, 1000]],
    [90, 25, 100, [0, 25, 50, 75, 100]],
    [0, 1, 1, [0]],
    [-50, 1, 1, [0]],
    [1, 0.25, 1, [0, 0.25, 0.5, 0.75, 1]],
    [0.3, 0.1, 0.3, [0, 0.1, 0.2, 0.3]],
    [7, 2, 8, [0, 2, 4, 6, 8]],
    [123456, 50000, 150000, [0, 50000, 100000, 150000]],
    [40, 10, 40, [0, 10, 20, 30, 40]],
  ])('de %d: paso %d, tope %d', (maximo, paso, tope, marcas) => {
    expect(escalaEje(maximo)).toEqual({ paso, tope, marcas });
  });
});

describe('tramosCascada', () => {
  it('un total parte de cero y reinicia la suma; los demás suman desde donde va', () => {
    const tramos = tramosCascada([
      { clave: 'v', nombre: 'Ventas', valor: 1000, color: 'a', esTotal: true },
      { clave: 'c', nombre: 'Costo', valor: -600, color: 'b' },
      { clave: 'g', nombre: 'Gastos', valor: -150, color: 'b' },
      { clave: 'u', nombre: 'Utilidad', valor: 250, color: 'a', esTotal: true },
      { clave: 'o', nombre: 'Otros', valor: 50, color: 'b' },
    ]);
    expect(tramos.map((t) => [t.inicio, t.fin])).toEqual([
      [0, 1000],
      [1000, 400],
      [400, 250],
      [0, 250],
      [250, 300],
    ]);
  });
});

function puntos(n: number): PuntoTiempo[] {
  return Array.from({ length: n }, (_, i) => ({ clave: `d${i}`, etiqueta: `${i + 1}`, valor: (i + 1) * 100 }));
}

describe('GraficaTiempo', () => {
  it('reparte ranuras iguales entre 54 y 712 y la escala llega al tope del mayor valor o valor anterior', () => {
    const g = geometriaTiempo([...puntos(3), { clave: 'x', etiqueta: 'x', valor: 0, anterior: 900 }], 230);
    expect(g.ranura).toBe(658 / 4);
    expect(g.x(0)).toBeCloseTo(54 + 658 / 8);
    expect(g.escala.tope).toBe(1000);
    expect(g.y(0)).toBe(230 - 28);
    expect(g.y(1000)).toBe(24);
  });

  it('con valores negativos la escala baja a su mínimo', () => {
    const g = geometriaTiempo([{ clave: 'a', etiqueta: 'a', valor: -200 }, { clave: 'b', etiqueta: 'b', valor: 600 }], 230);
    expect(g.y(-200)).toBe(202);
    expect(g.y(g.escala.tope)).toBe(24);
  });

  it('muestra una de cada ceil(n / 12) etiquetas y la ayuda se inclina en las orillas', () => {
    render(<GraficaTiempo tipo="barras" puntos={puntos(30)} formato={(v) => `$${v}`} descripcion="Ventas del mes" />);
    const svg = screen.getByRole('img', { name: 'Ventas del mes' });
    const etiquetas = Array.from(svg.querySelectorAll('text'))
      .map((t) => t.textContent)
      .filter((t) => !t?.startsWith('$'));
    expect(etiquetas).toEqual(['1', '4', '7', '10', '13', '16', '19', '22', '25', '28']);
    const g = geometriaTiempo(puntos(30), 230);
    expect([0, 3, 4, 23, 24, 29].map(g.inclinacion)).toEqual(['derecha', 'derecha', 'centro', 'centro', 'izquierda', 'izquierda']);
  });

  it('al pasar sobre una ranura muestra título, valor y detalle', () => {
    const datos: PuntoTiempo[] = [
      { clave: 'a', etiqueta: 'lun', valor: 1500, titulo: 'Lunes 3', detalle: '12 ventas' },
      { clave: 'b', etiqueta: 'mar', valor: 900 },
    ];
    const { container } = render(
      <GraficaTiempo tipo="linea" puntos={datos} formato={(v) => `$${v}`} descripcion="Ventas" promedio={1200} />,
    );
    const ranuras = container.querySelectorAll('.grafica-ranura');
    fireEvent.mouseEnter(ranuras[0]!);
    const ayuda = screen.getByRole('tooltip');
    expect(ayuda.textContent).toBe('Lunes 3$150012 ventas');
    fireEvent.mouseEnter(ranuras[1]!);
    expect(screen.getByRole('tooltip').textContent).toBe('mar$900');
    expect(container.querySelector('.grafica-promedio')).not.toBeNull();
  });
});
