// Cada aplicación de las pruebas tiene su propio espacio en el almacén de secretos (ver webdriver.ts):
// arranca sin sesión guardada, en el acceso. Al terminar, un recorrido borra la sesión que guardó
// para no dejarla en el almacén.
import { hasta, type Aplicacion } from '../webdriver';

const faseDe = (app: Aplicacion) => app.ejecutar<string | null>("return document.querySelector('[data-fase]')?.dataset.fase ?? null");

export async function borrarSesionGuardada(app: Aplicacion): Promise<void> {
  const r = await app.llamar('comando', 'borrar_secreto', { nombre: 'sesion' });
  if (typeof r.error === 'string') throw new Error(`borrar_secreto: ${r.error}`);
}

/** Espera la pantalla de acceso con que arranca una aplicación sin sesión. */
export async function empezarSinSesion(app: Aplicacion): Promise<void> {
  await hasta(async () => (await faseDe(app)) === 'acceso', 30000);
}
