// Si main sigue oculta 10 s después de terminar de cargar su página (y no hay ventana de registro),
// el host la muestra. Para no depender de lo que haga la página, la prueba oculta main a los 5 s:
// la página la muestra a lo más una vez, al arrancar.
import { afterAll, beforeAll, expect, it } from 'vitest';
import { Aplicacion, hasta } from './webdriver';

let app: Aplicacion;

beforeAll(async () => {
  app = await Aplicacion.abrir();
});

afterAll(async () => {
  await app?.cerrar();
});

const hastaElMomento = async (t: number) => {
  const falta = t - Date.now();
  if (falta > 0) await new Promise((r) => setTimeout(r, falta));
};

it('muestra main 10 s después de terminar de cargar cuando sigue oculta', async () => {
  await hasta(async () => (await app.ejecutar('return document.readyState')) === 'complete', 5000);
  // Llegada del documento en el reloj de la página, comparable con Date.now() aquí (misma máquina).
  // Es anterior al aviso de carga terminada con el que el host arranca su cuenta, y este a su vez
  // anterior al fin de carga de la página, que llega tras evaluar su guion (más tarde si la máquina
  // está cargada): así las dos comprobaciones de abajo valen con cualquier carga.
  const cargada = await app.ejecutar<number>(
    'const n = performance.getEntriesByType("navigation")[0]; return Math.round(performance.timeOrigin + (n ? n.responseEnd : 0));',
  );
  // La página la muestra una vez al tener su primera pantalla; con la máquina cargada puede
  // pasar de los 5 s, así que se espera a esa vez antes de ocultarla.
  await hasta(async () => (await app.plataforma<boolean>('ventana:es_visible')) === true, 9000);
  await hastaElMomento(cargada + 5000);
  await app.plataforma('ventana:ocultar');
  await hastaElMomento(cargada + 9000);
  expect(await app.plataforma('ventana:es_visible')).toBe(false);
  await hasta(async () => (await app.plataforma<boolean>('ventana:es_visible')) === true, 3500);
  expect(Date.now() - cargada).toBeGreaterThanOrEqual(9900);
});
