// @vitest-environment jsdom
// El gancho de las pantallas sobre el host real: el aviso sale del resumen
// leído de la cola, sin sesión no hay "enviar ahora", y al desmontar se detiene.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { cleanup, renderHook, waitFor } from '@testing-library/react';
import { crearGeneradorId } from '../../src/nucleo';
import { crearClienteApi } from '../../src/modulos/nube/cliente';
import { usarSincronizacion } from '../../src/modulos/sincronizacion';
import { abrirEscenario, NEGOCIO, type Escenario } from '../ayudantes/escenarios/usuarios';

const nuevoId = crearGeneradorId();

describe('usarSincronizacion', () => {
  let e: Escenario;
  beforeAll(async () => {
    e = await abrirEscenario();
  }, 60_000);
  afterAll(async () => {
    cleanup();
    await e?.cerrar();
  });

  it('sin sesión avisa lo pendiente y no ofrece enviar; con sesión sí', async () => {
    await e.ejecutar('UPDATE cola_cambios SET enviado_en = ? WHERE enviado_en IS NULL AND rechazado_en IS NULL', [e.reloj()]);
    for (let i = 0; i < 2; i++) {
      await e.ejecutar(
        "INSERT INTO cola_cambios (id, negocio_id, creado_en, entidad, entidad_id, operacion) VALUES (?, ?, ?, 'categoria', ?, 'crear')",
        [nuevoId(), NEGOCIO, e.reloj(), nuevoId()],
      );
    }
    // Nunca llega a llamar: se desmonta antes de la primera vuelta.
    const cliente = crearClienteApi({ urlBase: 'http://127.0.0.1:9' });
    const gestor = { obtenerAcceso: async () => null };
    const hook = renderHook(({ negocioId }: { negocioId: string | null }) => usarSincronizacion(e.adaptador, gestor, cliente, NEGOCIO, negocioId), {
      initialProps: { negocioId: null as string | null },
    });
    expect(hook.result.current.aviso).toEqual({ tono: 'enviando', titulo: 'Revisando tus datos…', detalle: null });
    await waitFor(() =>
      expect(hook.result.current.aviso).toEqual({
        tono: 'aviso',
        titulo: 'Sin respaldo en la nube',
        detalle: '2 cambios por subir. Entra con tu correo.',
      }),
    );
    expect(hook.result.current.enviarAhora).toBeNull();

    hook.rerender({ negocioId: NEGOCIO });
    await waitFor(() => expect(hook.result.current.enviarAhora).toBeTypeOf('function'));
    await waitFor(() => expect(hook.result.current.aviso).toEqual({ tono: 'enviando', titulo: 'Subiendo 2 cambios…', detalle: null }));
    hook.unmount();
  });
});
