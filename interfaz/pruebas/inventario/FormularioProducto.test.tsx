// @vitest-environment jsdom
// El editor de productos con el host real: mensajes bajo los campos, el
// guardado completo de ida y vuelta y los precios bloqueados sin permiso.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { permisosDueno, type Permisos } from '../../src/nucleo';
import { leerPermisos } from '../../src/modulos/usuarios';
import {
  FormularioProducto,
  listarCatalogo,
  listarUnidades,
  type ArticuloCatalogo,
  type CatalogosEditor,
} from '../../src/modulos/inventario';
import { contextoPrueba, fijarHora } from '../ayudantes/contexto';
import { abrirEscenarioCatalogo, DUENO, NEGOCIO, type EscenarioCatalogo } from '../ayudantes/escenarios/inventario';

const MAYOREO = '01900000-0000-7000-8000-00000000d001';
let esc: EscenarioCatalogo;
let catalogos: CatalogosEditor;
beforeAll(async () => {
  esc = await abrirEscenarioCatalogo();
  await esc.ejecutar('INSERT INTO lista_precios (id, negocio_id, creado_en, nombre) VALUES (?, ?, ?, ?)', [MAYOREO, NEGOCIO, esc.reloj(), 'Mayoreo']);
  catalogos = {
    unidades: await listarUnidades(esc.adaptador, NEGOCIO),
    categorias: [],
    listas: [{ id: MAYOREO, nombre: 'Mayoreo' }],
    ivaPuntosBase: 1600,
  };
});
afterAll(async () => {
  await esc.cerrar();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function montar(producto: ArticuloCatalogo | null, permisos: Permisos = permisosDueno, usuario = DUENO) {
  // La computadora marca la hora del escenario.
  fijarHora(esc.reloj());
  const contexto = contextoPrueba(esc, { permisos, usuario: { id: usuario } });
  const alTerminar = vi.fn();
  render(<FormularioProducto contexto={contexto} producto={producto} catalogos={catalogos} alCancelar={() => {}} alTerminar={alTerminar} />);
  return alTerminar;
}

const campo = (nombre: string) => screen.getByLabelText(nombre) as HTMLInputElement;
const errorDe = (entrada: HTMLInputElement) => {
  const id = entrada.getAttribute('aria-describedby')?.split(' ').find((x) => x.endsWith('-error'));
  return id ? document.getElementById(id)?.textContent ?? '' : '';
};

describe('FormularioProducto', () => {
  it('marca cada campo mal escrito, dice que revise y no escribe nada', async () => {
    const usuario = userEvent.setup();
    const alTerminar = montar(null);
    expect(screen.getByRole('heading', { name: 'Nuevo producto' })).toBeTruthy();
    const agregar = screen.getByRole('button', { name: 'Agregar producto' }) as HTMLButtonElement;
    expect(agregar.disabled).toBe(true);
    await usuario.type(campo('Nombre'), 'Galletas');
    await usuario.type(campo('Precio por pieza'), '12.505');
    await usuario.type(campo('Avísame cuando queden (pza)'), '2.5');
    await usuario.click(screen.getByRole('button', { name: 'Agregar precio por cantidad' }));
    const [, precioEscalon] = screen.getAllByLabelText('Precio por pieza') as HTMLInputElement[];
    await usuario.type(precioEscalon!, '10');
    const antes = await esc.huella();
    await usuario.click(agregar);
    expect(await screen.findByText('Revisa lo que está marcado en rojo.')).toBeTruthy();
    const [precio] = screen.getAllByLabelText('Precio por pieza') as HTMLInputElement[];
    expect(errorDe(precio!)).toBe('Usa solo dos decimales, como 4.79.');
    expect(errorDe(campo('Avísame cuando queden (pza)'))).toBe('Solo piezas completas.');
    expect(errorDe(campo('Desde (pza)'))).toBe('Escribe desde cuántas, como 12.');
    expect(await esc.huella()).toEqual(antes);
    expect(alTerminar).not.toHaveBeenCalled();
  });

  it('guarda un producto nuevo por caja y al abrirlo de nuevo muestra lo guardado', async () => {
    const usuario = userEvent.setup();
    const alTerminar = montar(null);
    await usuario.type(campo('Nombre'), ' Refresco lata ');
    await usuario.click(screen.getByLabelText(/Por caja o paquete/));
    await usuario.type(campo('¿Cuántas piezas trae?'), '24');
    await usuario.type(campo('¿Cuánto te cuesta?'), '100');
    expect(screen.getByText('No sale exacto: se redondea al centavo de arriba.', { exact: false }).textContent).toContain('$4.17');
    await usuario.type(campo('Precio por pieza'), '5');
    expect(screen.getByText(/Ganas \$0\.83 por/).textContent).toBe('Ganas $0.83 por pieza · 19.9% sobre lo que te cuesta');
    await usuario.type(campo('¿Cuántas cajas tienes?'), '2');
    await usuario.type(campo('¿Y piezas sueltas?'), '3');
    expect(screen.getByText('En total:').textContent).toBe('En total: 51 pza');
    await usuario.type(campo('Mayoreo'), '4.50');
    await usuario.click(screen.getByRole('button', { name: 'Agregar producto' }));
    await waitFor(() => expect(alTerminar).toHaveBeenCalledWith('Listo. Se agregó Refresco lata.'));

    const lata = (await listarCatalogo(esc.adaptador, NEGOCIO)).find((a) => a.nombre === 'Refresco lata')!;
    expect([lata.precioCentavos, lata.costoCentavos, lata.existenciaMilesimas]).toEqual([500, 417, 51000]);
    expect(lata.presentaciones.map((p) => [p.nombre, p.factorMilesimas, p.costoCentavos, p.seVende])).toEqual([['Caja', 24000, 10000, false]]);
    expect(lata.preciosLista).toEqual([{ listaPreciosId: MAYOREO, precioCentavos: 450 }]);

    cleanup();
    const alGuardar = montar(lata);
    expect(screen.getByRole('heading', { name: 'Refresco lata' })).toBeTruthy();
    expect(campo('¿Cuánto te cuesta?').value).toBe('100.00');
    expect(campo('Mayoreo').value).toBe('4.50');
    expect(screen.getByText(/Hoy tienes/).textContent).toBe(
      'Hoy tienes 51 pza (2 × Caja y 3 pza). Para cambiarlo usa Ajustes y mermas o Conteo físico.',
    );
    await usuario.clear(campo('Precio por pieza'));
    await usuario.type(campo('Precio por pieza'), '5.50');
    await usuario.click(screen.getByRole('button', { name: 'Guardar cambios' }));
    await waitFor(() => expect(alGuardar).toHaveBeenCalledWith('Listo. Se guardó Refresco lata.'));
    const guardada = (await listarCatalogo(esc.adaptador, NEGOCIO)).find((a) => a.id === lata.id)!;
    expect({ ...guardada, precioCentavos: 500 }).toEqual(lata);
    expect(guardada.precioCentavos).toBe(550);
  });

  it('sin derecho a cambiar precios, los precios de un producto guardado no se pueden tocar', async () => {
    const lata = (await listarCatalogo(esc.adaptador, NEGOCIO)).find((a) => a.nombre === 'Refresco lata')!;
    const usuario = userEvent.setup();
    const alTerminar = montar(lata, await leerPermisos(esc.adaptador, NEGOCIO, esc.encargado), esc.encargado);
    const precio = campo('Precio por pieza');
    expect(precio.disabled).toBe(true);
    expect(screen.getAllByText('No tienes permiso para cambiar precios.').length).toBeGreaterThan(0);
    expect(campo('Mayoreo').disabled).toBe(true);
    expect(screen.queryByRole('button', { name: 'Agregar precio por cantidad' })).toBeNull();
    await usuario.type(campo('Avísame cuando queden (pza)'), '6');
    await usuario.click(screen.getByRole('button', { name: 'Guardar cambios' }));
    await waitFor(() => expect(alTerminar).toHaveBeenCalledWith('Listo. Se guardó Refresco lata.'));
    const guardada = (await listarCatalogo(esc.adaptador, NEGOCIO)).find((a) => a.id === lata.id)!;
    expect([guardada.minimoMilesimas, guardada.precioCentavos]).toEqual([6000, lata.precioCentavos]);
  });
});

describe('FormularioProducto: unidad nueva', () => {
  it('la unidad que se agrega aquí queda elegida y cambia las palabras del formulario', async () => {
    const usuario = userEvent.setup();
    montar(null);
    await usuario.click(screen.getByRole('button', { name: 'Agregar otra unidad' }));
    const grupo = screen.getByRole('group', { name: 'Nueva unidad' });
    const agregar = within(grupo).getByRole('button', { name: 'Agregar unidad' }) as HTMLButtonElement;
    expect(agregar.disabled).toBe(true);
    await usuario.type(within(grupo).getByLabelText('Nombre'), 'Bolsa');
    await usuario.type(within(grupo).getByLabelText('Abreviatura'), 'bol{Enter}');
    await waitFor(() => expect(screen.queryByRole('group', { name: 'Nueva unidad' })).toBeNull());
    expect(screen.getByRole('button', { name: 'Bolsa' }).getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByLabelText('Precio por bolsa')).toBeTruthy();
    expect(screen.getByLabelText('¿Cuántas bolsas tienes hoy?')).toBeTruthy();
    expect((await listarUnidades(esc.adaptador, NEGOCIO)).map((u) => u.nombre)).toContain('Bolsa');
  });
});
