// Lo del cliente que no necesita red: tiempos límite, retry-after, textos de
// falla y ajustes de compilación. Los tiempos se prueban con relojes falsos y
// un fetch que solo termina cuando lo abortan.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ajustes } from '../../ajustes';
import {
  crearClienteApi,
  exigirAjusteCompilacion,
  leerReintentarEn,
  primerErrorPorCampo,
  textoErrorNube,
  tiempoLimiteLote,
  type ErrorCliente,
  type FalloNube,
  type OperacionFetch,
} from './cliente';

describe('tiempo límite de un lote', () => {
  it.each([
    [0, 15000],
    [10239, 15000],
    [10240, 16000],
    [20480, 17000],
    [512 * 1024, 60000],
    [2 * 1024 * 1024, 60000],
  ])('%i bytes dan %i ms', (bytes, ms) => {
    expect(tiempoLimiteLote(bytes)).toBe(ms);
  });
});

describe('retry-after', () => {
  it.each([
    [' 120 ', 120],
    ['0', 0],
    ['999999', 999999],
    ['1234567', undefined],
    ['Wed, 21 Oct 2026 07:28:00 GMT', undefined],
    ['1.5', undefined],
    ['', undefined],
    [null, undefined],
  ])('%j da %j', (valor, segundos) => {
    expect(leerReintentarEn(valor)).toBe(segundos);
  });
});

/** Un fetch que nunca contesta: solo termina, con error, cuando lo abortan. */
function fetchColgado(): { pedir: OperacionFetch; abortadoEn: () => number | null } {
  let abortadoEn: number | null = null;
  const pedir: OperacionFetch = (_url, opciones) =>
    new Promise((_resolver, rechazar) => {
      opciones.signal?.addEventListener('abort', () => {
        abortadoEn = Date.now();
        rechazar(new DOMException('abortado', 'AbortError'));
      });
    });
  return { pedir, abortadoEn: () => abortadoEn };
}

describe('tiempos límite de las llamadas', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  async function abortaA(llamar: (c: ReturnType<typeof crearClienteApi>) => Promise<unknown>, ms: number, tiempoLimiteMs?: number) {
    vi.useFakeTimers({ now: 0 });
    const { pedir, abortadoEn } = fetchColgado();
    const cliente = crearClienteApi({ urlBase: 'https://nube.prueba', fetch: pedir, ...(tiempoLimiteMs ? { tiempoLimiteMs } : {}) });
    const resultado = llamar(cliente);
    await vi.advanceTimersByTimeAsync(ms - 1);
    expect(abortadoEn()).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(abortadoEn()).toBe(ms);
    expect(await resultado).toEqual({ ok: false, error: { tipo: 'sin_conexion' } });
  }

  it('corta a los 15 s por omisión y al tiempo que se le dé', async () => {
    await abortaA((c) => c.consultarConservacion('t'), 15000);
    await abortaA((c) => c.reenviarCodigo({ correo: 'a@b.mx' }), 3000, 3000);
  });

  it('da 60 s a la descarga de cambios', async () => {
    await abortaA((c) => c.descargarCambiosSync('t', 0), 60000);
  });

  it('da al lote más tiempo según lo que pesa su JSON', async () => {
    // {"cambios":[{"entidad":"x","datos":{"t":"…"}}]} de 20480 bytes exactos.
    const sobre = JSON.stringify({ cambios: [{ entidad: 'x', datos: { t: '' } }] });
    const lote = { cambios: [{ entidad: 'x', datos: { t: 'a'.repeat(20480 - sobre.length) } }] };
    expect(JSON.stringify(lote)).toHaveLength(20480);
    await abortaA((c) => c.enviarLoteSync('t', lote), 17000);
  });

  it('no lanza aunque fetch lance al momento', async () => {
    const cliente = crearClienteApi({
      urlBase: 'https://nube.prueba',
      fetch: () => {
        throw new TypeError('Failed to fetch');
      },
    });
    expect(await cliente.iniciarSesion({ correo: 'a@b.mx', contrasena: 'x', dispositivo: {} as never })).toEqual({
      ok: false,
      error: { tipo: 'sin_conexion' },
    });
    expect(await cliente.cerrarSesion('r')).toEqual({ ok: false, error: { tipo: 'sin_conexion' } });
    const circular: Record<string, unknown> = {};
    circular.yo = circular;
    expect(await cliente.enviarLoteSync('t', { cambios: [{ entidad: 'x', datos: circular }] })).toEqual({
      ok: false,
      error: { tipo: 'sin_conexion' },
    });
  });
});

describe('textos de las fallas', () => {
  const rechazo: ErrorCliente = {
    tipo: 'rechazo',
    estado: 400,
    codigo: 'datos_invalidos',
    mensaje: 'Revisa los datos.',
    campos: { correo: ['Escribe un correo válido.', 'Otro'], codigo: [] },
  };

  it.each<[FalloNube, 'entrar' | 'otro', string]>([
    [{ tipo: 'sin_conexion' }, 'entrar', 'No hay internet. Para entrar la primera vez necesitas conexión.'],
    [{ tipo: 'sin_conexion' }, 'otro', 'No hay internet. Revisa la conexión e intenta de nuevo.'],
    [rechazo, 'entrar', 'Revisa los datos.'],
    [{ tipo: 'inesperado', estado: 502 }, 'otro', 'Algo salió mal. Intenta de nuevo en unos minutos.'],
    [{ tipo: 'almacen' }, 'otro', 'No se pudo guardar la sesión en este equipo. Cierra Quelma, ábrelo e intenta de nuevo.'],
  ])('%j en %s', (error, contexto, texto) => {
    expect(textoErrorNube(error, contexto)).toBe(texto);
  });

  it('toma el primer texto de cada campo y deja fuera los campos sin textos', () => {
    expect(primerErrorPorCampo(rechazo)).toEqual({ correo: 'Escribe un correo válido.' });
    expect(primerErrorPorCampo({ tipo: 'inesperado', estado: 500 })).toEqual({});
  });
});

describe('ajustes de compilación', () => {
  it('da la dirección de la nube y no arranca con un ajuste vacío', () => {
    expect(exigirAjusteCompilacion('nube')).toBe(ajustes.nube);
    const guardado = ajustes.verificacionClaveSitio;
    ajustes.verificacionClaveSitio = ' ';
    try {
      expect(() => exigirAjusteCompilacion('verificacionClaveSitio')).toThrow('Falta verificacionClaveSitio al compilar Quelma');
    } finally {
      ajustes.verificacionClaveSitio = guardado;
    }
  });
});
