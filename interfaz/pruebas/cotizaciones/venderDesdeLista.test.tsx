// @vitest-environment jsdom
// "Convertir en venta" desde la lista de cotizaciones con el host real: el marco
// abre la terminal encima y la lista sigue montada debajo. Al cobrarla y cerrar
// la terminal, la lista ya dice "Vendida" sin tener que volver a entrar.
import { act, cleanup, configure, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

vi.mock('../../src/plataforma/ventana', () => ({ ventanaActual: () => ({ arrastrar: async () => {}, alternarMaximizar: async () => {}, estaMaximizada: async () => true }) }));

import type { Contexto, Pantalla } from '../../src/contexto';
import { PantallaCotizaciones } from '../../src/modulos/cotizaciones';
import { PantallaTerminal } from '../../src/modulos/ventas';
import { MarcoAplicacion } from '../../src/shell/marco/MarcoAplicacion';
import { contextoDeUsuario, usarHoraFija } from '../ayudantes/contexto';
import { fijarZona } from '../ayudantes/escenarios/bitacora';
import { DUENO } from '../ayudantes/escenarios/venta';
import { abrirEscenarioCotizaciones, type EscenarioCotizaciones } from '../ayudantes/escenarios/cotizaciones';

configure({ asyncUtilTimeout: 8000 });

let e: EscenarioCotizaciones;
let regresarZona = () => {};

beforeAll(async () => {
  regresarZona = fijarZona('America/Mexico_City');
  e = await abrirEscenarioCotizaciones();
  await e.ejecutar("UPDATE negocio SET corte_modo = 'libre', corte_dias_maximos = NULL, vender_sin_existencias = 1");
});
afterAll(async () => {
  regresarZona();
  await e?.cerrar();
});
usarHoraFija('2025-03-03T18:00:00.000Z');
afterEach(cleanup);

// La primera pantalla del marco solo da con qué abrir la de cotizaciones.
let abrirOpcion: Contexto['abrirOpcion'];
const Inicio: Pantalla = ({ contexto }) => {
  abrirOpcion = contexto.abrirOpcion;
  return <p>inicio</p>;
};
const nube = { tono: 'bien' as const, titulo: 'Todo guardado y sincronizado', detalle: null };

const filaDe = (folio: string) => screen.getByText(folio, { selector: 'td *, td' }).closest('tr')!;

describe('vender una cotización desde su lista', () => {
  it('al cobrarla en la terminal la lista y el detalle la muestran vendida', async () => {
    const u = userEvent.setup();
    const contexto = await contextoDeUsuario(e, DUENO);
    render(
      <MarcoAplicacion
        contexto={contexto}
        nube={nube}
        Terminal={PantallaTerminal}
        pantallas={{ 'inicio.Resumen': Inicio, 'ventas.Cotizaciones': PantallaCotizaciones }}
      />,
    );
    await screen.findByText('inicio');
    act(() => abrirOpcion?.('ventas', 'Cotizaciones'));
    await u.click(await screen.findByText('C-0000001'));
    expect(within(filaDe('C-0000001')).getByText('Vigente')).toBeTruthy();

    await u.click(await screen.findByRole('button', { name: 'Convertir en venta' }));
    expect(await screen.findByText('Cotización C-0000001')).toBeTruthy();
    await waitFor(() => expect(screen.getByRole('button', { name: /^Cobrar \$/ })).toHaveProperty('disabled', false));
    await u.click(screen.getByRole('button', { name: /^Cobrar \$/ }));
    const cobro = await screen.findByRole('dialog', { name: 'Cobrar' });
    await u.click(within(cobro).getByRole('button', { name: 'Exacto' }));
    await u.click(within(cobro).getByRole('button', { name: /^Cobrar/ }));
    const guardada = await screen.findByRole('dialog', { name: 'Venta guardada' });
    expect(await e.filas('SELECT cotizacion_id FROM venta WHERE cotizacion_id = ?', [e.q.vigente])).toHaveLength(1);
    await u.click(await within(guardada).findByRole('button', { name: /^(Seguir sin ticket|Nueva venta)/ }));
    await u.click(screen.getByRole('button', { name: 'Menú' }));
    await waitFor(() => expect(screen.queryByText('Terminal de venta')).toBeNull());

    // Lo que queda a la vista es la lista de antes de abrir la terminal.
    await waitFor(() => expect(within(filaDe('C-0000001')).getByText('Vendida')).toBeTruthy());
    expect(screen.queryByRole('button', { name: 'Convertir en venta' })).toBeNull();
  });
});
