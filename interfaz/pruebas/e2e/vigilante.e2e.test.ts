// Si la página nunca muestra la ventana principal, el host la muestra 10 s después de la carga.
import { afterAll, beforeAll, expect, it } from 'vitest';
import { Aplicacion, hasta } from './webdriver';

let app: Aplicacion;

beforeAll(async () => {
  app = await Aplicacion.abrir();
});

afterAll(async () => {
  await app?.cerrar();
});

it('muestra main 10 s después de terminar de cargar cuando la página no lo hizo', async () => {
  await hasta(async () => (await app.ejecutar('return document.readyState')) === 'complete', 5000);
  // Momento del fin de la carga en el reloj de la página, comparable con Date.now() aquí.
  const cargada = await app.ejecutar<number>(
    'const n = performance.getEntriesByType("navigation")[0]; return Math.round(performance.timeOrigin + (n ? n.loadEventEnd : 0));',
  );
  const hasta9 = cargada + 9000 - Date.now();
  if (hasta9 > 0) await new Promise((r) => setTimeout(r, hasta9));
  expect(await app.plataforma('ventana:es_visible')).toBe(false);
  await hasta(async () => (await app.plataforma<boolean>('ventana:es_visible')) === true, 3500);
  expect(Date.now() - cargada).toBeGreaterThanOrEqual(9900);
});
