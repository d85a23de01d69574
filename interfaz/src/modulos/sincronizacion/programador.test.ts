// El programador de subidas con un reloj falso y un azar fijo: cada espera se
// sabe al milisegundo. Las respuestas de `enviar` se dan en orden.
import { describe, expect, it, vi } from 'vitest';
import { type ResultadoEnvio } from './envio';
import { crearProgramadorSync, type EstadoSincronizacion } from './programador';
import { relojFalso, soltar } from '../../../pruebas/ayudantes/relojFalso';

const ENVIADO: ResultadoEnvio = { tipo: 'enviado', enviados: 1, rechazados: 0, hayMas: false };
const CON_MAS: ResultadoEnvio = { tipo: 'enviado', enviados: 200, rechazados: 0, hayMas: true };
const ERROR: ResultadoEnvio = { tipo: 'error', detalle: '500_interno' };
const SIN_CONEXION: ResultadoEnvio = { tipo: 'sin_conexion' };

function armar(respuestas: (ResultadoEnvio | Error)[], azar = 0.5) {
  const reloj = relojFalso();
  const estados: EstadoSincronizacion[] = [];
  const enviar = vi.fn(async () => {
    const r = respuestas.shift() ?? ENVIADO;
    if (r instanceof Error) throw r;
    return r;
  });
  const p = crearProgramadorSync({ enviar, alCambiar: (e) => estados.push(e), azar: () => azar, temporizadores: reloj });
  /** Corre la vuelta que sigue y responde cuánto se esperó antes de ella. */
  const vuelta = async () => {
    const espera = await reloj.siguiente();
    await soltar();
    return espera;
  };
  return { reloj, estados, enviar, p, vuelta };
}

describe('el programador de subidas', () => {
  it('la primera vuelta va a los 3 s variados, y luego cada 20 s variados', async () => {
    for (const [azar, primera, siguiente] of [
      [0.5, 3000, 20000],
      [0, 2000, 13333],
      [0.75, 3500, 23333],
    ] as const) {
      const { p, vuelta, reloj } = armar([], azar);
      p.iniciar();
      expect(await vuelta()).toBe(primera);
      expect(reloj.esperas()).toEqual([siguiente]);
    }
  });

  it('tras errores espera 30, 60, 120 y luego 300 s; tras perder la red 30 y luego 60 s; un éxito reinicia', async () => {
    const { p, vuelta, reloj } = armar([ERROR, ERROR, ERROR, ERROR, ERROR, ENVIADO, SIN_CONEXION, SIN_CONEXION, SIN_CONEXION]);
    p.iniciar();
    const esperas: number[] = [];
    for (let i = 0; i < 9; i++) {
      await vuelta();
      esperas.push(reloj.proxima() ?? -1);
    }
    expect(esperas).toEqual([30000, 60000, 120000, 300000, 300000, 20000, 30000, 60000, 60000]);
    expect(p.estado()).toMatchObject({ fallosSeguidos: 3, ultimo: SIN_CONEXION, enviando: false });
  });

  it('tres errores y después una caída de red esperan 60 s variados', async () => {
    const { p, vuelta, reloj } = armar([ERROR, ERROR, ERROR, SIN_CONEXION], 0);
    p.iniciar();
    for (let i = 0; i < 4; i++) await vuelta();
    expect(reloj.esperas()).toEqual([40000]);
  });

  it.each([
    ['retry-after de 900 s se topa en 600 s', 900_000, 0, 600_000],
    ['y se multiplica hasta por 1.5', 900_000, 0.999, 899_700],
    ['una espera corta se respeta', 5_000, 0.5, 6_250],
  ])('servidor ocupado: %s', async (_, esperarMs, azar, esperado) => {
    const { p, vuelta, reloj } = armar([{ tipo: 'servidor_ocupado', esperarMs }], azar);
    p.iniciar();
    await vuelta();
    expect(reloj.esperas()).toEqual([esperado]);
    expect(p.estado().fallosSeguidos).toBe(1);
  });

  it('sin sesión no cuenta como falla y vuelve al intervalo', async () => {
    const { p, vuelta, reloj } = armar([ERROR, { tipo: 'sin_sesion' }]);
    p.iniciar();
    await vuelta();
    await vuelta();
    expect(p.estado().fallosSeguidos).toBe(0);
    expect(reloj.esperas()).toEqual([20000]);
  });

  it('una vuelta sigue mientras hay más, hasta 10 subidas', async () => {
    const { p, enviar, vuelta } = armar([CON_MAS, CON_MAS, ENVIADO, ...Array<ResultadoEnvio>(20).fill(CON_MAS)]);
    p.iniciar();
    await vuelta();
    expect(enviar).toHaveBeenCalledTimes(3);
    await vuelta();
    expect(enviar).toHaveBeenCalledTimes(13);
  });

  it('una falla lanzada dentro de enviar cuenta como error con su texto', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { p, vuelta, reloj } = armar([new Error('La base de datos no está abierta')]);
    p.iniciar();
    await vuelta();
    expect(error).toHaveBeenCalledWith('Falló el envío al servidor', expect.any(Error));
    error.mockRestore();
    expect(p.estado()).toMatchObject({ ultimo: { tipo: 'error', detalle: 'La base de datos no está abierta' }, fallosSeguidos: 1 });
    expect(reloj.esperas()).toEqual([30000]);
  });

  it('las vueltas no se enciman: intentar durante una vuelta no hace nada', async () => {
    let soltarEnvio: (r: ResultadoEnvio) => void = () => undefined;
    const reloj = relojFalso();
    const enviar = vi.fn(() => new Promise<ResultadoEnvio>((r) => (soltarEnvio = r)));
    const p = crearProgramadorSync({ enviar, azar: () => 0.5, temporizadores: reloj });
    p.iniciar();
    await reloj.siguiente();
    expect(p.estado().enviando).toBe(true);
    await p.intentarAhora();
    await p.intentarAhora();
    expect(enviar).toHaveBeenCalledTimes(1);
    soltarEnvio(ENVIADO);
    await soltar();
    expect(p.estado().enviando).toBe(false);
    void p.intentarAhora();
    await soltar();
    expect(enviar).toHaveBeenCalledTimes(2);
  });

  it('cambios nuevos adelantan la vuelta a 2 s, sin retrasar una más próxima', async () => {
    const { p, vuelta, reloj } = armar([]);
    p.iniciar();
    await vuelta();
    await reloj.avanzar(5000);
    p.hayCambiosNuevos();
    expect(reloj.esperas()).toEqual([2000]);
    await reloj.avanzar(1000);
    p.hayCambiosNuevos();
    expect(reloj.proxima()).toBe(1000);
  });

  it('cambios durante una vuelta se atienden al terminarla', async () => {
    let soltarEnvio: (r: ResultadoEnvio) => void = () => undefined;
    const reloj = relojFalso();
    const p = crearProgramadorSync({ enviar: () => new Promise((r) => (soltarEnvio = r)), azar: () => 0.5, temporizadores: reloj });
    p.iniciar();
    await reloj.siguiente();
    p.hayCambiosNuevos();
    expect(reloj.esperas()).toEqual([]);
    soltarEnvio(ENVIADO);
    await soltar();
    expect(reloj.esperas()).toEqual([2000]);
  });

  it('con el servidor ocupado los cambios nuevos no adelantan nada', async () => {
    const { p, vuelta, reloj } = armar([{ tipo: 'servidor_ocupado', esperarMs: 60000 }]);
    p.iniciar();
    await vuelta();
    p.hayCambiosNuevos();
    expect(reloj.esperas()).toEqual([75000]);
  });

  it('detenido no programa nada: ni cambios, ni intentos, ni la vuelta que estaba corriendo', async () => {
    let soltarEnvio: (r: ResultadoEnvio) => void = () => undefined;
    const reloj = relojFalso();
    const enviar = vi.fn(() => new Promise<ResultadoEnvio>((r) => (soltarEnvio = r)));
    const p = crearProgramadorSync({ enviar, azar: () => 0.5, temporizadores: reloj });
    p.hayCambiosNuevos();
    await p.intentarAhora();
    expect(enviar).not.toHaveBeenCalled();
    expect(reloj.esperas()).toEqual([]);
    p.iniciar();
    await reloj.siguiente();
    p.detener();
    expect(p.estado()).toMatchObject({ detenido: true, enviando: false });
    soltarEnvio(CON_MAS);
    await soltar();
    expect(enviar).toHaveBeenCalledTimes(1);
    expect(reloj.esperas()).toEqual([]);
    expect(p.estado().ultimo).toBeNull();
  });

  it('avisa al empezar y al terminar cada vuelta', async () => {
    const { p, vuelta, estados } = armar([ENVIADO]);
    p.iniciar();
    await vuelta();
    expect(estados.map((e) => [e.enviando, e.ultimo?.tipo ?? null])).toEqual([
      [false, null],
      [true, null],
      [false, 'enviado'],
    ]);
    expect(estados.at(-1)?.ultimoIntentoEn).toBe('2025-03-03T15:00:03.000Z');
  });
});
