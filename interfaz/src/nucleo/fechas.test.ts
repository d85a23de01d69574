import { afterAll, afterEach, describe, expect, it, vi } from 'vitest';
import { correrCasosFechas, mismaZona, zonaDelEquipo, zonasDeCasos } from './fechas.casos';
import {
  diaEnZona,
  diaLocal,
  diaRelativo,
  fechaCorta,
  fechaLocal,
  fechaNumerica,
  textoFecha,
  formatoFechaHoraCorta,
  nombreMes,
  rangoDelDia,
  restarDias,
  sumarMeses,
  zonaHorariaNegocio,
} from './fechas';

const zonaOriginal = process.env.TZ;

function usarZona(zona: string): void {
  // Node vuelve a leer la zona cada vez que cambia TZ.
  process.env.TZ = zona;
}

afterAll(() => {
  if (zonaOriginal === undefined) delete process.env.TZ;
  else process.env.TZ = zonaOriginal;
});

const zonas = [...new Set([...zonasDeCasos, 'Asia/Kolkata', 'Pacific/Chatham'])];

describe('tabla de casos de fechas', () => {
  it('la zona del negocio está entre las zonas con casos propios', () => {
    expect(zonasDeCasos).toContain(zonaHorariaNegocio);
  });

  it.each(zonas)('pasa entera con la computadora en %s', (zona) => {
    usarZona(zona);
    expect(mismaZona(zonaDelEquipo(), zona)).toBe(true);
    expect(correrCasosFechas()).toEqual([]);
  });

  it('informa las fallas en lugar de lanzar', () => {
    usarZona('UTC');
    // Los casos de México no valen con la computadora en UTC.
    const fallas = correrCasosFechas(zonaHorariaNegocio);
    expect(fallas.length).toBeGreaterThan(0);
    expect(fallas[0]).toMatch(/se esperaba .* y salió /);
  });
});

describe('fechas con hoy por omisión', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it('diaRelativo y fechaCorta toman la hora actual cuando no se les da hoy', () => {
    usarZona(zonaHorariaNegocio);
    vi.useFakeTimers({ now: new Date('2024-07-15T18:00:00.000Z') });
    expect(diaRelativo(new Date('2024-07-15T06:00:00.000Z'))).toBe('Hoy');
    expect(diaRelativo(new Date('2024-07-15T05:59:59.999Z'))).toBe('Ayer');
    expect(fechaCorta(new Date('2023-07-15T18:00:00.000Z'))).toBe('15 jul 2023');
  });

  it('"hoy" del negocio en la zona del negocio aunque la computadora esté en otra', () => {
    usarZona('Asia/Tokyo');
    const ahora = new Date('2024-07-15T03:00:00.000Z');
    expect(diaEnZona(ahora.getTime(), zonaHorariaNegocio)).toBe('2024-07-14');
    expect(diaLocal(ahora)).toBe('2024-07-15');
  });
});

describe('formatoFechaHoraCorta', () => {
  it('usa la zona de la computadora', () => {
    const instante = new Date('2024-07-15T21:05:00.000Z');
    const enZona = (timeZone: string) =>
      new Intl.DateTimeFormat('es-MX', { dateStyle: 'short', timeStyle: 'short', timeZone }).format(instante);
    usarZona(zonaHorariaNegocio);
    expect(formatoFechaHoraCorta(instante)).toBe(enZona(zonaHorariaNegocio));
    usarZona('UTC');
    expect(formatoFechaHoraCorta(instante)).toBe(enZona('UTC'));
    expect(enZona('UTC')).not.toBe(enZona(zonaHorariaNegocio));
  });
});

describe('entradas mal formadas', () => {
  it.each<[string, () => unknown, string]>([
    ['restarDias', () => restarDias('2024-02-30', 1), 'Día no válido: 2024-02-30'],
    ['rangoDelDia', () => rangoDelDia('ayer'), 'Día no válido: ayer'],
    ['fechaLocal', () => fechaLocal('2024-13-01'), 'Día no válido: 2024-13-01'],
    ['fechaNumerica', () => fechaNumerica(''), 'Día no válido: '],
    ['nombreMes', () => nombreMes('2025-13'), 'Mes no válido: 2025-13'],
    ['sumarMeses', () => sumarMeses('2025-3', 1), 'Mes no válido: 2025-3'],
    ['diaEnZona', () => diaEnZona('no es fecha', zonaHorariaNegocio), 'Instante no válido: no es fecha'],
  ])('%s lanza un error claro', (_nombre, llamar, mensaje) => {
    expect(llamar).toThrow(new Error(mensaje));
  });
});

describe('textoFecha: una forma corta y una larga para todas las pantallas', () => {
  const hoy = new Date(2025, 2, 10, 12);
  it.each([
    [new Date(2025, 2, 3, 9), 'corta', '3 mar'],
    [new Date(2024, 11, 31, 23, 59), 'corta', '31 dic 2024'],
    [new Date(2025, 2, 3, 0, 0), 'larga', '3 de marzo de 2025'],
    [new Date(2024, 8, 16, 18), 'larga', '16 de septiembre de 2024'],
  ] as const)('%s en forma %s da %j', (fecha, forma, esperado) => {
    expect(textoFecha(fecha, forma, hoy)).toBe(esperado);
  });

  it('la larga es la del estilo largo de es-MX de la plataforma', () => {
    for (const fecha of [new Date(2025, 0, 1, 8), new Date(2026, 6, 19, 20)]) {
      expect(textoFecha(fecha, 'larga')).toBe(new Intl.DateTimeFormat('es-MX', { dateStyle: 'long' }).format(fecha));
    }
  });
});
