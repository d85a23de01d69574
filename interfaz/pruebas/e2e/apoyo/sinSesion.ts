// El almacén de secretos de las pruebas es uno solo para todas las aplicaciones: la sesión que dejó
// guardada una prueba anterior haría arrancar a la siguiente con el negocio de otra. Las pruebas que
// corren una por una la borran al empezar (y al terminar), y así empiezan en el acceso.
import { recargar } from './elementos';
import { hasta, type Aplicacion } from '../webdriver';

const faseDe = (app: Aplicacion) => app.ejecutar<string | null>("return document.querySelector('[data-fase]')?.dataset.fase ?? null");

export async function borrarSesionGuardada(app: Aplicacion): Promise<void> {
  const r = await app.llamar('comando', 'borrar_secreto', { nombre: 'sesion' });
  if (typeof r.error === 'string') throw new Error(`borrar_secreto: ${r.error}`);
}

export async function empezarSinSesion(app: Aplicacion): Promise<void> {
  await hasta(async () => !['cargando', null].includes(await faseDe(app)), 30000);
  if ((await faseDe(app)) === 'acceso') return;
  await borrarSesionGuardada(app);
  await recargar(app);
  await hasta(async () => (await faseDe(app)) === 'acceso', 30000);
}
