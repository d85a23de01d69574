// La tabla de casos de fechas corrida dentro de la vista web de la aplicación real, con la zona
// horaria y los datos de ICU que trae la vista, no los de Node.
import { resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { zonaHorariaNegocio } from '../../src/nucleo/fechas';
import { empaquetarGuion } from './apoyo/paquete';
import { Aplicacion } from './webdriver';

const nucleo = resolve(import.meta.dirname, '../../src/nucleo');
let app: Aplicacion;
let paquete: string;

beforeAll(async () => {
  paquete = await empaquetarGuion(
    `export * from '${nucleo}/fechas.casos';
     export { diaEnZona, rangoDelDia } from '${nucleo}/fechas';`,
    '__fechasE2e',
  );
  app = await Aplicacion.abrir({ TZ: 'America/Mexico_City' });
});

afterAll(async () => {
  await app?.cerrar();
});

/** Corre `cuerpo` en la página con las exportaciones del paquete en `f`. */
function enLaVista<T>(cuerpo: string, ...args: unknown[]): Promise<T> {
  return app.ejecutar<T>(`${paquete}\nconst f = __fechasE2e;\n${cuerpo}`, ...args);
}

describe('fechas en la vista web', () => {
  it('la computadora está en la zona del negocio y la tabla tiene casos propios de ella', async () => {
    const r = await enLaVista<{ equipo: string; mismaZona: boolean; propios: number }>(
      `const equipo = f.zonaDelEquipo();
       return {
         equipo,
         mismaZona: f.mismaZona(equipo, arguments[0]),
         propios: f.casosFechas.filter((c) => c.zonaLocal !== undefined && f.mismaZona(c.zonaLocal, equipo)).length,
       };`,
      zonaHorariaNegocio,
    );
    expect(r.mismaZona).toBe(true);
    expect(r.propios).toBeGreaterThan(0);
  });

  it.each([
    ['la zona del negocio', zonaHorariaNegocio],
    ['la zona de la computadora', undefined],
  ])('no falla ningún caso con %s', async (_, zona) => {
    expect(await enLaVista<string[]>('return f.correrCasosFechas(arguments[0] ?? undefined);', zona ?? null)).toEqual([]);
  });

  it('en julio el día del negocio va de 06:00 a 06:00 UTC (México ya no cambia de horario)', async () => {
    const r = await enLaVista<{ rango: unknown; dia: string; desfase: number }>(
      `return {
         rango: f.rangoDelDia('2024-07-15'),
         dia: f.diaEnZona('2024-07-15T05:59:59.999Z', arguments[0]),
         desfase: new Date(2024, 6, 15, 12).getTimezoneOffset(),
       };`,
      zonaHorariaNegocio,
    );
    expect(r).toEqual({
      rango: { desde: '2024-07-15T06:00:00.000Z', hasta: '2024-07-16T06:00:00.000Z' },
      dia: '2024-07-14',
      desfase: 360,
    });
  });

  it('los casos de otra zona fallan aquí: la tabla sí revisa en la vista', async () => {
    const r = await enLaVista<{ fallas: string[]; deNuevaYork: string[] }>(
      `const zona = 'America/New_York';
       return {
         fallas: f.correrCasosFechas(zona),
         deNuevaYork: f.casosFechas.filter((c) => c.zonaLocal === zona).map((c) => c.nombre),
       };`,
    );
    expect(r.fallas.length).toBeGreaterThan(0);
    for (const falla of r.fallas) expect(r.deNuevaYork.some((nombre) => falla.startsWith(`${nombre}: `))).toBe(true);
  });
});
