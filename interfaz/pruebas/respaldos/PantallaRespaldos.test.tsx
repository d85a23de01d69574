// @vitest-environment jsdom
// "Respaldos" con el host real: copiar ahora, copiar a una USB y restaurar, con los
// diálogos de archivos contestados por el canal de prueba de la plataforma.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { Permisos } from '../../src/nucleo';
import { leerPonerseAlDia } from '../../src/modulos/equipo';
import { PantallaRespaldos, comandosCopias, crearServicioRespaldos, leerUltimaCopiaUsb, type ComandosCopias } from '../../src/modulos/respaldos';
import { contextoPrueba, fijarHora, type CambiosContexto } from '../ayudantes/contexto';
import { instalarPlataforma, type PlataformaPrueba } from '../ayudantes/plataforma';
import { abrirEscenario, DISPOSITIVO, DUENO, NEGOCIO, type Escenario } from '../ayudantes/escenarios/usuarios';

let e: Escenario;
let usb: string;
let comandos: ComandosCopias;
let plataforma: PlataformaPrueba;

beforeEach(async () => {
  e = await abrirEscenario({ pinDueno: false });
  usb = mkdtempSync(join(tmpdir(), 'quelma-usb-'));
  comandos = comandosCopias();
  plataforma = instalarPlataforma();
});
afterEach(async () => {
  cleanup();
  plataforma.quitar();
  vi.unstubAllGlobals();
  vi.useRealTimers();
  await e.cerrar();
  rmSync(usb, { recursive: true, force: true });
});

const personal: Permisos = { esDueno: false, niveles: { 'configuracion.respaldos': 'escritura' } };
const soloLectura: Permisos = { esDueno: false, niveles: { 'configuracion.respaldos': 'lectura' } };

function montar(extra: CambiosContexto = {}) {
  // Tras restaurar, la página se vuelve a cargar: aquí solo se anota.
  const reiniciarInterfaz = vi.fn();
  vi.stubGlobal('location', { ...window.location, reload: reiniciarInterfaz });
  const contexto = contextoPrueba(e, {
    negocio: { id: NEGOCIO, nombre: 'Abarrotes: La Esquina' },
    respaldos: { comandos, servicio: crearServicioRespaldos({ comandos }) },
    ...extra,
  });
  render(<PantallaRespaldos contexto={contexto} />);
  return { contexto, reiniciarInterfaz };
}

/** Los argumentos con que se abrió cada diálogo de un tipo. */
const dialogos = (operacion: 'dialogo:guardar' | 'dialogo:abrir') =>
  plataforma.operaciones.filter((o) => o.operacion === operacion).map((o) => o.args);

const boton = (nombre: string) => screen.getByRole('button', { name: nombre });
const venta = (id: string, folio: number) =>
  e.ejecutar(
    'INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos, folio) ' +
      'VALUES (?, ?, ?, ?, ?, 1000, 0, ?)',
    [id, NEGOCIO, '2025-03-01T16:30:00.000Z', DISPOSITIVO, DUENO, folio],
  );

describe('PantallaRespaldos', () => {
  it('sin copias lo avisa; "Respaldar ahora" hace una y la muestra', async () => {
    const u = userEvent.setup();
    montar();
    expect(await screen.findByText('Todavía no hay copias')).toBeTruthy();
    await u.click(boton('Respaldar ahora'));
    expect(await screen.findByText('Listo. Se hizo una copia en este equipo.')).toBeTruthy();
    expect(await screen.findByText(/^Última copia: /)).toBeTruthy();
    expect(await comandos.listarCopias()).toHaveLength(1);
    // La copia aparece en la lista para restaurar.
    expect(screen.getAllByRole('button', { name: 'Restaurar' })).toHaveLength(1);
  });

  it('una copia que falla se ve en rojo con su mensaje', async () => {
    const u = userEvent.setup();
    const roto = { ...comandos, crearCopia: comandosCopias('falta.db').crearCopia };
    vi.spyOn(console, 'error').mockImplementation(() => {});
    montar({ respaldos: { comandos, servicio: crearServicioRespaldos({ comandos: roto }) } });
    await u.click(await screen.findByRole('button', { name: 'Respaldar ahora' }));
    expect(await screen.findByText('No se pudo hacer la copia. Revisa que haya espacio en el disco.')).toBeTruthy();
    expect(screen.getByText('No se pudo hacer la última copia')).toBeTruthy();
    vi.mocked(console.error).mockRestore();
  });

  it('copia a la USB con el nombre sugerido y guarda la fecha; los errores dicen qué revisar', async () => {
    const u = userEvent.setup();
    const ahora = new Date(2025, 2, 1, 10, 0).getTime();
    fijarHora(new Date(ahora));
    montar();
    expect(await screen.findByText('Nunca se ha copiado a una USB')).toBeTruthy();
    expect(screen.getByText(/Este equipo no guarda tus datos en la nube/)).toBeTruthy();

    // Cancelar el diálogo no hace nada.
    await u.click(boton('Copiar a una USB…'));
    expect(dialogos('dialogo:guardar')).toEqual([
      {
        titulo: 'Copiar a una USB',
        rutaPredeterminada: 'Quelma Abarrotes La Esquina 2025-03-01.quelma',
        filtros: [{ nombre: 'Copia de Quelma', extensiones: ['quelma'] }],
      },
    ]);
    await expect(leerUltimaCopiaUsb(e.adaptador)).resolves.toBeNull();

    vi.spyOn(console, 'error').mockImplementation(() => {});
    plataforma.contestar('dialogo:guardar', { ok: join(usb, 'copia.db') });
    await u.click(boton('Copiar a una USB…'));
    expect(await screen.findByText('No se pudo copiar. Revisa que la USB esté conectada y tenga espacio.')).toBeTruthy();
    vi.mocked(console.error).mockRestore();

    const ruta = join(usb, 'Quelma.quelma');
    plataforma.contestar('dialogo:guardar', { ok: ruta });
    await u.click(boton('Copiar a una USB…'));
    expect(await screen.findByText(`Listo. La copia quedó en ${ruta}.`)).toBeTruthy();
    expect(await screen.findByText('Última copia en USB: hoy')).toBeTruthy();
    await expect(leerUltimaCopiaUsb(e.adaptador)).resolves.toBe(ahora);
  });

  it.each([
    ['el personal con escritura copia pero no ve la restauración', personal, true],
    ['con solo lectura no hay botones de copia', soloLectura, false],
  ])('%s', async (_caso, permisos, copia) => {
    montar({ permisos, haySesionEquipo: true });
    expect(await screen.findByText(/Tus datos también se guardan en la nube/)).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Respaldar ahora' }) !== null).toBe(copia);
    expect(screen.queryByRole('button', { name: 'Copiar a una USB…' }) !== null).toBe(copia);
    expect(screen.queryByText('Restaurar una copia')).toBeNull();
  });

  it('restaura una copia de la lista tras confirmar y arranca de nuevo sobre ella', async () => {
    const u = userEvent.setup();
    await venta('v1', 1);
    await venta('v2', 2);
    await comandos.crearCopia();
    await venta('v3', 3);
    const { reiniciarInterfaz } = montar();
    await u.click(await screen.findByRole('button', { name: 'Restaurar' }));
    const dialogo = await screen.findByRole('dialog', { name: '¿Restaurar esta copia?' });
    expect(within(dialogo).getByText('Copia del')).toBeTruthy();
    expect(within(dialogo).getByText(/^Folio 0000002, .* \(2 ventas en total\)$/)).toBeTruthy();
    expect(document.activeElement).toBe(within(dialogo).getByRole('button', { name: 'No, volver' }));

    await u.click(within(dialogo).getByRole('button', { name: 'Sí, restaurar' }));
    await waitFor(() => expect(reiniciarInterfaz).toHaveBeenCalledTimes(1));
    expect(await e.filas('SELECT id FROM venta ORDER BY folio')).toEqual([{ id: 'v1' }, { id: 'v2' }]);
    await expect(leerPonerseAlDia(e.adaptador)).resolves.toBe(NEGOCIO);
  });

  it('un archivo dañado o de otro negocio no llega a confirmarse', async () => {
    const u = userEvent.setup();
    const danado = join(usb, 'danado.quelma');
    writeFileSync(danado, 'no es una base');
    const ajena = join(usb, 'ajena.quelma');
    await e.ejecutar("UPDATE ajuste_dispositivo SET valor = 'otro' WHERE clave = 'negocio_id'");
    await comandos.copiarA(ajena);
    await e.ejecutar("UPDATE ajuste_dispositivo SET valor = ? WHERE clave = 'negocio_id'", [NEGOCIO]);

    montar();
    plataforma.contestar('dialogo:abrir', { ok: danado }, { ok: ajena });
    await u.click(await screen.findByRole('button', { name: 'Restaurar desde un archivo…' }));
    expect(await screen.findByText('Ese archivo no es una copia de Quelma o está dañado.')).toBeTruthy();
    expect(dialogos('dialogo:abrir')).toEqual([
      {
        titulo: 'Restaurar desde un archivo',
        directorio: false,
        filtros: [{ nombre: 'Copia de Quelma', extensiones: ['quelma'] }],
        multiple: false,
      },
    ]);
    await u.click(boton('Restaurar desde un archivo…'));
    expect(await screen.findByText('Esa copia es de otro negocio. Solo se restauran copias de este.')).toBeTruthy();
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('si la restauración falla, el diálogo sigue abierto con el mensaje y los datos quedan igual', async () => {
    const u = userEvent.setup();
    await comandos.crearCopia();
    await venta('v1', 1);
    // Quien restaura no es usuario del negocio: se rechaza antes de tocar la base.
    const { reiniciarInterfaz } = montar({ usuario: { id: '01900000-0000-7000-8000-0000000000aa' } });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await u.click(await screen.findByRole('button', { name: 'Restaurar' }));
    const dialogo = await screen.findByRole('dialog');
    await u.click(within(dialogo).getByRole('button', { name: 'Sí, restaurar' }));
    expect(
      await within(dialogo).findByText('No se pudo restaurar. Tus datos quedaron como estaban. Intenta de nuevo o llama a soporte.'),
    ).toBeTruthy();
    vi.mocked(console.error).mockRestore();
    expect(reiniciarInterfaz).not.toHaveBeenCalled();
    expect(await e.filas('SELECT id FROM venta')).toEqual([{ id: 'v1' }]);
    await u.click(within(dialogo).getByRole('button', { name: 'No, volver' }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
