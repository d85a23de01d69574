// @vitest-environment jsdom
// Las pantallas de reportes contra el host real: periodo y vista, fechas
// libres que no sirven, el vacío sin botones, la vista al día sin periodo,
// guardar un archivo (el diálogo contesta una ruta, el host escribe de verdad)
// y el tablero con y sin el permiso de finanzas.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import {
  mensajeErrorArchivo,
  PantallaReporte,
  PantallaResumenContable,
  pantallasReportes,
  TablaDeReporte,
  vistasReporteInventario,
  vistasReporteVentas,
  type ContextoReportes,
  type TablaReporte,
} from '../../src/modulos/reportes';
import { permisosDueno, type Permisos } from '../../src/nucleo';
import type { Escenario } from '../ayudantes/escenarios/usuarios';
import { fijarZona } from '../ayudantes/escenarios/bitacora';
import { abrirEscenarioReportes } from '../ayudantes/escenarios/reportes';
import { contextoPrueba } from '../ayudantes/contexto';
import { instalarPlataforma, type PlataformaPrueba } from '../ayudantes/plataforma';

/** El diálogo de guardar contesta `ruta`; lo demás va al host real. */
function dialogoQueContesta(ruta: string | null) {
  plataforma?.quitar();
  plataforma = instalarPlataforma();
  plataforma.contestar('dialogo:guardar', { ok: ruta });
  return plataforma.operaciones;
}
let plataforma: PlataformaPrueba | undefined;

describe('pantallas de reportes', () => {
  let e: Escenario;
  let regresarZona = () => {};
  const carpeta = mkdtempSync(join(tmpdir(), 'quelma-pantallas-'));

  const contexto = (permisos: Permisos = permisosDueno, extra: Partial<ContextoReportes> = {}): ContextoReportes =>
    contextoPrueba(e, { permisos, ...extra });

  beforeAll(async () => {
    regresarZona = fijarZona('America/Mexico_City');
    e = await abrirEscenarioReportes();
  });
  afterAll(async () => {
    regresarZona();
    await e?.cerrar();
    rmSync(carpeta, { recursive: true, force: true });
  });
  afterEach(() => {
    cleanup();
    plataforma?.quitar();
    plataforma = undefined;
  });

  it('registra las ocho claves de pantalla del menú', () => {
    expect(Object.keys(pantallasReportes).sort()).toEqual(
      [
        'clientes.Reportes',
        'compras.Reportes',
        'contabilidad.Cuentas por cobrar',
        'contabilidad.Impuestos',
        'contabilidad.Reportes',
        'contabilidad.Resumen',
        'inventario.Reportes',
        'ventas.Reportes',
      ].sort(),
    );
  });

  it('muestra las cifras, la tabla y las notas de la semana, y cambia de vista', async () => {
    const usuario = userEvent.setup();
    render(<PantallaReporte contexto={contexto()} vistas={vistasReporteVentas} seccion="Reporte de ventas" hoy="2025-03-11" />);
    // Empieza en "Este mes": del 1 al 11 de marzo.
    expect(await screen.findByText('Del 01/03/2025 al 11/03/2025')).toBeTruthy();
    await usuario.click(screen.getByRole('button', { name: 'Esta semana' }));
    const tabla = await screen.findByRole('region', { name: 'Ventas por día' });
    expect(within(tabla).getByText('Del 10/03/2025 al 11/03/2025')).toBeTruthy();
    const filas = within(tabla).getAllByRole('row');
    expect(filas.map((f) => f.textContent)).toEqual([
      'DíaTicketsVentasDescuentosDevolucionesTotalEfectivoTransferenciaFiadoIVA',
      '10/03/20251$90.00$10.00$0.00$90.00$90.00$0.00$0.00$0.00',
      '11/03/20251$65.00$0.00$10.00$55.00$0.00$20.00$45.00$6.21',
      'Total2$155.00$10.00$10.00$145.00$90.00$20.00$45.00$6.21',
    ]);
    expect(within(tabla).getByText('1 venta cancelada no cuenta.')).toBeTruthy();
    expect(screen.getByText('Vendiste')).toBeTruthy();
    expect(screen.getByText('$77.50')).toBeTruthy();
    expect(screen.getByText('Cómo te pagaron')).toBeTruthy();
    expect(screen.getByText('Pasa el cursor sobre una barra para ver el detalle')).toBeTruthy();
    for (const nombre of ['Guardar en Excel', 'Guardar en PDF', 'Guardar en CSV']) {
      expect((screen.getByTitle(nombre) as HTMLButtonElement).disabled).toBe(false);
    }

    await usuario.click(screen.getByRole('button', { name: 'Por producto' }));
    const productos = await screen.findByRole('region', { name: 'Ventas por producto' });
    expect(within(productos).getByText('Refresco *')).toBeTruthy();
    await usuario.click(screen.getByRole('button', { name: 'Por cajero' }));
    expect(await screen.findByRole('region', { name: 'Ventas por cajero' })).toBeTruthy();
  });

  it('las fechas libres al revés muestran el error y no cargan nada', async () => {
    const usuario = userEvent.setup();
    render(<PantallaReporte contexto={contexto()} vistas={vistasReporteVentas} hoy="2025-03-11" />);
    await usuario.click(screen.getByRole('button', { name: 'Otras fechas' }));
    expect((screen.getByLabelText('Desde') as HTMLInputElement).value).toBe('2025-03-01');
    expect((screen.getByLabelText('Hasta') as HTMLInputElement).value).toBe('2025-03-11');
    fireEvent.change(screen.getByLabelText('Desde'), { target: { value: '2025-03-20' } });
    expect(await screen.findByText('La primera fecha va antes que la segunda.')).toBeTruthy();
    expect(screen.queryByRole('region')).toBeNull();
    expect((screen.getByTitle('Guardar en CSV') as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(screen.getByLabelText('Hasta'), { target: { value: '2026-03-21' } });
    expect(await screen.findByText('Elige un periodo de un año o menos.')).toBeTruthy();
  });

  it('un periodo sin movimientos muestra el vacío y no deja guardar', async () => {
    const usuario = userEvent.setup();
    render(<PantallaReporte contexto={contexto()} vistas={vistasReporteVentas} hoy="2024-06-02" />);
    await usuario.click(screen.getByRole('button', { name: 'Ayer' }));
    expect(await screen.findByText('01/06/2024: no hay movimientos. Prueba con otro periodo.')).toBeTruthy();
    expect(screen.getByText('No hay nada que mostrar')).toBeTruthy();
    for (const nombre of ['Guardar en Excel', 'Guardar en PDF', 'Guardar en CSV']) {
      expect((screen.getByTitle(nombre) as HTMLButtonElement).disabled).toBe(true);
    }
  });

  it('una vista al día no tiene selector de periodo', async () => {
    render(<PantallaReporte contexto={contexto()} vistas={vistasReporteInventario} hoy="2025-03-12" />);
    expect(await screen.findByRole('region', { name: 'Existencias y valor' })).toBeTruthy();
    expect(screen.queryByRole('group', { name: 'Periodo' })).toBeNull();
    expect(screen.getByRole('group', { name: 'Reporte' })).toBeTruthy();
  });

  it('guarda el CSV con la terminación que faltaba y dice dónde; un fallo del host se explica', async () => {
    const usuario = userEvent.setup();
    const pedidos = dialogoQueContesta(join(carpeta, 'ventas'));
    render(<PantallaReporte contexto={contexto()} vistas={vistasReporteVentas} hoy="2025-03-11" />);
    await usuario.click(screen.getByRole('button', { name: 'Esta semana' }));
    await screen.findByRole('region', { name: 'Ventas por día' });
    await usuario.click(screen.getByTitle('Guardar en CSV'));
    const ruta = join(carpeta, 'ventas.csv');
    expect(await screen.findByText(`Se guardó en ${ruta}`)).toBeTruthy();
    expect(pedidos[0]).toMatchObject({
      operacion: 'dialogo:guardar',
      args: {
        titulo: 'Guardar reporte',
        rutaPredeterminada: 'ventas-por-dia-2025-03-10-al-2025-03-11.csv',
        filtros: [{ nombre: 'CSV (se abre con Excel)', extensiones: ['csv'] }],
      },
    });
    const csv = readFileSync(ruta, 'utf8');
    expect(csv.startsWith('\uFEFFDía,Tickets,')).toBe(true);
    expect(csv.endsWith('Total,2,155.00,10.00,10.00,145.00,90.00,20.00,45.00,6.21\r\n')).toBe(true);

    // Una carpeta que no existe: el host no lo escribe y la pantalla lo dice.
    const registro = vi.spyOn(console, 'error').mockImplementation(() => {});
    dialogoQueContesta(join(carpeta, 'no-existe', 'ventas.xlsx'));
    await usuario.click(screen.getByTitle('Guardar en Excel'));
    expect(await screen.findByText('No se pudo guardar el reporte. Elige otra carpeta e intenta de nuevo.')).toBeTruthy();
    expect(registro).toHaveBeenCalledWith('No se pudo guardar el reporte', expect.stringMatching(/^no_se_pudo_guardar: /));
    registro.mockRestore();
  });

  it.each([
    ['archivo_en_uso', 'No se pudo guardar porque el archivo está abierto. Ciérralo e intenta de nuevo.'],
    ['extension_no_permitida', 'Guarda el reporte con la terminación que trae (.xlsx, .pdf o .csv).'],
    [new Error('No entero: 1.5'), 'No se pudo guardar el reporte. Elige otra carpeta e intenta de nuevo.'],
  ])('el error %s se explica como %j', (error, texto) => {
    expect(mensajeErrorArchivo(error)).toBe(texto);
  });

  it('el tablero muestra la ganancia del mes a quien puede ver finanzas', async () => {
    const abrirOpcion = vi.fn();
    render(<PantallaResumenContable contexto={contexto(permisosDueno, { abrirOpcion, puedeAbrir: () => true })} mesActual="2025-03" />);
    expect(await screen.findByText('Perdiste')).toBeTruthy();
    // Marzo: 160 vendidos (20 sin costo), 75 de costo, 700.01 de gastos.
    expect(screen.getByText('$160.00')).toBeTruthy();
    expect(screen.getByText('46.8% de lo vendido')).toBeTruthy();
    expect(screen.getByText('$635.01')).toBeTruthy();
    expect(screen.getByText('3 gastos')).toBeTruthy();
    expect(screen.getByText(/1 producto no tiene costo: lo que vendiste de ellos \(\$20\.00\)/)).toBeTruthy();
    expect(screen.getByText('Ganancia de los últimos 6 meses')).toBeTruthy();
    expect(screen.getByText('IVA cobrado en ventas')).toBeTruthy();
    await userEvent.setup().click(screen.getByRole('button', { name: 'Anotar gasto' }));
    expect(abrirOpcion).toHaveBeenCalledWith('contabilidad', 'Gastos', { tipo: 'nuevo' });
  });

  it('sin el permiso de finanzas el tablero solo muestra gastos y cuentas', async () => {
    const permisos: Permisos = { esDueno: false, niveles: { 'contabilidad.tablero': 'lectura' } };
    render(<PantallaResumenContable contexto={contexto(permisos)} mesActual="2025-03" />);
    expect(await screen.findByText('Gastaste')).toBeTruthy();
    expect(screen.queryByText('Vendiste')).toBeNull();
    expect(screen.queryByText('Ganancia de los últimos 6 meses')).toBeNull();
    expect(screen.queryByText('IVA cobrado en ventas')).toBeNull();
    expect(screen.getByText('¿En qué gastaste?')).toBeTruthy();
    expect(screen.getByText('Te deben (fiado)')).toBeTruthy();
    expect(screen.getByText('Debes a proveedores')).toBeTruthy();
  });
});

describe('tabla de un reporte largo', () => {
  afterEach(() => cleanup());

  it('monta solo una ventana de sus filas y el total sigue siendo la última', async () => {
    const tabla: TablaReporte = {
      titulo: 'Ventas por producto',
      periodo: 'Del 01/01/2024 al 31/12/2024',
      nombreArchivo: 'ventas-por-producto',
      columnas: [
        { titulo: 'Producto', tipo: 'texto' },
        { titulo: 'Vendido', tipo: 'pesos' },
      ],
      filas: Array.from({ length: 2000 }, (_, i) => [`Producto ${i}`, 100 * (2000 - i)]),
      total: ['Total', 200_100_000],
      notas: [],
    };
    render(<TablaDeReporte tabla={tabla} />);
    const region = screen.getByRole('region', { name: 'Ventas por producto' });
    const filas = within(region).getAllByRole('row');
    expect(filas.length).toBeLessThan(100);
    expect(filas.slice(0, 2).map((f) => f.textContent)).toEqual(['ProductoVendido', 'Producto 0$2,000.00']);
    // Al final de la lista quedan la última fila y el total.
    const desplazable = region.querySelector('.tabla-ventana');
    expect(desplazable).not.toBeNull();
    fireEvent.scroll(desplazable as Element, { target: { scrollTop: 2001 * 38 } });
    expect((await within(region).findByText('Total')).closest('tr')?.textContent).toBe('Total$2,001,000.00');
    expect(within(region).getByText('Producto 1999')).toBeTruthy();
    expect(within(region).getAllByRole('row').length).toBeLessThan(100);
  });
});
