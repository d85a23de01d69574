// @vitest-environment jsdom
// "Conteo físico" con el host real: buscar, contar, el avance y lo que se guarda.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { permisosDueno, type Permisos } from '../../src/nucleo';
import { leerPermisos } from '../../src/modulos/usuarios';
import { leerExistencia, PantallaConteoFisico } from '../../src/modulos/existencias';
import { contextoPrueba, fijarHora } from '../ayudantes/contexto';
import { abrirEscenarioExistencias, DUENO, NEGOCIO, type EscenarioExistencias } from '../ayudantes/escenarios/existencias';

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

function montar(permisos: Permisos = permisosDueno, usuario = DUENO) {
  // La computadora marca la hora del escenario.
  fijarHora(e.reloj());
  const contexto = contextoPrueba(e, { permisos, usuario: { id: usuario } });
  return render(<PantallaConteoFisico contexto={contexto} />);
}

const celdas = () => screen.getAllByRole('row').slice(1).map((f) => Array.from(f.querySelectorAll('td')).map((c) => c.textContent));
const guardar = () => screen.getByRole('button', { name: 'Guardar conteo' }) as HTMLButtonElement;
const campo = (nombre: string) => screen.getByLabelText(`Contaste de ${nombre}`) as HTMLInputElement;

describe('PantallaConteoFisico', () => {
  it('sin productos lo dice', async () => {
    montar();
    expect(await screen.findByText('Todavía no hay productos')).toBeTruthy();
    expect(screen.getByText('Agrégalos en Productos y después cuenta lo que tienes.')).toBeTruthy();
  });

  it('cuenta, muestra diferencias y avance, y guarda solo lo que cambió', async () => {
    const cafe = await e.nuevoProducto('Café molido', e.unidades.kilo, 2_000, { codigo: '7501' });
    const atun = await e.nuevoProducto('Atún', e.unidades.pieza, 4_000);
    const pan = await e.nuevoProducto('Pan', e.unidades.pieza);
    await e.venta(pan, 3_000);
    const u = userEvent.setup();
    montar();
    await screen.findByText('Atún');
    expect(celdas().map((c) => c.slice(0, 2).concat(c.slice(3)))).toEqual([
      ['AtúnSin código', '4 pza', 'Por contar'],
      ['Café molido7501', '2 kg', 'Por contar'],
      ['PanSin código', '-3 pza', 'Por contar'],
    ]);
    expect(guardar().disabled).toBe(true);
    expect(screen.getByText('0 de 3 productos')).toBeTruthy();

    // Buscar por código y saltar con Enter al campo del primero.
    const busqueda = screen.getByRole('searchbox', { name: 'Escanea o busca el producto' });
    await u.type(busqueda, '750{Enter}');
    expect(document.activeElement).toBe(campo('Café molido'));
    await u.type(campo('Café molido'), '1.75{Enter}');
    await u.clear(busqueda);
    await u.type(busqueda, 'atun');
    expect(celdas().map((c) => c[0])).toEqual(['AtúnSin código']);
    await u.type(busqueda, 'x');
    expect(await screen.findByText('Ningún producto coincide')).toBeTruthy();
    await u.clear(busqueda);
    await u.type(campo('Atún'), '4');
    await u.type(campo('Pan'), '0');
    expect(celdas().map((c) => c[3])).toEqual(['Igual', 'Faltan 0.25', 'Sobran 3']);
    expect(screen.getByText('3 de 3 productos')).toBeTruthy();
    expect(screen.getByText('100%')).toBeTruthy();
    expect(screen.getByText('2 productos con diferencia')).toBeTruthy();

    await u.click(guardar());
    expect(await screen.findByText('Listo. Se corrigieron 2 productos.')).toBeTruthy();
    expect([await leerExistencia(e.adaptador, NEGOCIO, cafe), await leerExistencia(e.adaptador, NEGOCIO, atun), await leerExistencia(e.adaptador, NEGOCIO, pan)]).toEqual([
      1_750, 4_000, 0,
    ]);
    await waitFor(() => expect(celdas().map((c) => c[1])).toEqual(['4 pza', '1.75 kg', '0 pza']));
    expect(campo('Atún').value).toBe('');
  });

  it('un conteo igual dice que todo coincide y no escribe; uno ilegible o con fracción se avisa', async () => {
    const u = userEvent.setup();
    montar();
    await u.type(await screen.findByLabelText('Contaste de Atún'), '4');
    expect(screen.getByText('1 de 3 productos')).toBeTruthy();
    expect(screen.getByText('33%')).toBeTruthy();
    expect(screen.getByText('Sin diferencias')).toBeTruthy();
    const antes = await e.huella();
    await u.click(guardar());
    expect(await screen.findByText('Todo coincide. No hubo cambios.')).toBeTruthy();
    expect(await e.huella()).toEqual(antes);

    await u.type(campo('Pan'), '1.5');
    await u.type(campo('Atún'), 'cuatro');
    await u.click(guardar());
    expect(await screen.findByText('Escribe la cantidad con números, como 2 o 1.5.')).toBeTruthy();
    await u.clear(campo('Atún'));
    await u.click(guardar());
    expect(await screen.findByText('Esa unidad solo acepta cantidades enteras.')).toBeTruthy();
    expect(await e.huella()).toEqual(antes);
  });

  it('sin el derecho de ajustar solo se ven producto y existencia', async () => {
    montar(await leerPermisos(e.adaptador, NEGOCIO, e.ayudante), e.ayudante);
    await screen.findByText('Atún');
    expect(screen.getAllByRole('columnheader').map((c) => c.textContent)).toEqual(['Producto', 'Dice el sistema']);
    expect(screen.queryByRole('button', { name: 'Guardar conteo' })).toBeNull();
  });
});
