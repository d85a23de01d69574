// @vitest-environment jsdom
// "Productos" con el host real: la lista, la intención de abrir, la vista de
// solo lectura y la baja.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { permisosDueno, type Permisos } from '../../src/nucleo';
import { leerPermisos } from '../../src/modulos/usuarios';
import type { Intencion } from '../../src/contexto';
import { guardarProductoEditado, listarCatalogo, PantallaProductos } from '../../src/modulos/inventario';
import { contextoPrueba, fijarHora } from '../ayudantes/contexto';
import { abrirEscenarioCatalogo, DUENO, NEGOCIO, type EscenarioCatalogo } from '../ayudantes/escenarios/inventario';

let esc: EscenarioCatalogo;
let cafe: string;
beforeAll(async () => {
  esc = await abrirEscenarioCatalogo();
  const nuevo = async (nombre: string, codigo: string | null, inicial: number, extra: object = {}) =>
    (
      await guardarProductoEditado(
        {
          ...esc.como(DUENO),
          articuloId: null,
          datos: { nombre, codigo, precioCentavos: 1000, unidadId: esc.unidades.pieza, ...extra },
          existenciaInicialMilesimas: inicial,
          presentaciones: [],
        },
        esc.producto,
      )
    ).id;
  cafe = await nuevo('Café', '7501', 5000, { costoCentavos: 600 });
  await nuevo('Jabón', null, 0, { llevaIva: false });
  await nuevo('Yogurt', '7502', 2000, { minimoMilesimas: 2000, tieneCaducidad: true });
});
afterAll(async () => {
  await esc.cerrar();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function montar(permisos: Permisos, usuario: string, intencion: Intencion | null = null) {
  // La computadora marca la hora del escenario.
  fijarHora(esc.reloj());
  const contexto = contextoPrueba(esc, { permisos, usuario: { id: usuario }, ...(intencion ? { intencion } : {}) });
  render(<PantallaProductos contexto={contexto} />);
}

const celdas = () =>
  screen
    .getAllByRole('row')
    .slice(1)
    .map((f) => Array.from(f.querySelectorAll('td')).map((c) => c.textContent));

describe('PantallaProductos', () => {
  it('muestra cada producto con existencia, costo, precio, IVA y estado, y filtra por estado', async () => {
    const usuario = userEvent.setup();
    montar(permisosDueno, DUENO);
    expect(await screen.findByText('Estado de 3 productos')).toBeTruthy();
    expect(screen.getByText('1 bien · 1 por acabarse · 1 agotados')).toBeTruthy();
    expect(screen.getByText('1 sin costo no suman')).toBeTruthy();
    expect(celdas().map((c) => c.slice(0, 7))).toEqual([
      ['Café7501', '—', '5 pza', '$6.00', '$10.00', '16%', 'Bien'],
      ['JabónSin código', '—', '0 pza', '—', '$10.00', 'Sin IVA', 'Agotado'],
      ['Yogurt7502', '—', '2 pzamínimo 2 pza', '—', '$10.00', '16%', 'Por acabarse'],
    ]);
    await usuario.click(screen.getByRole('button', { name: /^Con caducidad/ }));
    expect(celdas().map((c) => c[0])).toEqual(['Yogurt7502']);
  });

  it('sin escritura: sin costos ni menú, las filas no abren el editor y ver un producto lo busca', async () => {
    const usuario = userEvent.setup();
    montar(await leerPermisos(esc.adaptador, NEGOCIO, esc.cajero), esc.cajero, { tipo: 'ver', id: cafe });
    await screen.findAllByRole('row');
    expect((screen.getByLabelText('Nombre o código de barras') as HTMLInputElement).value).toBe('Café');
    expect(celdas().map((c) => c[0])).toEqual(['Café7501']);
    expect(screen.getAllByRole('columnheader').map((c) => c.textContent)).toEqual(['Producto', 'Categoría', 'Existencia', 'Precio', 'IVA', 'Estado']);
    expect(screen.queryByRole('button', { name: 'Nuevo producto' })).toBeNull();
    await usuario.click(screen.getByText('Café'));
    expect(screen.queryByRole('heading', { name: 'Café' })).toBeNull();
  });

  it('con escritura, la intención de ver abre el editor; uno que no existe se queda en la lista', async () => {
    montar(permisosDueno, DUENO, { tipo: 'ver', id: cafe });
    expect(await screen.findByRole('heading', { name: 'Café' })).toBeTruthy();
    cleanup();
    montar(permisosDueno, DUENO, { tipo: 'ver', id: 'no-existe' });
    expect(await screen.findByText('Estado de 3 productos')).toBeTruthy();
  });

  it('dar de baja pide motivo y el producto sale de la lista', async () => {
    const usuario = userEvent.setup();
    montar(permisosDueno, DUENO);
    await usuario.click(await screen.findByRole('button', { name: 'Opciones de Jabón' }));
    await usuario.click(screen.getByRole('menuitem', { name: 'Dar de baja' }));
    const dialogo = screen.getByRole('dialog');
    expect(within(dialogo).getByText('Ya no se podrá vender. Sus ventas y movimientos se conservan.')).toBeTruthy();
    const boton = within(dialogo).getByRole('button', { name: 'Dar de baja' }) as HTMLButtonElement;
    expect(boton.disabled).toBe(true);
    await usuario.type(within(dialogo).getByLabelText('Motivo'), 'Ya no lo traen');
    await usuario.click(boton);
    expect(await screen.findByText('Listo. Jabón ya no aparece en la lista.')).toBeTruthy();
    await waitFor(() => expect(celdas().map((c) => c[0])).toEqual(['Café7501', 'Yogurt7502']));
    expect((await listarCatalogo(esc.adaptador, NEGOCIO)).map((a) => a.nombre)).toEqual(['Café', 'Yogurt']);
  });
});
