// Lo que estas pruebas piden a WebDriver además de lo que da el cliente común: buscar elementos,
// pulsarlos como el usuario (eventos de ratón de la vista, no `click()` de la página) y recargar.
import { hasta, type Aplicacion } from '../webdriver';

const claveElemento = 'element-6066-11e4-a52e-4f735466cecf';

interface Peticiones {
  pedir(metodo: string, ruta: string, cuerpo?: unknown): Promise<unknown>;
}

// El cliente común guarda la sesión para sí; sus peticiones se reusan tal cual.
function peticiones(app: Aplicacion): Peticiones {
  return app as unknown as Peticiones;
}

export interface Elemento {
  [claveElemento]: string;
}

export async function buscar(app: Aplicacion, selector: string): Promise<Elemento> {
  return (await peticiones(app).pedir('POST', '/element', { using: 'css selector', value: selector })) as Elemento;
}

/** Clic de WebDriver en el centro del elemento. */
export async function pulsar(app: Aplicacion, elemento: Elemento): Promise<void> {
  await peticiones(app).pedir('POST', `/element/${elemento[claveElemento]}/click`, {});
}

/** Doble clic con el ratón en un punto del elemento (relativo a su centro). */
export async function dobleClic(app: Aplicacion, elemento: Elemento, x = 0, y = 0): Promise<void> {
  const boton = (tipo: 'pointerDown' | 'pointerUp') => ({ type: tipo, button: 0 });
  await peticiones(app).pedir('POST', '/actions', {
    actions: [
      {
        type: 'pointer',
        id: 'raton',
        parameters: { pointerType: 'mouse' },
        actions: [
          { type: 'pointerMove', origin: elemento, x, y, duration: 0 },
          boton('pointerDown'),
          boton('pointerUp'),
          boton('pointerDown'),
          boton('pointerUp'),
        ],
      },
    ],
  });
  await peticiones(app).pedir('DELETE', '/actions');
}

/** Recarga la página y espera a que termine de cargar. */
export async function recargar(app: Aplicacion): Promise<void> {
  await peticiones(app).pedir('POST', '/refresh', {});
}

/**
 * Abre el menú lateral si está escondido: la página lo esconde cuando arranca con la vista angosta,
 * y con la máquina cargada puede arrancar antes de que la ventana tenga su tamaño.
 */
export async function mostrarMenu(app: Aplicacion): Promise<void> {
  const mostrar = 'button[aria-label="Mostrar el menú"]';
  if (!(await app.ejecutar<boolean>('return document.querySelector(arguments[0]) !== null', mostrar))) return;
  await pulsar(app, await buscar(app, mostrar));
  await hasta(() => app.ejecutar<boolean>('return document.querySelector(\'button[aria-label="Ocultar el menú"]\') !== null'), 5000);
}

/**
 * Cambia lo que dice un campo: con su texto seleccionado, lo nuevo se escribe encima con el teclado.
 * Vaciarlo antes con WebDriver no sirve en un campo de React: la página no se entera y, si vuelve a
 * pintar antes de la primera tecla (con la máquina cargada), regresa el valor viejo.
 */
export async function reemplazarEn(app: Aplicacion, elemento: Elemento, texto: string): Promise<void> {
  // Ya enfocado, WebDriver escribe donde está la selección en vez de al final.
  await app.ejecutar('arguments[0].focus(); arguments[0].select();', elemento);
  await escribirEn(app, elemento, texto);
}

/** Escribe en un campo como lo haría el teclado (eventos de tecla de la vista). */
export async function escribirEn(app: Aplicacion, elemento: Elemento, texto: string): Promise<void> {
  await peticiones(app).pedir('POST', `/element/${elemento[claveElemento]}/value`, { text: texto });
}

/** Una tecla con modificador (Ctrl, Alt) por el protocolo, como la oprime el usuario. */
export async function teclaCon(app: Aplicacion, modificador: '\uE009' | '\uE00A', tecla: string): Promise<void> {
  await peticiones(app).pedir('POST', '/actions', {
    actions: [
      {
        type: 'key',
        id: 'teclado',
        actions: [
          { type: 'keyDown', value: modificador },
          { type: 'keyDown', value: tecla },
          { type: 'keyUp', value: tecla },
          { type: 'keyUp', value: modificador },
        ],
      },
    ],
  });
  await peticiones(app).pedir('DELETE', '/actions');
}

/**
 * Guarda la sesión de la cuenta del dueño como la guarda el gestor: en el almacén seguro, bajo
 * `sesion`. El almacén es uno para todas las aplicaciones de la prueba.
 */
export async function guardarSesionDueno(app: Aplicacion, dueno: { id: string; nombre: string }, negocio: { id: string; nombre: string }): Promise<void> {
  const r = await app.llamar('comando', 'guardar_secreto', {
    nombre: 'sesion',
    valor: JSON.stringify({ refreshToken: 'token-de-prueba', usuario: { ...dueno, rol: 'dueno' }, negocio, correo: 'rosa@example.com' }),
  });
  if (typeof r.error === 'string') throw new Error(`guardar_secreto: ${r.error}`);
}

/** Espera a que el XPath dé un elemento: la pantalla puede tardar en pintarlo. */
export async function esperarXpath(app: Aplicacion, xpath: string, ms = 15000): Promise<Elemento> {
  let e: Elemento | null = null;
  await hasta(async () => {
    try {
      e = (await peticiones(app).pedir('POST', '/element', { using: 'xpath', value: xpath })) as Elemento;
      return true;
    } catch {
      return false;
    }
  }, ms);
  return e!;
}

/** Escribe en el campo del XPath en cuanto aparece. */
export async function escribirEnXpath(app: Aplicacion, xpath: string, texto: string): Promise<void> {
  await escribirEn(app, await esperarXpath(app, xpath), texto);
}

/**
 * Llama a una ayuda del paquete que corre en la página (`window.__<espacio>`) y espera su
 * respuesta, que deja en `window.__<espacio>E2e` bajo una clave propia de la llamada.
 */
export async function llamarEnPagina<T>(app: Aplicacion, espacio: string, nombre: string, args: unknown[], ms: number): Promise<T> {
  const clave = `k${Math.random().toString(36).slice(2)}`;
  await app.ejecutar(`window[arguments[0]][arguments[1]](arguments[2], ...arguments[3]);`, `__${espacio}`, nombre, clave, args);
  let r: { ok?: T; error?: string } | undefined;
  await hasta(async () => {
    const v = await app.ejecutar<string | undefined>('return (window[arguments[0]] ?? {})[arguments[1]];', `__${espacio}E2e`, clave);
    if (typeof v === 'string') r = JSON.parse(v) as { ok?: T; error?: string };
    return r !== undefined;
  }, ms);
  if (r?.error) throw new Error(r.error);
  return r!.ok as T;
}

/** La clave de la pantalla que muestra el marco, o null fuera de él. */
export function pantallaActual(app: Aplicacion): Promise<string | null> {
  return app.ejecutar<string | null>("return document.querySelector('#area-pagina')?.dataset.pantalla ?? null");
}

/** La fase del arranque de la página (acceso, marco…), o null mientras carga. */
export function faseActual(app: Aplicacion): Promise<string | null> {
  return app.ejecutar<string | null>("return document.querySelector('[data-fase]')?.dataset.fase ?? null");
}

/** Un comando del host por el canal de la página; su error tumba la prueba con el nombre del comando. */
export async function comandoHost(app: Aplicacion, nombre: string, args: Record<string, unknown>): Promise<unknown> {
  const r = await app.llamar('comando', nombre, args);
  if (typeof r.error === 'string') throw new Error(`${nombre}: ${r.error}`);
  return r.ok;
}
