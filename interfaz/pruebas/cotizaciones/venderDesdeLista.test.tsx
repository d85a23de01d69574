// @vitest-environment jsdom
// "Convertir en venta" desde la lista de cotizaciones con el host real: la
// terminal se abre encima, como en el marco, y la lista sigue montada debajo.
// Al cobrarla, la lista ya dice "Vendida" sin tener que volver a entrar.
import { useMemo, useState } from 'react';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { cleanup, configure, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { Contexto } from '../../src/contexto';
import { PantallaCotizaciones } from '../../src/modulos/cotizaciones';
import { PantallaTerminal } from '../../src/modulos/ventas';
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

/** Como el marco: la terminal encima de la pantalla, que no se desmonta mientras tanto. */
function MarcoConTerminal({ base }: { base: Contexto }) {
  const [cotizacionId, setCotizacionId] = useState<string | null>(null);
  const contexto = useMemo<Contexto>(() => ({ ...base, venderCotizacion: setCotizacionId }), [base]);
  return (
    <>
      <PantallaCotizaciones contexto={contexto} />
      {cotizacionId && <PantallaTerminal contexto={contexto} cotizacionId={cotizacionId} alCerrar={() => setCotizacionId(null)} />}
    </>
  );
}

const filaDe = (folio: string) => screen.getByText(folio, { selector: 'td *, td' }).closest('tr')!;

describe('vender una cotización desde su lista', () => {
  it('al cobrarla en la terminal la lista y el detalle la muestran vendida', async () => {
    const u = userEvent.setup();
    render(<MarcoConTerminal base={await contextoDeUsuario(e, DUENO)} />);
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
