// @vitest-environment jsdom
// "Etiquetas" sobre el host real: buscar y escanear, las copias, los que
// cambiaron de precio esta semana, la vista previa y la falta de impresora.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { permisosDueno } from '../../src/nucleo';
import { darDeBajaArticulo, editarArticulo, guardarProductoEditado, listarCatalogo, PantallaEtiquetas } from '../../src/modulos/inventario';
import { contextoPrueba, fijarHora } from '../ayudantes/contexto';
import { abrirEscenarioCatalogo, DUENO, NEGOCIO, type EscenarioCatalogo } from '../ayudantes/escenarios/inventario';

let esc: EscenarioCatalogo;
const ids: Record<string, string> = {};
beforeAll(async () => {
  esc = await abrirEscenarioCatalogo();
  const nuevo = async (nombre: string, codigo: string | null, precioCentavos = 1850) => {
    ids[nombre] = (
      await guardarProductoEditado({ ...esc.como(DUENO), articuloId: null, datos: { nombre, codigo, precioCentavos }, presentaciones: [] }, esc.producto)
    ).id;
  };
  await nuevo('Café de olla', '7501');
  await nuevo('Café soluble', null);
  await nuevo('Piña en almíbar', '7502', 3200);
  await nuevo('Leche', '7503', 2800);
  // Hace ocho días cambió el precio del café; hoy, el de la leche y el del que no tiene código.
  await editarArticulo({ ...esc.como(DUENO), articuloId: ids['Café de olla']!, datos: { nombre: 'Café de olla', codigo: '7501', precioCentavos: 1900 } }, esc.catalogo);
  esc.reloj.avanzar(8 * 86_400_000);
  await editarArticulo({ ...esc.como(DUENO), articuloId: ids.Leche!, datos: { nombre: 'Leche', codigo: '7503', precioCentavos: 2900 } }, esc.catalogo);
  await editarArticulo({ ...esc.como(DUENO), articuloId: ids['Café soluble']!, datos: { nombre: 'Café soluble', precioCentavos: 2000 } }, esc.catalogo);
});
afterAll(async () => {
  await esc.cerrar();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function montar() {
  fijarHora(esc.reloj());
  render(<PantallaEtiquetas contexto={contextoPrueba(esc, { permisos: permisosDueno })} />);
}

const elegidos = () =>
  screen
    .queryAllByRole('row')
    .slice(1)
    .map((f) => Array.from(f.querySelectorAll('td')).map((c) => c.querySelector('input')?.value ?? c.textContent));

describe('PantallaEtiquetas', () => {
  it('busca solo entre los que tienen código, agrega con Enter por código exacto y cuenta las copias', async () => {
    const usuario = userEvent.setup();
    montar();
    const busqueda = await screen.findByLabelText('Busca el producto o escanea su código', {}, { timeout: 20000 });
    expect(document.activeElement).toBe(busqueda);
    expect(screen.getByText('Busca un producto para ver su etiqueta.')).toBeTruthy();

    await usuario.type(busqueda, 'cafe');
    const sugerencias = screen.getAllByRole('button').filter((b) => b.classList.contains('etiquetas-sugerencia'));
    expect(sugerencias.map((b) => b.textContent)).toEqual(['COCafé de olla$19.00']);
    await usuario.clear(busqueda);
    await usuario.type(busqueda, 'soluble');
    expect(screen.getByText('Ningún producto con código de barras se llama así.')).toBeTruthy();

    // El lector escribe el código y manda Enter.
    await usuario.clear(busqueda);
    await usuario.type(busqueda, '7502{Enter}');
    expect((busqueda as HTMLInputElement).value).toBe('');
    await usuario.type(busqueda, 'cafe{Enter}');
    expect(elegidos()).toEqual([
      ['Piña en almíbar', '$32.00', '1', ''],
      ['Café de olla', '$19.00', '1', ''],
    ]);
    expect(screen.getByRole('button', { name: 'Imprimir 2 etiquetas' })).toBeTruthy();

    const copias = screen.getByLabelText('Copias de Piña en almíbar');
    for (const malo of ['0', '51', '2.5', 'x']) {
      await usuario.clear(copias);
      await usuario.type(copias, malo);
      expect(copias.getAttribute('aria-invalid'), malo).toBe('true');
      expect((screen.getByRole('button', { name: /^Imprimir/ }) as HTMLButtonElement).disabled, malo).toBe(true);
    }
    await usuario.clear(copias);
    await usuario.type(copias, '3{Enter}');
    await usuario.clear(screen.getByLabelText('Copias de Café de olla'));
    await usuario.type(screen.getByLabelText('Copias de Café de olla'), '2');
    expect(screen.getByRole('button', { name: 'Imprimir 5 etiquetas' })).toBeTruthy();
    const previa = screen.getByLabelText('Vista previa de las etiquetas');
    expect(previa.querySelectorAll('.etiqueta-previa')).toHaveLength(3);
    expect(within(previa).getByText('Y 2 más')).toBeTruthy();

    await usuario.click(screen.getByRole('button', { name: 'Quitar Piña en almíbar' }));
    expect(screen.getByRole('button', { name: 'Imprimir 2 etiquetas' })).toBeTruthy();
  }, 60000);

  it('ofrece los que cambiaron de precio esta semana y tienen código; sin impresora abre su ventana', async () => {
    const usuario = userEvent.setup();
    montar();
    await usuario.click(await screen.findByRole('button', { name: 'Agregarlos' }, { timeout: 20000 }));
    expect(screen.queryByText(/cambió de precio esta semana/)).toBeNull();
    expect(elegidos().map((f) => f[0])).toEqual(['Leche']);

    await usuario.click(screen.getByRole('button', { name: 'Imprimir 1 etiqueta' }));
    expect(await screen.findByText('Falta elegir la impresora')).toBeTruthy();
    expect(screen.getByText('Para imprimir, primero elige la impresora de esta computadora.')).toBeTruthy();
  });

  it('sin productos con código lo dice', async () => {
    for (const p of await listarCatalogo(esc.adaptador, NEGOCIO))
      if (p.codigo !== null) await darDeBajaArticulo({ ...esc.como(DUENO), articuloId: p.id, motivo: 'Prueba' }, esc.catalogo);
    montar();
    expect(await screen.findByText('Ningún producto tiene código de barras', {}, { timeout: 20000 })).toBeTruthy();
    expect(screen.getByText('Escríbelo o escanéalo en Productos y aquí podrás imprimir su etiqueta.')).toBeTruthy();
  });
});
