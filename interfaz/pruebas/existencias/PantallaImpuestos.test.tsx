// @vitest-environment jsdom
// "Impuestos" con el host real: la tasa guardada, su cambio y quién puede cambiarla.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { permisosDueno, type Permisos } from '../../src/nucleo';
import { PantallaImpuestos } from '../../src/modulos/existencias';
import { contextoPrueba, fijarHora, type CambiosContexto } from '../ayudantes/contexto';
import { abrirEscenarioExistencias, NEGOCIO, type EscenarioExistencias } from '../ayudantes/escenarios/existencias';

let e: EscenarioExistencias;
beforeAll(async () => {
  e = await abrirEscenarioExistencias();
});
afterAll(async () => {
  await e.cerrar();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function montar(permisos: Permisos = permisosDueno, extra: CambiosContexto = {}) {
  // La computadora marca la hora del escenario.
  fijarHora(e.reloj());
  const contexto = contextoPrueba(e, { permisos, ...extra });
  return render(<PantallaImpuestos contexto={contexto} />);
}

const tasa = () => screen.getByLabelText('Tasa de IVA (%)') as HTMLInputElement;
const iva = async () => (await e.filas('SELECT iva_puntos_base AS n FROM negocio WHERE id = ?', [NEGOCIO]))[0]!.n;

describe('PantallaImpuestos', () => {
  it('muestra la tasa, rechaza lo ilegible y guarda 12.5 %', async () => {
    const u = userEvent.setup();
    montar();
    expect((await screen.findByLabelText('Tasa de IVA (%)') as HTMLInputElement).value).toBe('16');
    expect(screen.getByText('Se aplica a los productos que tienen marcada la casilla "Lleva IVA". Si la cambias, las ventas pasadas no se alteran.')).toBeTruthy();
    await u.clear(tasa());
    expect((screen.getByRole('button', { name: 'Guardar' }) as HTMLButtonElement).disabled).toBe(true);
    await u.type(tasa(), '16.125');
    await u.click(screen.getByRole('button', { name: 'Guardar' }));
    expect(await screen.findByText('Escribe la tasa con números, de 0 a 100, como 16.')).toBeTruthy();
    await u.clear(tasa());
    await u.type(tasa(), '100.01');
    await u.click(screen.getByRole('button', { name: 'Guardar' }));
    expect(await screen.findByText('Escribe la tasa con números, de 0 a 100, como 16.')).toBeTruthy();
    expect(await iva()).toBe(1600);
    await u.clear(tasa());
    await u.type(tasa(), '12.5');
    await u.click(screen.getByRole('button', { name: 'Guardar' }));
    expect(await screen.findByText('Listo. Se guardó la tasa de IVA.')).toBeTruthy();
    expect(await iva()).toBe(1250);
    await waitFor(() => expect(tasa().value).toBe('12.5'));
  });

  it('sin escritura el campo está deshabilitado y no hay Guardar; el aviso lleva a contabilidad si se puede abrir', async () => {
    const u = userEvent.setup();
    const abrirOpcion = vi.fn();
    montar({ esDueno: false, niveles: { 'configuracion.impuestos': 'lectura' } }, { abrirOpcion, puedeAbrir: (m, o) => m === 'contabilidad' && o === 'Impuestos' });
    expect((await screen.findByLabelText('Tasa de IVA (%)') as HTMLInputElement).disabled).toBe(true);
    expect(screen.queryByRole('button', { name: 'Guardar' })).toBeNull();
    expect(screen.getByText('Para ver cuánto IVA cobraste, ve a')).toBeTruthy();
    await u.click(screen.getByRole('button', { name: 'Contabilidad › Impuestos' }));
    expect(abrirOpcion).toHaveBeenCalledWith('contabilidad', 'Impuestos');
    cleanup();
    montar(permisosDueno, { abrirOpcion, puedeAbrir: () => false });
    await screen.findByLabelText('Tasa de IVA (%)');
    expect(screen.queryByText('Para ver cuánto IVA cobraste, ve a')).toBeNull();
  });
});
