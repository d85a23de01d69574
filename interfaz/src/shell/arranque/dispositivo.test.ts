import { describe, expect, it } from 'vitest';
import { nombreDeEquipo, obtenerDispositivo, plataformaDeSistema } from './dispositivo';

describe('plataformaDeSistema', () => {
  it.each([
    ['windows', 'windows'],
    ['linux', 'ubuntu'],
    ['android', 'android'],
  ])('%s da %s', (sistema, plataforma) => {
    expect(plataformaDeSistema(sistema)).toBe(plataforma);
  });
  it.each(['macos', '', 'Linux', 'toString'])('"%s" no se admite', (sistema) => {
    expect(() => plataformaDeSistema(sistema)).toThrow(`Sistema no soportado: ${sistema}`);
  });
});

describe('nombreDeEquipo', () => {
  it.each([
    ['x'.repeat(100), 'x'.repeat(80)],
    ['   ', 'Equipo sin nombre'],
    ['', 'Equipo sin nombre'],
    ['  Caja 1  ', 'Caja 1'],
    ['ñ'.repeat(90), 'ñ'.repeat(80)],
  ])('%j', (nombre, esperado) => {
    expect(nombreDeEquipo(nombre)).toBe(esperado);
  });
});

describe('obtenerDispositivo', () => {
  it('junta el id guardado, el nombre del equipo y la versión', async () => {
    const guardado = new Map<string, string>();
    const adaptador = {
      async ejecutarLote(s: { sql: string; parametros: (string | number | null)[] }[]) {
        for (const x of s) if (!guardado.has(String(x.parametros[0]))) guardado.set(String(x.parametros[0]), String(x.parametros[1]));
      },
      async consultar(_sql: string, p: (string | number | null)[] = []) {
        const v = guardado.get(String(p[0]));
        return v === undefined ? [] : [{ valor: v }];
      },
    };
    const fuentes = { datosEquipo: async () => ({ nombre: '  Mostrador  ', sistema: 'linux' }), version: async () => '10.1.3' };
    const a = await obtenerDispositivo(adaptador, fuentes);
    const b = await obtenerDispositivo(adaptador, fuentes);
    expect(a).toEqual({ id: b.id, nombre: 'Mostrador', plataforma: 'ubuntu', versionApp: '10.1.3' });
    expect(a.id).toMatch(/^[0-9a-f-]{36}$/);
  });
});
