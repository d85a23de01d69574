import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  avisoActualizacion,
  crearServicioActualizaciones,
  permiteActualizar,
  type Actualizacion,
  type ActualizadorNativo,
  type EstadoActualizacion,
} from './servicio';

// Promesa que la prueba resuelve o rechaza cuando quiere.
function diferida<T = void>() {
  let resolver!: (v: T) => void;
  let rechazar!: (e: unknown) => void;
  const promesa = new Promise<T>((r, x) => {
    resolver = r;
    rechazar = x;
  });
  return { promesa, resolver, rechazar };
}

function actualizacion(cambios: Partial<Actualizacion> = {}): Actualizacion {
  return {
    version: '10.2.0',
    notas: 'Arreglos',
    fecha: '2026-12-01',
    descargar: async (p) => {
      p(0, 300);
      p(100, 300);
      p(200, 300);
    },
    instalar: async () => undefined,
    ...cambios,
  };
}

function armar(buscar: ActualizadorNativo['buscar']) {
  const registros: string[] = [];
  const reiniciar = vi.fn(async () => undefined);
  const ahora = new Date('2026-12-21T10:00:00Z');
  const servicio = crearServicioActualizaciones({
    actualizador: { buscar },
    reiniciar,
    reloj: () => ahora,
    registrar: (m) => registros.push(m),
  });
  const estados: EstadoActualizacion[] = [];
  servicio.suscribir((e) => estados.push(e));
  return { servicio, registros, reiniciar, estados, ahora };
}

describe('revisar', () => {
  it('pasa por buscando y queda al día o con la versión encontrada', async () => {
    let respuesta: Actualizacion | null = null;
    const { servicio, estados, ahora } = armar(async () => respuesta);
    await servicio.buscar();
    expect(estados).toEqual([{ tipo: 'buscando' }, { tipo: 'al_dia', revisadoEn: ahora }]);
    respuesta = actualizacion();
    await servicio.buscar();
    expect(servicio.estado()).toEqual({ tipo: 'disponible', version: '10.2.0', notas: 'Arreglos', fecha: '2026-12-01' });
  });

  it('una segunda petición se une a la revisión que corre', async () => {
    const d = diferida<Actualizacion | null>();
    const buscar = vi.fn(() => d.promesa);
    const { servicio } = armar(buscar);
    const a = servicio.buscar();
    const b = servicio.buscar();
    expect(b).toBe(a);
    d.resolver(null);
    await a;
    expect(buscar).toHaveBeenCalledTimes(1);
  });

  it('un fallo sin versión encontrada es error de búsqueda; con versión encontrada la sigue ofreciendo', async () => {
    let falla = true;
    const { servicio, registros } = armar(async () => {
      if (falla) throw 'sin red';
      return actualizacion();
    });
    await servicio.buscar();
    expect(servicio.estado()).toEqual({ tipo: 'error', motivo: 'buscar' });
    expect(registros).toEqual(['No se pudo revisar si hay versión nueva']);
    falla = false;
    await servicio.buscar();
    falla = true;
    await servicio.buscar();
    expect(servicio.estado()).toMatchObject({ tipo: 'disponible', version: '10.2.0' });
  });
});

describe('programa de revisiones', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('revisa al minuto, luego cada seis horas aunque falle, y se detiene', async () => {
    const buscar = vi.fn(async () => {
      throw 'sin red';
    });
    const { servicio } = armar(buscar);
    servicio.iniciar();
    servicio.iniciar();
    await vi.advanceTimersByTimeAsync(59_999);
    expect(buscar).toHaveBeenCalledTimes(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(buscar).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(21_600_000);
    expect(buscar).toHaveBeenCalledTimes(2);
    servicio.detener();
    await vi.advanceTimersByTimeAsync(21_600_000 * 2);
    expect(buscar).toHaveBeenCalledTimes(2);
  });
});

describe('actualizar', () => {
  async function disponible(cambios: Partial<Actualizacion> = {}) {
    const a = actualizacion(cambios);
    const armado = armar(async () => a);
    await armado.servicio.buscar();
    return armado;
  }

  it('descarga sumando trozos, prepara, instala y reinicia en ese orden', async () => {
    const orden: string[] = [];
    const { servicio, estados, reiniciar } = await disponible({
      descargar: async (p) => {
        orden.push('descargar');
        p(0, 300);
        p(100, 300);
        p(200, 300);
      },
      instalar: async () => {
        orden.push('instalar');
      },
    });
    estados.length = 0;
    reiniciar.mockImplementation(async () => {
      orden.push('reiniciar');
    });
    const r = await servicio.actualizar({ antesDeInstalar: async () => void orden.push('antes') });
    expect(r).toBe('instalada');
    expect(orden).toEqual(['descargar', 'antes', 'instalar', 'reiniciar']);
    expect(estados).toEqual([
      { tipo: 'descargando', version: '10.2.0', descargado: 0, total: null },
      { tipo: 'descargando', version: '10.2.0', descargado: 0, total: 300 },
      { tipo: 'descargando', version: '10.2.0', descargado: 100, total: 300 },
      { tipo: 'descargando', version: '10.2.0', descargado: 300, total: 300 },
      { tipo: 'instalando', version: '10.2.0' },
    ]);
  });

  it.each([
    ['descarga cortada', 'se cortó la conexión', 'descargar'],
    ['firma que no verifica', 'signature verification failed: la firma es de otra clave', 'firma'],
    ['firma en mayúsculas', 'Invalid SIGNATURE', 'firma'],
  ])('%s: error sin preparar ni instalar ni reiniciar', async (_caso, texto, motivo) => {
    const antes = vi.fn(async () => undefined);
    const instalar = vi.fn(async () => undefined);
    const { servicio, reiniciar } = await disponible({
      descargar: async () => {
        throw texto;
      },
      instalar,
    });
    expect(await servicio.actualizar({ antesDeInstalar: antes })).toBe('fallo');
    expect(servicio.estado()).toEqual({ tipo: 'error', motivo, version: '10.2.0' });
    expect(antes).not.toHaveBeenCalled();
    expect(instalar).not.toHaveBeenCalled();
    expect(reiniciar).not.toHaveBeenCalled();
  });

  it('un respaldo fallido detiene todo sin instalar ni reiniciar', async () => {
    const instalar = vi.fn(async () => undefined);
    const { servicio, reiniciar, registros } = await disponible({ instalar });
    const r = await servicio.actualizar({
      antesDeInstalar: async () => {
        throw new Error('no se pudo respaldar');
      },
    });
    expect(r).toBe('fallo');
    expect(servicio.estado()).toEqual({ tipo: 'error', motivo: 'respaldo', version: '10.2.0' });
    expect(registros).toContain('No se pudo preparar el equipo para actualizar');
    expect(instalar).not.toHaveBeenCalled();
    expect(reiniciar).not.toHaveBeenCalled();
  });

  it('una instalación fallida queda en error y reinicia igual', async () => {
    const { servicio, reiniciar } = await disponible({
      instalar: async () => {
        throw 'no se pudo reemplazar';
      },
    });
    expect(await servicio.actualizar({ antesDeInstalar: async () => undefined })).toBe('fallo');
    expect(servicio.estado()).toEqual({ tipo: 'error', motivo: 'instalar', version: '10.2.0' });
    expect(reiniciar).toHaveBeenCalledTimes(1);
  });

  it('sin versión, durante una revisión o durante otra instalación contesta sin_version', async () => {
    const sinNada = armar(async () => null);
    expect(await sinNada.servicio.actualizar({ antesDeInstalar: async () => undefined })).toBe('sin_version');

    const d = diferida();
    const buscar = vi.fn(async () => actualizacion({ descargar: () => d.promesa }));
    const { servicio } = armar(buscar);
    await servicio.buscar();
    const revision = servicio.buscar();
    expect(await servicio.actualizar({ antesDeInstalar: async () => undefined })).toBe('sin_version');
    await revision;
    const primera = servicio.actualizar({ antesDeInstalar: async () => undefined });
    expect(await servicio.actualizar({ antesDeInstalar: async () => undefined })).toBe('sin_version');
    // Revisar durante la instalación no hace nada.
    await servicio.buscar();
    expect(buscar).toHaveBeenCalledTimes(2);
    d.resolver();
    expect(await primera).toBe('instalada');
  });
});

describe('aviso y puerta de cambios', () => {
  const disponible: EstadoActualizacion = { tipo: 'disponible', version: '10.2.0', notas: null, fecha: null };

  it('avisa solo a quien puede instalar y con una versión disponible', () => {
    expect(avisoActualizacion(disponible, { puedeActualizar: true })).toEqual({
      tono: 'aviso',
      titulo: 'Hay una versión nueva',
      detalle: 'Quelma 10.2.0 está lista para instalar.',
      accion: 'actualizar',
    });
    expect(avisoActualizacion(disponible, { puedeActualizar: false })).toBeNull();
    expect(avisoActualizacion({ tipo: 'buscando' }, { puedeActualizar: true })).toBeNull();
  });

  it.each([
    [null, false, 'Revisando los cambios sin subir…'],
    [1, false, 'Hay 1 cambio sin subir a la nube. Conéctate a internet y espera a que se suban.'],
    [3, false, 'Hay 3 cambios sin subir a la nube. Conéctate a internet y espera a que se suban.'],
    [0, true, null],
  ])('con %s pendientes permite=%s', (pendientes, permite, mensaje) => {
    expect(permiteActualizar({ pendientes })).toEqual({ permite, mensaje });
  });
});
