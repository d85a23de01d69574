// @vitest-environment jsdom
// "Lotes y caducidades" con el host real: filas, estados por el día del negocio, filtros y la merma.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { permisosDueno, type Permisos } from '../../src/nucleo';
import { leerPermisos } from '../../src/modulos/usuarios';
import { PantallaLotes } from '../../src/modulos/existencias';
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

// 11:30 p. m. del 1 de marzo en la Ciudad de México; en UTC ya es día 2.
function montar(extra: CambiosContexto = {}, permisos: Permisos = permisosDueno, ahora = '2025-03-02T05:30:00.000Z') {
  fijarHora(ahora);
  const contexto = contextoPrueba(e, { permisos, ...extra });
  return render(<PantallaLotes contexto={contexto} />);
}

const celdas = () => screen.getAllByRole('row').slice(1).map((f) => Array.from(f.querySelectorAll('td')).map((c) => c.textContent));
const indicador = (titulo: string) =>
  screen.getAllByText(titulo).find((n) => n.closest('.indicador'))?.closest('.indicador')?.textContent;

describe('PantallaLotes', () => {
  it('sin productos con caducidad lo dice', async () => {
    await e.nuevoProducto('Clavos', e.unidades.pieza, 10_000);
    montar();
    expect(await screen.findByText('Ningún producto pide caducidad')).toBeTruthy();
  });

  it('una fila por lote con existencia, por fecha de caducidad, con estado del día del negocio', async () => {
    const leche = await e.nuevoProducto('Leche', e.unidades.litro, 0, { tieneCaducidad: true, diasAvisoCaducidad: 0 });
    const queso = await e.nuevoProducto('Queso', e.unidades.kilo, 0, { tieneCaducidad: true, diasAvisoCaducidad: 3 });
    await e.nuevoProducto('Crema', e.unidades.litro, 0, { tieneCaducidad: true });
    await e.compra('2025-02-10', [{ articuloId: leche, milesimas: 6_000, costoUnidad: 1850, caducidad: '2025-02-28' }], { proveedor: 'Lala' });
    await e.compra('2025-02-20', [
      { articuloId: leche, milesimas: 4_000, costoUnidad: 1900, caducidad: '2025-03-01' },
      { articuloId: queso, milesimas: 2_500, costoUnidad: 12000, caducidad: '2025-03-04' },
    ]);
    await e.compra('2025-02-25', [{ articuloId: queso, milesimas: 1_000, costoUnidad: 11000, caducidad: null }]);
    await e.compra('2025-02-26', [{ articuloId: leche, milesimas: 5_000, costoUnidad: 1900, caducidad: '2025-03-20' }]);
    // De la leche quedan 10: los 5 más nuevos, los 4 de antes y 1 del primero.
    await e.venta(leche, 5_000);

    montar();
    await screen.findByText('Vigentes');
    expect(celdas()).toEqual([
      ['Leche', '1 L', '28 feb 2025', 'Caducó ayer', '10/02/2025 · Lala', '$18.50', ''],
      ['Leche', '4 L', '1 mar 2025', 'Caduca hoy', '20/02/2025', '$19.00', ''],
      ['Queso', '2.5 kg', '4 mar 2025', 'Faltan 3 días', '20/02/2025', '$120.00', ''],
      ['Leche', '5 L', '20 mar 2025', 'Faltan 19 días', '26/02/2025', '$19.00', ''],
      ['Queso', '1 kg', '—', 'Sin fecha', '25/02/2025', '$110.00', ''],
    ].map((f) => f.slice(0, 6)));
    expect(indicador('Caducados')).toBe('Caducados1Retíralos del anaquel');
    expect(indicador('Por caducar')).toBe('Por caducar2Véndelos primero');
    expect(indicador('Vigentes')).toBe('Vigentes1');
  });

  it('filtra por estado y por búsqueda; sin permiso de costos no hay columna de costo', async () => {
    const u = userEvent.setup();
    montar({}, await leerPermisos(e.adaptador, NEGOCIO, e.almacenista));
    await screen.findByText('Vigentes');
    expect(screen.getAllByRole('columnheader').map((c) => c.textContent)).not.toContain('Costo por unidad');
    await u.click(screen.getByRole('button', { name: 'Por caducar' }));
    expect(celdas().map((c) => c[3])).toEqual(['Caduca hoy', 'Faltan 3 días']);
    await u.click(screen.getByRole('button', { name: 'Caducados' }));
    await u.type(screen.getByRole('searchbox', { name: 'Buscar producto' }), 'queso');
    expect(screen.getByText('Ningún lote coincide con lo que buscas.')).toBeTruthy();
    expect(indicador('Caducados')).toBe('Caducados0');
  });

  it('a medianoche del negocio cambian los estados', async () => {
    montar({}, permisosDueno, '2025-03-02T06:00:00.000Z');
    await screen.findByText('Vigentes');
    expect(celdas().map((c) => c[3]).slice(0, 2)).toEqual(['Caducó hace 2 días', 'Caducó ayer']);
  });

  it('"Registrar merma" en lo caducado abre "Ajustes y mermas" con el producto', async () => {
    const u = userEvent.setup();
    const abrirOpcion = vi.fn();
    montar({ abrirOpcion, puedeAbrir: (m, o) => m === 'inventario' && o === 'Ajustes y mermas' });
    await screen.findByText('Vigentes');
    const botones = screen.getAllByRole('button', { name: 'Registrar merma' });
    expect(botones).toHaveLength(1);
    await u.click(botones[0]!);
    const [leche] = await e.filas("SELECT id FROM articulo WHERE nombre = 'Leche'");
    expect(abrirOpcion).toHaveBeenCalledWith('inventario', 'Ajustes y mermas', { tipo: 'ver', id: leche!.id });
    cleanup();
    montar({ abrirOpcion, puedeAbrir: () => false });
    await screen.findByText('Vigentes');
    expect(screen.queryByRole('button', { name: 'Registrar merma' })).toBeNull();
  });
});
