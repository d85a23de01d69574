// @vitest-environment jsdom
// La rejilla de mosaicos pone solo los renglones a la vista y uno más: al bajar con las
// flechas o con la barra aparecen los siguientes, y sin medidas se ponen todos.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { createRef } from 'react';
import { RejillaMosaicos, textosMosaico } from '../../../src/modulos/ventas/pantallas/mosaicos';
import { producto } from '../../../src/modulos/ventas/terminal/ejemplos';
import type { Encontrado } from '../../../src/modulos/ventas/terminal';

const encontrados: Encontrado[] = Array.from({ length: 60 }, (_, i) => ({ producto: producto(`p${i}`, `Producto ${i}`, 1000 + i), presentacion: null }));

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

/** Una zona de `alto` px con la rejilla de cinco columnas arriba del todo. */
function conMedidas(alto: number): void {
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (this: HTMLElement) {
    return this.classList.contains('zona') ? alto : 0;
  });
  const original = window.getComputedStyle.bind(window);
  vi.spyOn(window, 'getComputedStyle').mockImplementation((el: Element) => {
    const estilo = original(el);
    if (!(el as HTMLElement).classList.contains('terminal-mosaicos')) return estilo;
    return { ...estilo, gridTemplateColumns: '150px 150px 150px 150px 150px' } as CSSStyleDeclaration;
  });
}

function montar() {
  const rejilla = createRef<HTMLDivElement>();
  const alTecla = vi.fn();
  const r = render(
    <section className="zona">
      <RejillaMosaicos
        rejilla={rejilla}
        busqueda=""
        combos={[]}
        encontrados={encontrados}
        total={500}
        maximo={60}
        listaPreciosId={null}
        alAgregar={() => undefined}
        alAgregarCombo={() => undefined}
        alTecla={alTecla}
      />
    </section>,
  );
  const mosaicos = () => r.container.querySelectorAll<HTMLElement>('[data-mosaico]');
  return { ...r, mosaicos, alTecla };
}

describe('rejilla de mosaicos', () => {
  it('sin medidas (antes de maquetar) pone todos y el aviso de los demás', () => {
    const { mosaicos, getByText } = montar();
    expect(mosaicos()).toHaveLength(60);
    expect(getByText('Se muestran 60 de 500. Escribe para encontrar los demás.')).toBeTruthy();
  });

  it('pone los renglones a la vista y uno más; la flecha abajo desde el último pone el siguiente', () => {
    // 300 px son cuatro renglones de 94 (el último a medias) y uno más: 25 mosaicos.
    conMedidas(300);
    const { mosaicos, alTecla, getByText } = montar();
    expect(mosaicos()).toHaveLength(25);
    expect(getByText('Se muestran 60 de 500. Escribe para encontrar los demás.')).toBeTruthy();
    fireEvent.keyDown(mosaicos()[12]!, { key: 'ArrowDown' });
    expect(mosaicos()).toHaveLength(25);
    fireEvent.keyDown(mosaicos()[22]!, { key: 'ArrowDown' });
    expect(mosaicos()).toHaveLength(30);
    // La tecla sigue a la terminal, ya con el renglón puesto.
    expect(alTecla).toHaveBeenCalledTimes(2);
  });

  it('al bajar con la barra se ponen los renglones que llegan a la vista', async () => {
    conMedidas(300);
    const { mosaicos, container } = montar();
    const zona = container.querySelector<HTMLElement>('.zona')!;
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
      const arriba = this.classList.contains('terminal-mosaicos') ? -400 : 0;
      return { top: arriba, bottom: arriba, left: 0, right: 0, width: 0, height: 0, x: 0, y: arriba, toJSON: () => ({}) } as DOMRect;
    });
    await act(async () => {
      zona.dispatchEvent(new Event('scroll'));
      await new Promise((r) => requestAnimationFrame(() => r(undefined)));
    });
    // 700 px desde arriba de la rejilla: ocho renglones y uno más.
    expect(mosaicos()).toHaveLength(45);
  });
});

describe('textos del mosaico', () => {
  it.each([
    [{ existenciaMilesimas: 0 }, 'Agotado', 'terminal-tono-rojo'],
    [{ existenciaMilesimas: 2500, unidadAbreviatura: 'kg', minimoMilesimas: 3000 }, '2.5 kg', 'terminal-tono-ambar'],
    [{ existenciaMilesimas: 12000 }, '12 pza', 'terminal-tono-gris'],
  ])('%j: %s', (cambios, existencia, tono) => {
    const p = producto('x', 'X', 1250, cambios);
    const t = textosMosaico(p, null, null);
    expect(t).toEqual({ precio: '$12.50', existencia, claseExistencia: `terminal-existencia ${tono}` });
    // Se arman una vez por producto: la segunda vez es el mismo objeto.
    expect(textosMosaico(p, null, null)).toBe(t);
  });
});
