// @vitest-environment jsdom
// La pantalla de cotizaciones con el host real: empezar en el editor con la
// intención de una nueva, el Enter del lector que nunca guarda, guardar y
// elegir la nueva, el PDF escrito por el host, el candado que no deja correr
// imprimir, PDF y renovar a la vez, renovar una vencida y anular.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { Contexto } from '../../src/contexto';
import { PantallaCotizaciones } from '../../src/modulos/cotizaciones';
import { globalQuelma } from '../../src/plataforma/canal';
import { contextoPrueba, usarHoraFija } from '../ayudantes/contexto';
import { fijarZona } from '../ayudantes/escenarios/bitacora';
import { NEGOCIO } from '../ayudantes/escenarios/venta';
import { abrirEscenarioCotizaciones, type EscenarioCotizaciones } from '../ayudantes/escenarios/cotizaciones';

let e: EscenarioCotizaciones;
let regresarZona = () => {};
const carpeta = mkdtempSync(join(tmpdir(), 'quelma-pantalla-cotizaciones-'));
const CODIGO = '7501000000017';

beforeAll(async () => {
  regresarZona = fijarZona('America/Mexico_City');
  e = await abrirEscenarioCotizaciones();
  await e.ejecutar('UPDATE articulo SET codigo = ? WHERE id = ?', [CODIGO, e.a.frijol]);
});
afterAll(async () => {
  regresarZona();
  await e?.cerrar();
  rmSync(carpeta, { recursive: true, force: true });
});
// Un martes 3 de marzo a mediodía en la Ciudad de México.
usarHoraFija('2025-03-03T18:00:00.000Z');
afterEach(() => {
  cleanup();
  delete globalQuelma().webkit;
});

/** El diálogo de guardar queda esperando hasta que la prueba lo conteste. */
function dialogoEnEspera(): { pedidos: Record<string, unknown>[]; contestar: (ruta: string | null) => void } {
  const pedidos: Record<string, unknown>[] = [];
  const esperando: ((ruta: string | null) => void)[] = [];
  globalQuelma().webkit = {
    messageHandlers: {
      quelma: {
        postMessage: (crudo: unknown) => {
          const m = JSON.parse(crudo as string) as { operacion?: string; args?: Record<string, unknown> };
          pedidos.push({ operacion: m.operacion, ...m.args });
          return new Promise((resolver) => esperando.push((ruta) => resolver(JSON.stringify({ ok: ruta }))));
        },
      },
    },
  };
  return { pedidos, contestar: (ruta) => esperando.shift()?.(ruta) };
}

const contexto = (extra: Partial<Contexto> = {}) => contextoPrueba(e, { venderCotizacion: () => undefined, ...extra });
const cuantas = async () => ((await e.filas('SELECT count(*) AS n FROM cotizacion WHERE negocio_id = ?', [NEGOCIO]))[0]!.n as number);
const boton = (nombre: string) => screen.getByRole('button', { name: nombre }) as HTMLButtonElement;

describe('pantalla de cotizaciones', () => {
  it('con la intención de una nueva empieza en el editor; Enter en un campo nunca guarda; el código agrega el producto', async () => {
    const u = userEvent.setup();
    render(<PantallaCotizaciones contexto={contexto({ intencion: { tipo: 'nuevo' } })} />);
    const busqueda = await screen.findByRole('searchbox', { name: 'Escanea el código o escribe el nombre' });
    expect(document.activeElement).toBe(busqueda);
    expect(screen.getByText('Agrega los productos que te pidió el cliente.')).toBeTruthy();
    const antes = await cuantas();

    // Varias coincidencias: se pide elegir; ninguna: se dice cuál no se encontró.
    await u.type(busqueda, 'Refresco{Enter}');
    expect(screen.getByText('Elige uno de la lista.')).toBeTruthy();
    await u.clear(busqueda);
    await u.type(busqueda, 'zzz{Enter}');
    expect(screen.getByText('No se encontró "zzz".')).toBeTruthy();
    await u.clear(busqueda);
    // El lector escribe el código y su Enter agrega el producto suelto; otra pasada suma uno.
    await u.type(busqueda, `${CODIGO}{Enter}`);
    await u.type(busqueda, `${CODIGO}{Enter}`);
    const cantidad = screen.getByLabelText('Cantidad (kg)') as HTMLInputElement;
    expect(cantidad.value).toBe('2');
    await u.clear(cantidad);
    await u.type(cantidad, '2.5{Enter}');
    await u.type(screen.getByLabelText('Nombre (opcional)'), 'Don Beto{Enter}');
    await u.type(screen.getByLabelText('Nota (opcional)'), 'Entrega el sábado{Enter}');
    expect(await cuantas()).toBe(antes);
    const resumen = screen.getByRole('heading', { name: 'Resumen' }).closest('section')!;
    expect(within(resumen).getByText('$80.00')).toBeTruthy();
    expect(within(resumen).getByText('1 producto')).toBeTruthy();

    await u.click(boton('Guardar cotización'));
    expect(await screen.findByText(/^Listo\. Se guardó la cotización C-0000005\. Imprímela o guárdala en PDF/)).toBeTruthy();
    expect(await cuantas()).toBe(antes + 1);
    const [c] = await e.filas('SELECT nombre_cliente, nota, total_centavos, vigente_hasta FROM cotizacion WHERE negocio_id = ? AND folio = 5', [NEGOCIO]);
    expect(c).toEqual({ nombre_cliente: 'Don Beto', nota: 'Entrega el sábado', total_centavos: 8000, vigente_hasta: '2025-03-10' });
    // La lista elige la nueva.
    const detalle = (await screen.findByRole('heading', { name: 'C-0000005' })).closest('section')!;
    expect(await within(detalle).findByText('2.5 × Frijol')).toBeTruthy();
    expect(within(detalle).getByText('Don Beto · Vale hasta el 10/03/2025')).toBeTruthy();
  });

  it('sin datos que faltan no guarda y marca los campos', async () => {
    const u = userEvent.setup();
    render(<PantallaCotizaciones contexto={contexto({ intencion: { tipo: 'nuevo' } })} />);
    await u.click(await screen.findByRole('button', { name: 'Guardar cotización' }));
    expect(await screen.findByText('Revisa lo que está marcado en rojo.')).toBeTruthy();
    expect(screen.getByText('Agrega al menos un producto.')).toBeTruthy();
  });

  it('imprimir, guardar el PDF y renovar no corren a la vez; el PDF lo escribe el host', async () => {
    const u = userEvent.setup();
    render(<PantallaCotizaciones contexto={contexto()} />);
    await u.click(await screen.findByText('C-0000002'));
    const detalle = (await screen.findByRole('heading', { name: 'C-0000002' })).closest('section')!;
    await within(detalle).findByText('2 × Refresco');
    const dialogo = dialogoEnEspera();

    await u.click(within(detalle).getByRole('button', { name: 'Guardar PDF' }));
    expect(dialogo.pedidos).toEqual([
      {
        operacion: 'dialogo:guardar',
        titulo: 'Guardar cotización',
        rutaPredeterminada: 'cotizacion-C-0000002.pdf',
        filtros: [{ nombre: 'PDF', extensiones: ['pdf'] }],
      },
    ]);
    // Mientras el diálogo espera, las otras dos acciones no se pueden pulsar.
    for (const nombre of ['Imprimir', 'Renovar 7 días', 'Convertir en venta']) {
      expect((within(detalle).getByRole('button', { name: nombre }) as HTMLButtonElement).disabled, nombre).toBe(true);
    }
    await u.click(within(detalle).getByRole('button', { name: 'Imprimir' }));
    expect(dialogo.pedidos).toHaveLength(1);

    // Cancelar el diálogo no escribe nada y suelta las acciones.
    dialogo.contestar(null);
    await vi.waitFor(() => expect((within(detalle).getByRole('button', { name: 'Imprimir' }) as HTMLButtonElement).disabled).toBe(false));
    delete globalQuelma().webkit;

    // Con una ruta sin terminación el host escribe el .pdf.
    const otro = dialogoEnEspera();
    await u.click(within(detalle).getByRole('button', { name: 'Guardar PDF' }));
    otro.contestar(join(carpeta, 'vencida'));
    const ruta = join(carpeta, 'vencida.pdf');
    expect(await screen.findByText(`Listo. Se guardó en ${ruta}`)).toBeTruthy();
    const texto = execFileSync('pdftotext', ['-layout', ruta, '-'], { encoding: 'utf8' });
    expect(texto).toContain('C-0000002');
    expect(texto).toMatch(/2\s+Refresco\s+\$15\.00\s+\$30\.00/);
    expect(texto).toMatch(/Total\s+\$30\.00/);
  });

  it('un fallo al escribir el PDF se explica con los textos de guardar archivos', async () => {
    const u = userEvent.setup();
    const registro = vi.spyOn(console, 'error').mockImplementation(() => {});
    render(<PantallaCotizaciones contexto={contexto()} />);
    const detalle = (await screen.findByRole('heading', { name: 'C-0000005' })).closest('section')!;
    await within(detalle).findByText('2.5 × Frijol');
    const dialogo = dialogoEnEspera();
    await u.click(within(detalle).getByRole('button', { name: 'Guardar PDF' }));
    dialogo.contestar(join(carpeta, 'no-existe', 'x.pdf'));
    expect(await screen.findByText('No se pudo guardar el reporte. Elige otra carpeta e intenta de nuevo.')).toBeTruthy();
    expect(registro).toHaveBeenCalledWith('No se pudo guardar el PDF', expect.stringMatching(/^no_se_pudo_guardar: /));
    registro.mockRestore();
  });

  it('renueva una vencida con los precios de hoy y anula con motivo', async () => {
    const u = userEvent.setup();
    render(<PantallaCotizaciones contexto={contexto()} />);
    await u.click(await screen.findByText('C-0000002'));
    let detalle = (await screen.findByRole('heading', { name: 'C-0000002' })).closest('section')!;
    expect(within(detalle).getByText('Ya venció: al venderla, renovarla o editarla van los precios de hoy.')).toBeTruthy();
    await u.click(within(detalle).getByRole('button', { name: 'Renovar 7 días' }));
    expect(await screen.findByText('Listo. C-0000002 vale 7 días más, con los precios de hoy.')).toBeTruthy();
    // Hoy el refresco cuesta 18.50: ya no van los 15.00 cotizados. El total llega con la lista y el
    // renglón con el detalle, que se vuelve a leer aparte: se espera a los dos.
    const detalleActual = () => screen.getByRole('heading', { name: 'C-0000002' }).closest('section')!;
    await waitFor(() => expect(within(detalleActual()).getAllByText('$37.00')).toHaveLength(2));
    detalle = detalleActual();
    expect(within(detalle).queryByRole('button', { name: 'Renovar 7 días' })).toBeNull();

    await u.click(within(detalle).getByRole('button', { name: 'Opciones de C-0000002' }));
    await u.click(screen.getByRole('menuitem', { name: 'Anular' }));
    const ventana = screen.getByRole('dialog', { name: '¿Anular C-0000002?' });
    const anular = within(ventana).getByRole('button', { name: 'Anular cotización' }) as HTMLButtonElement;
    expect(anular.disabled).toBe(true);
    await u.type(within(ventana).getByLabelText('¿Por qué se anula?'), 'Compró en otro lado{Enter}');
    // El Enter no anuló: sigue abierta la ventana y la cotización sin anular.
    await new Promise((r) => setTimeout(r, 300));
    expect(screen.getByRole('dialog', { name: '¿Anular C-0000002?' })).toBeTruthy();
    expect(await e.filas('SELECT motivo_anulacion FROM cotizacion WHERE negocio_id = ? AND folio = 2', [NEGOCIO])).toEqual([{ motivo_anulacion: null }]);
    await u.click(anular);
    expect(await screen.findByText('Listo. Se anuló C-0000002.')).toBeTruthy();
    const [c] = await e.filas('SELECT motivo_anulacion FROM cotizacion WHERE negocio_id = ? AND folio = 2', [NEGOCIO]);
    expect(c).toEqual({ motivo_anulacion: 'Compró en otro lado' });
  });

  it('al editar una vigente cuyo precio subió respeta lo cotizado, ofrece los de hoy y otro cliente quita la casilla', async () => {
    const u = userEvent.setup();
    render(<PantallaCotizaciones contexto={contexto()} />);
    await u.click(await screen.findByText('C-0000001'));
    const detalle = (await screen.findByRole('heading', { name: 'C-0000001' })).closest('section')!;
    await within(detalle).findByText('2 × Refresco');
    await u.click(within(detalle).getByRole('button', { name: 'Opciones de C-0000001' }));
    await u.click(screen.getByRole('menuitem', { name: 'Editar' }));

    // Cotizado a 15.00; hoy cuesta 18.50.
    expect(await screen.findByText('$15.00 c/u · precio cotizado')).toBeTruthy();
    const resumen = screen.getByRole('heading', { name: 'Resumen' }).closest('section')!;
    expect(within(resumen).getByText('$30.00')).toBeTruthy();
    const casilla = within(resumen).getByRole('checkbox', { name: /Poner los precios de hoy/ });
    await u.click(casilla);
    expect(await screen.findByText('$18.50 c/u')).toBeTruthy();
    expect(within(resumen).getByText('$37.00')).toBeTruthy();
    await u.click(casilla);
    expect(await screen.findByText('$15.00 c/u · precio cotizado')).toBeTruthy();

    // Otro cliente: sin casilla, con los precios de hoy de su lista.
    await u.selectOptions(screen.getByLabelText('Cliente'), 'Abarrotes Lupita');
    expect(screen.getByText('Cambió el cliente: se guarda con los precios de hoy.')).toBeTruthy();
    expect(within(resumen).queryByRole('checkbox')).toBeNull();
    expect(screen.getByText('Lleva los precios de su lista.')).toBeTruthy();
    expect(screen.getByText('$17.00 c/u')).toBeTruthy();
    await u.click(screen.getByRole('button', { name: 'Guardar cambios' }));
    expect(await screen.findByText('Listo. Se guardaron los cambios de C-0000001.')).toBeTruthy();
    const [c] = await e.filas('SELECT cliente_id, total_centavos FROM cotizacion WHERE negocio_id = ? AND folio = 1', [NEGOCIO]);
    expect(c).toEqual({ cliente_id: e.c.mayoreo, total_centavos: 3400 });
  });

  it('un usuario que solo ve cotizaciones no tiene nueva, editar, anular ni renovar', async () => {
    const permisos = { esDueno: false, niveles: { 'ventas.cotizaciones': 'lectura', 'terminal.venta': 'escritura' } } as const;
    render(<PantallaCotizaciones contexto={contexto({ permisos, intencion: { tipo: 'nuevo' } })} />);
    expect(await screen.findByText('Por cerrar')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Nueva cotización' })).toBeNull();
    expect(screen.queryByRole('button', { name: /^Opciones de / })).toBeNull();
    expect(await screen.findByRole('button', { name: 'Convertir en venta' })).toBeTruthy();
  });
});
