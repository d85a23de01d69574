// @vitest-environment jsdom
// El aviso de corte con la sesión y la regla del host real: su texto y color,
// el botón que lleva al corte, y que se vuelve a leer al cambiar de usuario.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { abrirCaja, AvisoCorteRequerido, cambiarReglaCorte } from '../../src/modulos/caja';
import type { AdaptadorBase } from '../../src/plataforma/baseDatos';
import { contextoPrueba, type CambiosContexto } from '../ayudantes/contexto';
import { abrirEscenarioCaja, DUENO, type EscenarioCaja } from '../ayudantes/escenarios/caja';

describe('AvisoCorteRequerido', () => {
  let e: EscenarioCaja;
  // Abierta el lunes 3 de marzo a las 9:00 de la Ciudad de México.
  const ABIERTA = '2025-03-03T15:00:00.000Z';
  const MISMO_DIA = '2025-03-03T20:00:00.000Z';
  const DIA_SIGUIENTE = '2025-03-04T16:00:00.000Z';

  beforeAll(async () => {
    e = await abrirEscenarioCaja();
  });
  afterAll(async () => {
    await e.cerrar();
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  /** La hora de la computadora mientras se muestra el aviso. */
  function aLas(instante: string) {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(instante);
  }

  async function preparar(regla: Parameters<typeof cambiarReglaCorte>[0]['regla'], conSesion = true) {
    e.activar();
    await e.vaciarCaja();
    await cambiarReglaCorte({ ...e.como(DUENO), regla }, e.perfil);
    e.relojCaja.fijar(ABIERTA);
    if (conSesion) await abrirCaja({ ...e.como(e.cajera), fondoInicialCentavos: 0 }, e.caja);
  }

  function contexto(usuarioId: string, extra: CambiosContexto = {}) {
    return contextoPrueba(e, {
      usuario: { id: usuarioId },
      permisos: { esDueno: usuarioId === DUENO, niveles: {} },
      abrirOpcion: () => {},
      ...extra,
    });
  }

  /** Un adaptador que cuenta sus lecturas, para saber cuándo terminó de cargar. */
  function contado(base: AdaptadorBase) {
    const cuenta = { lecturas: 0 };
    const adaptador: AdaptadorBase = {
      ...base,
      consultar: async (sql, p) => {
        try {
          return await base.consultar(sql, p);
        } finally {
          cuenta.lecturas++;
        }
      },
    };
    return { adaptador, cuenta };
  }

  it('por turno: rojo para otra persona, con el botón al corte; se quita al entrar quien abrió o el dueño', async () => {
    await preparar({ modo: 'por_turno' });
    const abrirOpcion = vi.fn();
    aLas(MISMO_DIA);
    const { rerender, container } = render(<AvisoCorteRequerido contexto={contexto(e.cajera2, { abrirOpcion })} />);
    const texto = await screen.findByText('Otra persona todavía no hace su corte. Hay que hacer el corte para seguir vendiendo.');
    expect(texto.closest('.cuadro-aviso')?.classList.contains('tono-rojo')).toBe(true);
    await userEvent.setup().click(screen.getByRole('button', { name: 'Hacer corte' }));
    expect(abrirOpcion).toHaveBeenCalledWith('caja', 'Corte de caja');

    rerender(<AvisoCorteRequerido contexto={contexto(e.cajera, { abrirOpcion })} />);
    await waitFor(() => expect(container.textContent).toBe(''));

    rerender(<AvisoCorteRequerido contexto={contexto(e.cajera2, { abrirOpcion })} />);
    await screen.findByText(/Otra persona todavía no hace su corte/);
    rerender(<AvisoCorteRequerido contexto={contexto(e.cajera2, { abrirOpcion, permisos: { esDueno: true, niveles: {} } })} />);
    await waitFor(() => expect(container.textContent).toBe(''));
  });

  it('libre: ámbar al día siguiente', async () => {
    await preparar({ modo: 'libre', diasMaximos: null });
    aLas(DIA_SIGUIENTE);
    render(<AvisoCorteRequerido contexto={contexto(e.cajera)} />);
    const texto = await screen.findByText('Esta caja sigue abierta desde ayer. Conviene hacer el corte.');
    expect(texto.closest('.cuadro-aviso')?.classList.contains('tono-ambar')).toBe(true);
  });

  it.each([
    ['sin sesión abierta', false, DIA_SIGUIENTE],
    ['con la caja al día', true, MISMO_DIA],
  ] as const)('%s no muestra nada', async (_n, conSesion, reloj) => {
    await preparar({ modo: 'libre', diasMaximos: 1 }, conSesion);
    const { adaptador, cuenta } = contado(e.adaptador);
    aLas(reloj);
    const { container } = render(<AvisoCorteRequerido contexto={contexto(e.cajera, { adaptador })} />);
    await waitFor(() => expect(cuenta.lecturas).toBe(2));
    await new Promise((r) => setTimeout(r, 20));
    expect(container.textContent).toBe('');
  });

  it('si no se puede leer, no se muestra', async () => {
    await preparar({ modo: 'por_turno' });
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    try {
      const roto: AdaptadorBase = { ...e.adaptador, ejecutarLote: () => Promise.resolve(), consultar: () => Promise.reject('disco lleno') };
      aLas(MISMO_DIA);
      const { container } = render(<AvisoCorteRequerido contexto={contexto(e.cajera2, { adaptador: roto })} />);
      await waitFor(() => expect(error).toHaveBeenCalled());
      expect(container.textContent).toBe('');
    } finally {
      error.mockRestore();
    }
  });
});
