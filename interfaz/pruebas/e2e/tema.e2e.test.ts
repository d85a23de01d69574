// El tema y la franja de título en la ventana real: los colores que pinta la vista web con cada
// tema, los botones y la zona de arrastre manejando la ventana de GTK, y "sistema" siguiendo la
// preferencia de oscuro del escritorio.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { claveTema, type EleccionTema, type TemaEfectivo } from '../../src/shell/tema/tema';
import { buscar, dobleClic, pulsar, recargar } from './apoyo/elementos';
import { Escritorio, hayAjustesX } from './apoyo/escritorio';
import { colorEn, leerPng } from './apoyo/png';
import { procesosDe } from './apoyo/procesos';
import { Aplicacion, BINARIO, hasta } from './webdriver';

/** El fondo de la página (--color-lienzo) de cada tema, leído de la hoja de colores. */
function fondosDeLosTemas(): Record<TemaEfectivo, string> {
  const hoja = readFileSync(resolve(import.meta.dirname, '../../src/shell/tema/tokens.css'), 'utf8');
  const fondo = (bloque: RegExp) => {
    const cuerpo = hoja.match(bloque)?.[1] ?? '';
    const valor = cuerpo.match(/--color-lienzo:\s*(#[0-9a-f]{3}|#[0-9a-f]{6})\s*;/i)?.[1];
    if (!valor) throw new Error(`sin --color-lienzo en ${bloque}`);
    const hex = valor.toLowerCase();
    return hex.length === 4 ? `#${[...hex.slice(1)].map((c) => c + c).join('')}` : hex;
  };
  return { claro: fondo(/:root\s*\{([^}]*)\}/), oscuro: fondo(/:root\[data-tema='oscuro'\]\s*\{([^}]*)\}/) };
}

const fondos = fondosDeLosTemas();

function rgbAHex(css: string): string {
  const [r, g, b] = (css.match(/\d+/g) ?? []).map(Number);
  return `#${[r, g, b].map((n) => (n ?? 0).toString(16).padStart(2, '0')).join('')}`;
}

/** Guarda la elección como lo hace el selector y recarga: la página la aplica al arrancar. */
async function elegirYRecargar(app: Aplicacion, eleccion: EleccionTema): Promise<void> {
  await app.ejecutar('localStorage.setItem(arguments[0], arguments[1]);', claveTema, eleccion);
  await recargar(app);
  // Con la máquina cargada la página puede tardar en correr su arranque.
  await hasta(async () => (await app.ejecutar<string | null>('return document.documentElement.dataset.tema ?? null')) !== null, 10000);
}

async function temaDeLaPagina(app: Aplicacion): Promise<{ tema: string | undefined; fondo: string }> {
  const r = await app.ejecutar<{ tema?: string; fondo: string }>(
    'return { tema: document.documentElement.dataset.tema, fondo: getComputedStyle(document.body).backgroundColor };',
  );
  return { tema: r.tema, fondo: rgbAHex(r.fondo) };
}

async function mostrarMaximizada(app: Aplicacion): Promise<void> {
  await app.plataforma('ventana:mostrar');
  await hasta(async () => (await app.plataforma<boolean>('ventana:esta_maximizada')) === true, 3000);
  await hasta(async () => (await app.ejecutar<number>('return window.innerWidth')) > 1024, 3000);
}

describe('ventana principal con cada tema y su franja de título', () => {
  let escritorio: Escritorio;
  let app: Aplicacion;

  beforeAll(async () => {
    // En su propio escritorio: el foco no depende de las ventanas de otras pruebas.
    escritorio = await Escritorio.levantar({ gestorDeVentanas: true });
    app = await Aplicacion.abrir({ DISPLAY: escritorio.pantalla });
    await mostrarMaximizada(app);
  });

  afterAll(async () => {
    await app?.cerrar();
    await escritorio?.cerrar();
  });

  it('con "claro" y con "oscuro" la vista pinta el fondo de cada tema, y se guarda su captura', async () => {
    const pintados: string[] = [];
    for (const tema of ['claro', 'oscuro'] as const) {
      await elegirYRecargar(app, tema);
      expect(await temaDeLaPagina(app)).toEqual({ tema, fondo: fondos[tema] });
      await app.ejecutar('return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))');
      const captura = leerPng(readFileSync(await app.captura(`tema-${tema}.png`)));
      expect(captura.ancho).toBeGreaterThan(1024);
      // El centro del marco vacío, lejos de la franja de título.
      const centro = colorEn(captura, captura.ancho >> 1, captura.alto >> 1);
      expect(centro).toBe(fondos[tema]);
      pintados.push(centro);
    }
    expect(new Set(pintados).size).toBe(2);
  });

  it('maximizar y el doble clic en la zona de arrastre alternan la ventana real', async () => {
    const maximizada = () => app.plataforma<boolean>('ventana:esta_maximizada');
    const selector = (nombre: string) => `.franja-ventana button[aria-label="${nombre}"]`;
    const boton = (nombre: string) => buscar(app, selector(nombre));
    const ofrece = (nombre: string) =>
      app.ejecutar<boolean>('return document.querySelector(arguments[0]) !== null;', selector(nombre));
    expect(await maximizada()).toBe(true);
    // El gestor de ventanas contesta cuando puede: con la máquina cargada llegó a pasar de 3 s.
    const ESPERA_GESTOR = 10000;

    await pulsar(app, await boton('Restaurar el tamaño'));
    await hasta(async () => (await maximizada()) === false, ESPERA_GESTOR);
    // El botón sigue a la ventana: ahora ofrece maximizar.
    await hasta(() => ofrece('Maximizar'), ESPERA_GESTOR);
    await pulsar(app, await boton('Maximizar'));
    await hasta(async () => (await maximizada()) === true, ESPERA_GESTOR);
    await hasta(() => ofrece('Restaurar el tamaño'), ESPERA_GESTOR);

    const franja = await buscar(app, '.franja-ventana');
    await dobleClic(app, franja);
    await hasta(async () => (await maximizada()) === false, ESPERA_GESTOR);
    // Como con los botones: el segundo doble clic va cuando la página ya vio la ventana restaurada.
    await hasta(() => ofrece('Maximizar'), ESPERA_GESTOR);
    await dobleClic(app, franja);
    await hasta(async () => (await maximizada()) === true, ESPERA_GESTOR);
  });

  it('minimizar deja la ventana minimizada y sin foco', async () => {
    expect(await app.plataforma('ventana:esta_enfocada')).toBe(true);
    // WebDriver da el clic por terminado cuando la vista acaba de atenderlo, y la vista de una ventana
    // minimizada no lo acaba: si el propio clic la minimiza antes (cuestión de carga), el clic no vuelve
    // hasta que la ventana se vuelve a ver. Se mira la ventana sin esperarlo y se espera al final.
    const clic = pulsar(app, await buscar(app, '.franja-ventana button[aria-label="Minimizar"]'));
    // Si algo de abajo falla, su rechazo tardío no se cuenta aparte: ya falló la prueba.
    void clic.catch(() => undefined);
    await hasta(async () => (await app.plataforma<boolean>('ventana:esta_minimizada')) === true, 3000);
    expect(await app.plataforma('ventana:esta_enfocada')).toBe(false);
    await app.plataforma('ventana:desminimizar');
    await clic;
    await hasta(async () => (await app.plataforma<boolean>('ventana:esta_minimizada')) === false, 3000);
  });

  it('cerrar la única ventana termina la aplicación', async () => {
    const procesos = procesosDe(BINARIO, 'XDG_DATA_HOME', app.datos);
    expect(procesos).toHaveLength(1);
    // La sesión puede perder la ventana antes de contestar el clic.
    await pulsar(app, await buscar(app, '.franja-ventana button[aria-label="Cerrar la ventana"]')).catch(() => undefined);
    await hasta(async () => procesosDe(BINARIO, 'XDG_DATA_HOME', app.datos).length === 0, 5000);
  });
});

describe('"sistema" con un tema oscuro del escritorio al arrancar', () => {
  let app: Aplicacion;

  beforeAll(async () => {
    app = await Aplicacion.abrir({ GTK_THEME: 'Adwaita:dark' });
    await app.plataforma('ventana:mostrar');
  });

  afterAll(async () => {
    await app?.cerrar();
  });

  it.each([
    ['sistema', 'oscuro'],
    ['claro', 'claro'],
  ] as const)('con "%s" la página queda en %s', async (eleccion, tema) => {
    await elegirYRecargar(app, eleccion);
    expect(await temaDeLaPagina(app)).toEqual({ tema, fondo: fondos[tema] });
  });
});

describe.skipIf(!hayAjustesX)('"sistema" cuando el escritorio cambia de tema en vivo', () => {
  let escritorio: Escritorio;
  let app: Aplicacion;

  beforeAll(async () => {
    escritorio = await Escritorio.levantar();
    await escritorio.ponerTemaGtk('Adwaita');
    app = await Aplicacion.abrir({ DISPLAY: escritorio.pantalla });
    // Una página oculta no vuelve a evaluar sus consultas de medios: la ventana se muestra.
    await app.plataforma('ventana:mostrar');
    await elegirYRecargar(app, 'sistema');
  });

  afterAll(async () => {
    await app?.cerrar();
    await escritorio?.cerrar();
  });

  it('la página pasa a oscuro y vuelve a claro sin recargar', async () => {
    expect(await temaDeLaPagina(app)).toEqual({ tema: 'claro', fondo: fondos.claro });
    await app.ejecutar('window.__mismaCarga = true;');
    for (const [temaGtk, tema] of [
      ['Adwaita-dark', 'oscuro'],
      ['Adwaita', 'claro'],
    ] as const) {
      await escritorio.ponerTemaGtk(temaGtk);
      // Con la máquina cargada el aviso del escritorio tarda en llegar a la vista web.
      await hasta(async () => (await temaDeLaPagina(app)).tema === tema, 10000);
      expect((await temaDeLaPagina(app)).fondo).toBe(fondos[tema]);
    }
    expect(await app.ejecutar('return window.__mismaCarga;')).toBe(true);
  });
});
