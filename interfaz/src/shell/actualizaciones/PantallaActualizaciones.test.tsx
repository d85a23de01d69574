// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { PantallaActualizaciones, type PropsPantallaActualizaciones } from './PantallaActualizaciones';
import { crearServicioActualizaciones, textosErrorActualizacion, type Actualizacion } from './servicio';

afterEach(() => {
  cleanup();
  document.body.innerHTML = '';
});

function diferida() {
  let resolver!: () => void;
  const promesa = new Promise<void>((r) => (resolver = r));
  return { promesa, resolver };
}

// Un servicio real sobre un actualizador de la prueba: la descarga la controla cada caso.
async function armar(props: Partial<PropsPantallaActualizaciones> = {}, cambios: Partial<Actualizacion> = {}) {
  let avisar: (bytes: number, total: number | null) => void = () => undefined;
  const descarga = diferida();
  const actualizacion: Actualizacion = {
    version: '10.2.0',
    notas: 'Cobro más rápido\nArreglos en el corte',
    fecha: '2026-12-01T12:00:00Z',
    descargar: async (p) => {
      avisar = p;
      await descarga.promesa;
    },
    instalar: vi.fn(async () => undefined),
    ...cambios,
  };
  const reiniciar = vi.fn(async () => undefined);
  const servicio = crearServicioActualizaciones({
    actualizador: { buscar: async () => actualizacion },
    reiniciar,
    registrar: () => undefined,
  });
  await servicio.buscar();
  const copiarAhora = vi.fn(async () => ({ tipo: 'copiada' }));
  const cerrarBase = vi.fn(async () => undefined);
  const abrirPantalla = vi.fn();
  render(
    <PantallaActualizaciones
      actualizaciones={servicio}
      puedeEscribir
      esDueno
      pendientes={0}
      leerVersion={async () => '10.1.3'}
      leerUltimoRespaldo={async () => null}
      versionEsquema={27}
      respaldoAlAbrir={false}
      copiarAhora={copiarAhora}
      cerrarBase={cerrarBase}
      abrirPantalla={abrirPantalla}
      {...props}
    />,
  );
  return {
    servicio,
    actualizacion,
    reiniciar,
    copiarAhora,
    cerrarBase,
    abrirPantalla,
    avanzar: (bytes: number, total: number | null) => act(() => avisar(bytes, total)),
    terminarDescarga: () => act(async () => descarga.resolver()),
  };
}

describe('Esta computadora', () => {
  it('muestra versión, copias, esquema y el respaldo del arranque', async () => {
    const { abrirPantalla } = await armar({ respaldoAlAbrir: true });
    expect(await screen.findByText('10.1.3')).toBeTruthy();
    expect(await screen.findByText('Todavía no hay copias')).toBeTruthy();
    expect(screen.getByText('27')).toBeTruthy();
    expect(screen.getByText('Se respaldó la base antes de actualizarla.')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Restaurar una copia anterior' }));
    expect(abrirPantalla).toHaveBeenCalledWith('configuracion.Respaldos');
  });

  it('sin versión legible dice desconocida; quien no es dueño no ve el enlace', async () => {
    await armar({
      esDueno: false,
      leerVersion: () => Promise.reject('sin host'),
      leerUltimoRespaldo: async () => '2026-12-20T18:30:00Z',
    });
    expect(await screen.findByText('desconocida')).toBeTruthy();
    await waitFor(() => expect(screen.queryByText('…')).toBeNull());
    expect(screen.queryByText('Todavía no hay copias')).toBeNull();
    expect(screen.queryByText('Se respaldó la base antes de actualizarla.')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Restaurar una copia anterior' })).toBeNull();
  });
});

describe('Versión nueva', () => {
  it('disponible: chip, notas con sus saltos y el botón para instalar', async () => {
    await armar();
    expect(screen.getByText('Versión 10.2.0 lista')).toBeTruthy();
    expect(screen.getByText('Qué hay de nuevo')).toBeTruthy();
    expect(document.querySelector('.actualizaciones-notas')?.textContent).toBe('Cobro más rápido\nArreglos en el corte');
    expect(screen.getByText(/^Publicada: /)).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Actualizar ahora' }) as HTMLButtonElement).disabled).toBe(false);
    expect(screen.queryByRole('button', { name: 'Buscar actualizaciones' })).toBeNull();
  });

  it.each([
    [3, 'Hay 3 cambios sin subir a la nube. Conéctate a internet y espera a que se suban.'],
    [1, 'Hay 1 cambio sin subir a la nube. Conéctate a internet y espera a que se suban.'],
    [null, 'Revisando los cambios sin subir…'],
  ])('con %s cambios pendientes no deja actualizar', async (pendientes, mensaje) => {
    await armar({ pendientes });
    expect(screen.getByText(mensaje)).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Actualizar ahora' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it('quien no puede escribir lee que se lo pida al dueño', async () => {
    await armar({ puedeEscribir: false });
    expect(screen.getByText('Pídele al dueño que la instale.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Actualizar ahora' })).toBeNull();
  });

  it('al día muestra cuándo se revisó; buscando deja el botón ocupado', async () => {
    let soltar: (v: null) => void = () => undefined;
    const servicio = crearServicioActualizaciones({
      actualizador: { buscar: () => new Promise((r) => (soltar = r)) },
      reiniciar: async () => undefined,
      registrar: () => undefined,
    });
    render(
      <PantallaActualizaciones
        actualizaciones={servicio}
        puedeEscribir
        esDueno={false}
        pendientes={0}
        leerVersion={async () => '10.1.3'}
        leerUltimoRespaldo={async () => null}
        versionEsquema={27}
        respaldoAlAbrir={false}
        copiarAhora={async () => ({ tipo: 'copiada' })}
        cerrarBase={async () => undefined}
        abrirPantalla={() => undefined}
      />,
    );
    expect(screen.getByText('Todavía no se revisa')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Buscar actualizaciones' }));
    expect(screen.getByText('Buscando…')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Buscar actualizaciones' }).getAttribute('aria-busy')).toBe('true');
    await act(async () => soltar(null));
    expect(screen.getByText('Quelma está al día')).toBeTruthy();
    expect(screen.getByText(/^Revisado: /)).toBeTruthy();
  });
});

describe('instalar', () => {
  async function confirmar() {
    await userEvent.click(screen.getByRole('button', { name: 'Actualizar ahora' }));
    const dialogo = screen.getByRole('dialog');
    expect(screen.getByText('¿Actualizar a la versión 10.2.0?')).toBeTruthy();
    expect(document.activeElement?.textContent).toBe('Más tarde');
    const botones = Array.from(dialogo.querySelectorAll('button')).filter((b) => b.textContent === 'Actualizar ahora');
    await userEvent.click(botones[0]!);
  }

  it('descarga con total: avance en porcentaje y megas; luego respalda, cierra, instala y reinicia', async () => {
    const a = await armar();
    await confirmar();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByText('Descargando la versión 10.2.0…')).toBeTruthy();
    a.avanzar(0, 2_000_000);
    a.avanzar(1_000_000, 2_000_000);
    expect(screen.getByText('50% (1.0 MB de 2.0 MB)')).toBeTruthy();
    expect(screen.getByRole('progressbar').getAttribute('aria-valuenow')).toBe('50');
    expect(a.copiarAhora).not.toHaveBeenCalled();
    await a.terminarDescarga();
    await waitFor(() => expect(a.reiniciar).toHaveBeenCalled());
    expect(a.copiarAhora).toHaveBeenCalledTimes(1);
    expect(a.cerrarBase).toHaveBeenCalledTimes(1);
    expect(a.actualizacion.instalar).toHaveBeenCalledTimes(1);
    expect(screen.getByText('Instalando la versión 10.2.0…')).toBeTruthy();
    expect(
      screen.getByText('Quelma se va a cerrar y volverá a abrir solo en unos momentos. No apagues la computadora.'),
    ).toBeTruthy();
  });

  it('descarga sin largo anunciado: barra al 10 % y el tamaño que crece', async () => {
    const a = await armar();
    await confirmar();
    a.avanzar(0, null);
    a.avanzar(250_000, null);
    expect(screen.getByText('0.3 MB')).toBeTruthy();
    a.avanzar(1_000_000, null);
    expect(screen.getByText('1.3 MB')).toBeTruthy();
    expect(screen.getByRole('progressbar').getAttribute('aria-valuenow')).toBe('10');
    expect((screen.getByRole('button', { name: 'Buscar actualizaciones' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it('un respaldo fallido deja la base abierta, no instala y muestra su texto', async () => {
    const a = await armar({ copiarAhora: vi.fn(async () => ({ tipo: 'fallo' })) });
    await confirmar();
    await a.terminarDescarga();
    expect(await screen.findByText(textosErrorActualizacion.respaldo)).toBeTruthy();
    expect(a.cerrarBase).not.toHaveBeenCalled();
    expect(a.actualizacion.instalar).not.toHaveBeenCalled();
    expect(a.reiniciar).not.toHaveBeenCalled();
    expect(screen.getByRole('button', { name: 'Buscar actualizaciones' })).toBeTruthy();
  });

  it('una firma que no verifica muestra su texto y no instala', async () => {
    const a = await armar(
      {},
      {
        descargar: async () => {
          throw 'signature verification failed: la firma es de otra clave';
        },
      },
    );
    await confirmar();
    expect(await screen.findByText(textosErrorActualizacion.firma)).toBeTruthy();
    expect(a.copiarAhora).not.toHaveBeenCalled();
    expect(a.actualizacion.instalar).not.toHaveBeenCalled();
  });

  it('"Más tarde" cierra sin hacer nada', async () => {
    const a = await armar();
    await userEvent.click(screen.getByRole('button', { name: 'Actualizar ahora' }));
    await userEvent.click(screen.getByRole('button', { name: 'Más tarde' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(a.servicio.estado().tipo).toBe('disponible');
  });
});
