// @vitest-environment jsdom
// "Existencias" con el host real: lo que hay en paquetes, el estado, lo que
// vale para quien ve reportes, los filtros y la búsqueda.
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { permisosDueno, type Permisos } from '../../src/nucleo';
import { leerPermisos } from '../../src/modulos/usuarios';
import { guardarProductoEditado, PantallaExistencias } from '../../src/modulos/inventario';
import { contextoPrueba } from '../ayudantes/contexto';
import { abrirEscenarioCatalogo, DUENO, NEGOCIO, type EscenarioCatalogo } from '../ayudantes/escenarios/inventario';

let esc: EscenarioCatalogo;
beforeAll(async () => {
  esc = await abrirEscenarioCatalogo();
  const nuevo = (nombre: string, inicial: number, extra: object, presentaciones: { nombre: string; factorMilesimas: number }[] = []) =>
    guardarProductoEditado(
      {
        ...esc.como(DUENO),
        articuloId: null,
        datos: { nombre, precioCentavos: 1000, unidadId: esc.unidades.pieza, ...extra },
        existenciaInicialMilesimas: inicial,
        presentaciones: presentaciones.map((p) => ({ id: null, datos: p })),
      },
      esc.producto,
    );
  await nuevo('Café de olla', 26000, { costoCentavos: 333 }, [{ nombre: 'Caja', factorMilesimas: 12000 }]);
  await nuevo('Piña', 3000, { minimoMilesimas: 3000 });
  await nuevo('Jabón', 0, {});
});
afterAll(async () => {
  await esc.cerrar();
});
afterEach(cleanup);

function montar(permisos: Permisos, usuario: string) {
  const contexto = contextoPrueba(esc, { permisos, usuario: { id: usuario } });
  render(<PantallaExistencias contexto={contexto} />);
}

const celdas = () =>
  screen
    .getAllByRole('row')
    .slice(1)
    .map((f) => Array.from(f.querySelectorAll('td')).map((c) => c.textContent));

describe('PantallaExistencias', () => {
  it('con reportes muestra el valor; cada producto con su estado y su existencia en paquetes', async () => {
    montar(permisosDueno, DUENO);
    expect(await screen.findByText('Valor a costo', { selector: '*:not(th)' })).toBeTruthy();
    expect(celdas()).toEqual([
      ['Café de ollaSin categoría', '26 pza (2 × Caja y 2 pza)', '—', 'Bien', '$86.58'],
      ['JabónSin categoría', '0 pza', '—', 'Agotado', '—'],
      ['PiñaSin categoría', '3 pza', '3 pza', 'Por acabarse', '—'],
    ]);
    expect(screen.getByText('$86.58', { selector: '*:not(td)' })).toBeTruthy();
    expect(screen.getByText('$290.00')).toBeTruthy();
  });

  it('sin reportes no hay valores; filtra por estado y busca sin acentos', async () => {
    const usuario = userEvent.setup();
    montar(await leerPermisos(esc.adaptador, NEGOCIO, esc.cajero), esc.cajero);
    await screen.findAllByRole('row');
    expect(screen.queryByText('Valor a costo')).toBeNull();
    expect(screen.getAllByRole('columnheader').map((c) => c.textContent)).toEqual(['Producto', 'Tienes', 'Mínimo', 'Estado']);
    await usuario.click(screen.getByRole('button', { name: /^Agotados/ }));
    expect(celdas().map((c) => c[0])).toEqual(['JabónSin categoría']);
    await usuario.click(screen.getByRole('button', { name: /^Todos/ }));
    await usuario.type(screen.getByLabelText('Buscar producto'), 'PINA');
    expect(celdas().map((c) => c[0])).toEqual(['PiñaSin categoría']);
    await usuario.type(screen.getByLabelText('Buscar producto'), 'x');
    expect(screen.getByText('Ningún producto coincide')).toBeTruthy();
  });
});
