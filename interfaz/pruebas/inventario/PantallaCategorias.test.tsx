// @vitest-environment jsdom
// "Categorías y unidades" con el host real: lo que se ve, los diálogos y lo que guardan.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { permisosDueno, type Permisos } from '../../src/nucleo';
import { leerPermisos } from '../../src/modulos/usuarios';
import { crearArticulo, PantallaCategorias } from '../../src/modulos/inventario';
import { contextoPrueba, fijarHora } from '../ayudantes/contexto';
import { abrirEscenarioCatalogo, DUENO, NEGOCIO, type EscenarioCatalogo } from '../ayudantes/escenarios/inventario';

let esc: EscenarioCatalogo;
beforeAll(async () => {
  esc = await abrirEscenarioCatalogo();
});
afterAll(async () => {
  await esc.cerrar();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function montar(permisos: Permisos = permisosDueno, usuario = DUENO) {
  // La computadora marca la hora del escenario.
  fijarHora(esc.reloj());
  const contexto = contextoPrueba(esc, { permisos, usuario: { id: usuario } });
  return render(<PantallaCategorias contexto={contexto} />);
}

const dialogo = () => screen.getByRole('dialog');

describe('PantallaCategorias', () => {
  it('sin categorías lo dice, y muestra las unidades base con cómo se venden', async () => {
    montar();
    expect(await screen.findByText('Todavía no hay. Agrega una, como Bebidas o Limpieza.')).toBeTruthy();
    const filas = screen.getAllByRole('row').slice(1);
    expect(filas.map((f) => Array.from(f.querySelectorAll('td')).slice(0, 4).map((c) => c.textContent))).toEqual([
      ['Kilo', 'kg', 'Acepta decimales: 0.250', '0 productos'],
      ['Litro', 'L', 'Acepta decimales: 0.250', '0 productos'],
      ['Metro', 'm', 'Acepta decimales: 0.250', '0 productos'],
      ['Pieza', 'pza', 'Se vende de 1 en 1', '0 productos'],
    ]);
  });

  it('nueva categoría: Guardar espera un nombre, un repetido se dice en el diálogo, el éxito avisa y recarga', async () => {
    const usuario = userEvent.setup();
    montar();
    await usuario.click(await screen.findByRole('button', { name: 'Nueva categoría' }));
    expect(within(dialogo()).getByRole('heading', { name: 'Nueva categoría' })).toBeTruthy();
    const guardar = within(dialogo()).getByRole('button', { name: 'Guardar' });
    expect((guardar as HTMLButtonElement).disabled).toBe(true);
    const nombre = within(dialogo()).getByLabelText('Nombre') as HTMLInputElement;
    expect(nombre.maxLength).toBe(80);
    await usuario.type(nombre, '  Bebidas ');
    await usuario.click(guardar);
    expect(await screen.findByText('Listo. Se guardó Bebidas.')).toBeTruthy();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect((await screen.findByText('Bebidas')).closest('.fila-lista')?.textContent).toContain('0 productos');

    await usuario.click(screen.getByRole('button', { name: 'Nueva categoría' }));
    await usuario.type(within(dialogo()).getByLabelText('Nombre'), 'Bebidas');
    await usuario.click(within(dialogo()).getByRole('button', { name: 'Guardar' }));
    expect(await within(dialogo()).findByText('Ya existe uno con ese nombre.')).toBeTruthy();
  });

  it('cambiar nombre y dar de baja desde el menú de la categoría', async () => {
    const usuario = userEvent.setup();
    montar();
    await usuario.click(await screen.findByRole('button', { name: 'Opciones de Bebidas' }));
    await usuario.click(screen.getByRole('menuitem', { name: 'Cambiar nombre' }));
    const nombre = within(dialogo()).getByLabelText('Nombre') as HTMLInputElement;
    expect(nombre.value).toBe('Bebidas');
    await usuario.clear(nombre);
    await usuario.type(nombre, 'Refrescos');
    await usuario.click(within(dialogo()).getByRole('button', { name: 'Guardar' }));
    expect(await screen.findByText('Listo. Se guardó Refrescos.')).toBeTruthy();

    await usuario.click(await screen.findByRole('button', { name: 'Opciones de Refrescos' }));
    await usuario.click(screen.getByRole('menuitem', { name: 'Dar de baja' }));
    expect(within(dialogo()).getByRole('heading', { name: '¿Dar de baja Refrescos?' })).toBeTruthy();
    const baja = within(dialogo()).getByRole('button', { name: 'Dar de baja' }) as HTMLButtonElement;
    expect(baja.disabled).toBe(true);
    await usuario.type(within(dialogo()).getByLabelText('Motivo'), 'Se juntó con Abarrotes');
    await usuario.click(baja);
    expect(await screen.findByText('Listo. Se dio de baja Refrescos.')).toBeTruthy();
    expect(await screen.findByText('Todavía no hay. Agrega una, como Bebidas o Limpieza.')).toBeTruthy();
    expect(await esc.filas('SELECT motivo_anulacion FROM categoria WHERE nombre = ?', ['Refrescos'])).toEqual([{ motivo_anulacion: 'Se juntó con Abarrotes' }]);
  });

  it('una unidad con fracciones y productos no se deja pasar a enteros desde el diálogo', async () => {
    const usuario = userEvent.setup();
    await crearArticulo({ ...esc.como(DUENO), datos: { nombre: 'Azúcar', precioCentavos: 3200, unidadId: esc.unidades.kilo } }, esc.catalogo);
    montar();
    await usuario.click(await screen.findByRole('button', { name: 'Opciones de Kilo' }));
    await usuario.click(screen.getByRole('menuitem', { name: 'Editar' }));
    expect(within(dialogo()).getByRole('heading', { name: 'Editar unidad' })).toBeTruthy();
    expect(within(dialogo()).getByText('Como sale en el ticket, por ejemplo: cos.')).toBeTruthy();
    const casilla = within(dialogo()).getByLabelText('Se vende en fracciones, como 0.5') as HTMLInputElement;
    expect(casilla.checked).toBe(true);
    await usuario.click(casilla);
    expect(
      within(dialogo()).getByText(
        'Tiene productos, y alguno puede tener fracciones en existencias. Para venderla solo en enteros, primero cambia esos productos a otra unidad.',
      ),
    ).toBeTruthy();
    expect((within(dialogo()).getByRole('button', { name: 'Guardar' }) as HTMLButtonElement).disabled).toBe(true);
    await usuario.click(casilla);
    const abreviatura = within(dialogo()).getByLabelText(/Abreviatura/) as HTMLInputElement;
    await usuario.clear(abreviatura);
    await usuario.type(abreviatura, 'kilo');
    await usuario.click(within(dialogo()).getByRole('button', { name: 'Guardar' }));
    expect(await screen.findByText('Listo. Se guardó Kilo.')).toBeTruthy();
    await waitFor(() => expect(screen.getAllByRole('row')[1]!.textContent).toContain('1 producto'));
  });

  it('nueva unidad: el botón dice "Agregar unidad" y el aviso "Se agregó"', async () => {
    const usuario = userEvent.setup();
    montar();
    await usuario.click(await screen.findByRole('button', { name: 'Nueva unidad' }));
    const agregar = within(dialogo()).getByRole('button', { name: 'Agregar unidad' }) as HTMLButtonElement;
    await usuario.type(within(dialogo()).getByLabelText('Nombre'), 'Costal');
    expect(agregar.disabled).toBe(true);
    await usuario.type(within(dialogo()).getByLabelText(/Abreviatura/), 'cos.');
    await usuario.click(agregar);
    expect(await screen.findByText('Listo. Se agregó Costal.')).toBeTruthy();
    expect(await screen.findByRole('cell', { name: 'Costal' })).toBeTruthy();
  });

  it('quien solo lee ve las listas sin botones ni menús', async () => {
    montar(await leerPermisos(esc.adaptador, NEGOCIO, esc.cajero), esc.cajero);
    expect(await screen.findByRole('cell', { name: 'Pieza' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Nueva categoría' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Nueva unidad' })).toBeNull();
    expect(screen.queryByRole('button', { name: /^Opciones de/ })).toBeNull();
  });
});
