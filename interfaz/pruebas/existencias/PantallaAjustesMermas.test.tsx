// @vitest-environment jsdom
// "Ajustes y mermas" con el host real: el formulario, lo que guarda, los tiles y la tabla.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { permisosDueno, type Permisos } from '../../src/nucleo';
import { leerPermisos } from '../../src/modulos/usuarios';
import type { Intencion } from '../../src/contexto';
import { leerExistencia, PantallaAjustesMermas } from '../../src/modulos/existencias';
import { contextoPrueba, fijarHora } from '../ayudantes/contexto';
import { abrirEscenarioExistencias, DUENO, NEGOCIO, type EscenarioExistencias } from '../ayudantes/escenarios/existencias';

let e: EscenarioExistencias;
let arroz: string;
let jabon: string;
beforeAll(async () => {
  e = await abrirEscenarioExistencias();
  arroz = await e.nuevoProducto('Arroz', e.unidades.kilo, 5_000, { costoCentavos: 2000 });
  jabon = await e.nuevoProducto('Jabón', e.unidades.pieza, 3_000, { costoCentavos: null });
});
afterAll(async () => {
  await e.cerrar();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function montar(permisos: Permisos = permisosDueno, usuario = DUENO, intencion: Intencion | null = null) {
  // La computadora marca la hora del escenario.
  fijarHora(e.reloj());
  const contexto = contextoPrueba(e, { permisos, usuario: { id: usuario }, ...(intencion ? { intencion } : {}) });
  return render(<PantallaAjustesMermas contexto={contexto} />);
}

const boton = () => screen.getByRole('button', { name: 'Guardar movimiento' }) as HTMLButtonElement;
const indicador = (titulo: string) => screen.getByText(titulo).closest('.indicador')?.textContent;

describe('PantallaAjustesMermas', () => {
  it('sin movimientos de correcciones muestra las altas; el botón espera producto, cantidad y motivo', async () => {
    const u = userEvent.setup();
    montar();
    const select = (await screen.findByLabelText('Producto')) as HTMLSelectElement;
    expect(Array.from(select.options).map((o) => [o.text, o.disabled])).toEqual([
      ['Elige un producto', true],
      ['Arroz (hay 5 kg)', false],
      ['Jabón (hay 3 pza)', false],
    ]);
    expect((screen.getByLabelText('Qué pasó') as HTMLSelectElement).value).toBe('merma');
    expect(boton().disabled).toBe(true);
    await u.selectOptions(select, arroz);
    expect(screen.getByText('Tienes 5 kg.')).toBeTruthy();
    await u.type(screen.getByLabelText('Cantidad'), '1.5');
    expect(screen.getByText('Tienes 5 kg. Quedarán 3.5 kg.')).toBeTruthy();
    await u.selectOptions(screen.getByLabelText('Qué pasó'), 'entro');
    expect(screen.getByText('Tienes 5 kg. Quedarán 6.5 kg.')).toBeTruthy();
    expect(boton().disabled).toBe(true);
    await u.type(screen.getByLabelText('Motivo'), '   ');
    expect(boton().disabled).toBe(true);
    const filas = screen.getAllByRole('row').slice(1).map((f) => Array.from(f.querySelectorAll('td')).slice(1).map((c) => c.textContent));
    expect(filas).toEqual([
      ['JabónSin motivo', 'Existencia inicial', '+3', 'Rosa'],
      ['ArrozSin motivo', 'Existencia inicial', '+5', 'Rosa'],
    ]);
  });

  it('una merma guarda la salida, limpia, avisa y recarga tiles y tabla; cantidades malas se dicen', async () => {
    const u = userEvent.setup();
    montar();
    await u.selectOptions(await screen.findByLabelText('Producto'), arroz);
    await u.type(screen.getByLabelText('Cantidad'), 'dos');
    await u.type(screen.getByLabelText('Motivo'), 'Se mojó');
    await u.click(boton());
    expect(await screen.findByText('Escribe la cantidad con números, como 2 o 1.5.')).toBeTruthy();
    await u.clear(screen.getByLabelText('Cantidad'));
    await u.type(screen.getByLabelText('Cantidad'), '0.5');
    await u.click(boton());
    expect(await screen.findByText('Listo. Quedó registrado.')).toBeTruthy();
    expect(await leerExistencia(e.adaptador, NEGOCIO, arroz)).toBe(4_500);
    expect((screen.getByLabelText('Cantidad') as HTMLInputElement).value).toBe('');
    expect((screen.getByLabelText('Motivo') as HTMLInputElement).value).toBe('');
    await waitFor(() => expect(indicador('Mermas del mes')).toBe('Mermas del mes$10.00A lo que te costaron'));
    expect(indicador('Veces que hubo merma este mes')).toBe('Veces que hubo merma este mes1');
    expect(screen.getAllByRole('row')[1]!.textContent).toContain('ArrozSe mojóMerma-0.5');
    expect(screen.getByRole('option', { name: 'Arroz (hay 4.5 kg)' })).toBeTruthy();

    // Una fracción en piezas: el error de la unidad, sin guardar.
    await u.selectOptions(screen.getByLabelText('Producto'), jabon);
    await u.selectOptions(screen.getByLabelText('Qué pasó'), 'salio');
    await u.type(screen.getByLabelText('Cantidad'), '0.5');
    await u.type(screen.getByLabelText('Motivo'), 'Regalo');
    await u.click(boton());
    expect(await screen.findByText('Esa unidad solo acepta cantidades enteras.')).toBeTruthy();
    await u.clear(screen.getByLabelText('Cantidad'));
    await u.type(screen.getByLabelText('Cantidad'), '1');
    await u.click(boton());
    await waitFor(() => expect(indicador('Correcciones del mes')).toBe('Correcciones del mes1Ajustes y conteos'));
    expect(await leerExistencia(e.adaptador, NEGOCIO, jabon)).toBe(2_000);
  });

  it('la merma de un producto sin costo se anota aparte en el tile de pérdida', async () => {
    const u = userEvent.setup();
    montar();
    await u.selectOptions(await screen.findByLabelText('Producto'), jabon);
    await u.type(screen.getByLabelText('Cantidad'), '1');
    await u.type(screen.getByLabelText('Motivo'), 'Roto');
    await u.click(boton());
    await waitFor(() => expect(indicador('Mermas del mes')).toBe('Mermas del mes$10.001 sin costo no suman'));
  });

  it('la intención de ver un producto lo deja elegido; sin el derecho de ajustar no hay formulario; sin reportes no hay pérdida', async () => {
    montar(permisosDueno, DUENO, { tipo: 'ver', id: jabon });
    expect(((await screen.findByLabelText('Producto')) as HTMLSelectElement).value).toBe(jabon);
    cleanup();
    montar(await leerPermisos(e.adaptador, NEGOCIO, e.ayudante), e.ayudante);
    expect(await screen.findByText('Últimos movimientos')).toBeTruthy();
    expect(screen.queryByText('Nuevo movimiento')).toBeNull();
    expect(screen.queryByText('Mermas del mes')).toBeNull();
    expect(within(screen.getByText('Veces que hubo merma este mes').closest('.indicador')!).getByText('2')).toBeTruthy();
  });
});
