import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ESPERA_MAXIMA_MS, lecturasPantalla, QUIETO_MS } from './lecturasPantalla';

// Una consulta que contesta cuando la prueba lo dice.
function pendiente() {
  let contestar: () => void = () => {};
  let fallar: () => void = () => {};
  const promesa = new Promise<[]>((r, f) => {
    contestar = () => r([]);
    fallar = () => f(new Error('falló'));
  });
  return { promesa, contestar, fallar };
}

describe('lecturasPantalla', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const base = () => ({
    nombre: 'base',
    consultar: vi.fn<(sql: string, parametros?: unknown[]) => Promise<[]>>(),
    ejecutarLote: vi.fn<(sentencias: unknown[]) => Promise<void>>(async () => {}),
    cerrar: vi.fn(async () => {}),
  });

  it('la calma espera a que la pantalla termine de leer y lleve un rato quieta', async () => {
    const lecturas = lecturasPantalla(() => Date.now());
    const adaptador = base();
    const consulta = pendiente();
    adaptador.consultar.mockReturnValue(consulta.promesa);
    const envuelto = lecturas.envolver(adaptador);
    void envuelto.consultar('SELECT 1', []);

    let calmada = false;
    void lecturas.calma().then(() => (calmada = true));
    await vi.advanceTimersByTimeAsync(ESPERA_MAXIMA_MS / 2);
    expect(calmada).toBe(false);

    consulta.contestar();
    await vi.advanceTimersByTimeAsync(QUIETO_MS - 10);
    expect(calmada).toBe(false);
    await vi.advanceTimersByTimeAsync(20);
    expect(calmada).toBe(true);
  });

  it.each([
    ['contesta', (c: ReturnType<typeof pendiente>) => c.contestar()],
    ['falla', (c: ReturnType<typeof pendiente>) => c.fallar()],
  ])('una consulta que %s deja de contar y el envuelto entrega lo mismo que el original', async (_, terminar) => {
    const lecturas = lecturasPantalla(() => Date.now());
    const adaptador = base();
    const consulta = pendiente();
    adaptador.consultar.mockReturnValue(consulta.promesa);
    const envuelto = lecturas.envolver(adaptador);
    const resultado = envuelto.consultar('SELECT 1', [7]).then(
      (v) => ({ v }),
      (e: unknown) => ({ e }),
    );
    terminar(consulta);
    expect(await resultado).toEqual(await consulta.promesa.then((v: []) => ({ v }), (e: unknown) => ({ e })));
    expect(adaptador.consultar).toHaveBeenCalledWith('SELECT 1', [7]);

    let calmada = false;
    void lecturas.calma().then(() => (calmada = true));
    await vi.advanceTimersByTimeAsync(QUIETO_MS + 1);
    expect(calmada).toBe(true);
  });

  it('sin lecturas la calma llega en la vuelta siguiente; con lecturas sin fin, al tope', async () => {
    const lecturas = lecturasPantalla(() => Date.now());
    let calmada = false;
    void lecturas.calma().then(() => (calmada = true));
    await vi.advanceTimersByTimeAsync(1);
    expect(calmada).toBe(true);

    const adaptador = base();
    adaptador.consultar.mockReturnValue(new Promise(() => {}));
    void lecturas.envolver(adaptador).consultar('SELECT 1', []);
    calmada = false;
    void lecturas.calma().then(() => (calmada = true));
    await vi.advanceTimersByTimeAsync(ESPERA_MAXIMA_MS - 1);
    expect(calmada).toBe(false);
    await vi.advanceTimersByTimeAsync(2);
    expect(calmada).toBe(true);
  });

  it('el envuelto conserva lo demás del adaptador y cuenta también los lotes', async () => {
    const lecturas = lecturasPantalla(() => Date.now());
    const adaptador = base();
    let terminarLote: () => void = () => {};
    adaptador.ejecutarLote.mockReturnValue(new Promise<void>((r) => (terminarLote = r)));
    const envuelto = lecturas.envolver(adaptador);
    expect(envuelto.nombre).toBe('base');
    await envuelto.cerrar();
    expect(adaptador.cerrar).toHaveBeenCalled();

    void envuelto.ejecutarLote([]);
    let calmada = false;
    void lecturas.calma().then(() => (calmada = true));
    await vi.advanceTimersByTimeAsync(QUIETO_MS * 3);
    expect(calmada).toBe(false);
    terminarLote();
    await vi.advanceTimersByTimeAsync(QUIETO_MS + 1);
    expect(calmada).toBe(true);
  });

  it('cuenta también las lecturas en listas, y sin ellas el envuelto no las inventa', async () => {
    const lecturas = lecturasPantalla(() => Date.now());
    let contestar: () => void = () => {};
    const respuesta = { columnas: ['n'], valores: [[1]] };
    const consultarColumnas = vi.fn((_sql: string, _parametros?: unknown[]) => new Promise<typeof respuesta>((r) => (contestar = () => r(respuesta))));
    const envuelto = lecturas.envolver({ ...base(), consultarColumnas });
    const leido = envuelto.consultarColumnas!('SELECT 1 AS n', [3]);
    expect(consultarColumnas).toHaveBeenCalledWith('SELECT 1 AS n', [3]);

    let calmada = false;
    void lecturas.calma().then(() => (calmada = true));
    await vi.advanceTimersByTimeAsync(QUIETO_MS * 3);
    expect(calmada).toBe(false);
    contestar();
    expect(await leido).toBe(respuesta);
    await vi.advanceTimersByTimeAsync(QUIETO_MS + 1);
    expect(calmada).toBe(true);

    expect(lecturas.envolver(base())).not.toHaveProperty('consultarColumnas');
  });
});
