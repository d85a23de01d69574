// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { atajoGlobal, enviarConCtrlS, indiceConTecla, instalarBloqueoTeclas, teclaMenu, type EventoTecla } from './teclas';

function tecla(key: string, mods: Partial<EventoTecla> = {}): EventoTecla {
  return { key, ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...mods };
}
const ctrl = { ctrlKey: true };
const cmd = { metaKey: true };

describe('atajoGlobal', () => {
  it.each([
    ['F1 solo', tecla('F1'), 'vender'],
    ['Mayús+F1', tecla('F1', { shiftKey: true }), 'vender'],
    ['Ctrl+F1', tecla('F1', ctrl), null],
    ['Alt+F1', tecla('F1', { altKey: true }), null],
    ['Ctrl+T', tecla('t', ctrl), 'vender'],
    ['Ctrl+Mayús+T', tecla('T', { ...ctrl, shiftKey: true }), 'vender'],
    ['Cmd+T', tecla('t', cmd), 'vender'],
    ['Ctrl+Alt+T', tecla('t', { ...ctrl, altKey: true }), null],
    ['T sola', tecla('t'), null],
    ['Ctrl+K', tecla('k', ctrl), 'buscar'],
    ['Ctrl+F', tecla('f', ctrl), 'buscar_lista'],
    ['Ctrl+N', tecla('N', ctrl), 'nuevo'],
    ['Ctrl+M', tecla('m', ctrl), 'menu'],
    ['Ctrl+P', tecla('p', ctrl), 'bloquear'],
    ['Ctrl+R', tecla('r', ctrl), 'bloquear'],
    ['Ctrl+Mayús+R', tecla('R', { ...ctrl, shiftKey: true }), 'bloquear'],
    ['Cmd+S', tecla('s', cmd), 'bloquear'],
    ['Ctrl+/', tecla('/', ctrl), 'atajos'],
    ['Ctrl+/ del teclado numérico', tecla('/', { ...ctrl, code: 'NumpadDivide' }), 'atajos'],
    ['Ctrl+Divide', tecla('Divide', ctrl), 'atajos'],
    ['Ctrl+Mayús+7 (diagonal del teclado español)', tecla('/', { ...ctrl, shiftKey: true, code: 'Digit7' }), 'atajos'],
    ['Ctrl+tecla de la diagonal con otra letra', tecla('-', { ...ctrl, code: 'Slash' }), 'atajos'],
    ['Alt+←', tecla('ArrowLeft', { altKey: true }), 'atras'],
    ['← sola', tecla('ArrowLeft'), null],
    ['Ctrl+Alt+←', tecla('ArrowLeft', { ...ctrl, altKey: true }), null],
    ['Ctrl+E (de la terminal, no global)', tecla('e', ctrl), null],
    ['Ctrl+Enter', tecla('Enter', ctrl), null],
  ] as const)('%s', (_, evento, esperado) => {
    expect(atajoGlobal(evento)).toBe(esperado);
  });
});

describe('teclaMenu', () => {
  it.each([
    ['ArrowDown', false, false, 'bajar'],
    ['ArrowUp', true, true, 'subir'],
    ['ArrowRight', true, false, 'desplegar'],
    ['ArrowRight', true, true, 'entrar'],
    ['ArrowRight', false, false, null],
    ['ArrowLeft', true, true, 'plegar'],
    ['ArrowLeft', true, false, null],
    ['ArrowLeft', false, false, 'al_modulo'],
    ['Enter', true, false, null],
  ] as const)('%s en módulo=%s expandido=%s', (t, enModulo, expandido, esperado) => {
    expect(teclaMenu(t, enModulo, expandido)).toBe(esperado);
  });
});

describe('indiceConTecla', () => {
  it.each([
    [0, 0, 'ArrowDown', null],
    [0, 3, 'ArrowDown', 1],
    [2, 3, 'ArrowDown', 2],
    [0, 3, 'ArrowUp', 0],
    [2, 3, 'ArrowUp', 1],
    [-1, 3, 'ArrowDown', 0],
    [1, 3, 'Home', 0],
    [0, 3, 'End', 2],
    [1, 3, 'a', null],
  ] as const)('índice %i de %i con %s', (i, total, t, esperado) => {
    expect(indiceConTecla(i, total, t)).toBe(esperado);
  });
});

describe('bloqueo de teclas del documento', () => {
  let quitar: (() => void) | undefined;
  afterEach(() => {
    quitar?.();
    document.body.innerHTML = '';
  });

  function pulsar(destino: EventTarget, key: string, mods: Partial<KeyboardEventInit> = {}) {
    const vistos: boolean[] = [];
    const oir = (e: Event) => vistos.push(e.defaultPrevented);
    document.addEventListener('keydown', oir);
    const evento = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...mods });
    destino.dispatchEvent(evento);
    document.removeEventListener('keydown', oir);
    return { evitado: evento.defaultPrevented, llego: vistos.length === 1 };
  }

  it('evita imprimir, recargar y guardar pero deja pasar el evento', () => {
    quitar = instalarBloqueoTeclas(document);
    const campo = document.body.appendChild(document.createElement('input'));
    for (const letra of ['p', 'r', 's', 'S']) {
      expect(pulsar(campo, letra, { ctrlKey: true })).toEqual({ evitado: true, llego: true });
    }
    expect(pulsar(campo, 't', { ctrlKey: true }).evitado).toBe(false);
    expect(pulsar(campo, 'p').evitado).toBe(false);
  });

  it('corre en captura: un manejador que detiene el evento no lo libra', () => {
    quitar = instalarBloqueoTeclas(document);
    const boton = document.body.appendChild(document.createElement('button'));
    boton.addEventListener('keydown', (e) => e.stopPropagation());
    expect(pulsar(boton, 'p', { ctrlKey: true }).evitado).toBe(true);
  });

  it('deja de bloquear al quitarlo', () => {
    instalarBloqueoTeclas(document)();
    expect(pulsar(document.body, 'p', { ctrlKey: true }).evitado).toBe(false);
  });
});

describe('enviarConCtrlS', () => {
  it('envía el primer formulario del cuerpo y dice que atendió la tecla', () => {
    document.body.innerHTML = '<div id="d"><form id="fuera"></form><div data-cuerpo><form id="a"></form><form id="b"></form></div></div>';
    const enviados: string[] = [];
    document.querySelectorAll('form').forEach((f) =>
      f.addEventListener('submit', (e) => {
        e.preventDefault();
        enviados.push(f.id);
      }),
    );
    const dialogo = document.getElementById('d');
    let evitado = false;
    const evento = { key: 's', ctrlKey: true, metaKey: false, altKey: false, currentTarget: dialogo, preventDefault: () => (evitado = true) };
    expect(enviarConCtrlS(evento)).toBe(true);
    expect(evitado).toBe(true);
    expect(enviados).toEqual(['a']);
    expect(enviarConCtrlS({ ...evento, key: 'p' })).toBe(false);
    expect(enviados).toEqual(['a']);
  });
});
