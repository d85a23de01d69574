import { describe, expect, it } from 'vitest';
import { accionTeclaRenglon, accionTeclaTerminal, vecinoEnDireccion, type EstadoTeclaTerminal } from './teclas';

const base: EstadoTeclaTerminal = { enBusqueda: false, enCampo: false, carritoVacio: false, puedeDescuento: true, puedeCobrar: true, reimprimiendo: false };
const t = (key: string, mods: Partial<{ ctrlKey: boolean; metaKey: boolean; altKey: boolean; shiftKey: boolean }> = {}) => ({
  key,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  ...mods,
});

describe('accionTeclaTerminal', () => {
  it.each([
    ['Ctrl F', t('f', { ctrlKey: true }), {}, 'buscar'],
    ['Cmd F', t('f', { metaKey: true }), {}, 'buscar'],
    ['F2 con Shift', t('F2', { shiftKey: true }), {}, 'buscar'],
    ['Ctrl E', t('e', { ctrlKey: true }), {}, 'cliente'],
    ['F3', t('F3'), {}, 'cliente'],
    ['F6', t('F6'), {}, 'cliente'],
    ['Alt C', t('c', { altKey: true }), {}, 'cliente'],
    ['Ctrl Alt C sigue siendo cliente', t('c', { ctrlKey: true, altKey: true }), {}, 'cliente'],
    ['Ctrl Alt E no hace nada', t('e', { ctrlKey: true, altKey: true }), {}, null],
    ['Ctrl D', t('d', { ctrlKey: true }), {}, 'descuento'],
    ['Ctrl D con carrito vacío', t('d', { ctrlKey: true }), { carritoVacio: true }, null],
    ['Ctrl D sin quien autorice', t('d', { ctrlKey: true }), { puedeDescuento: false }, null],
    ['Ctrl P', t('P', { ctrlKey: true, shiftKey: true }), {}, 'espera'],
    ['Ctrl P con carrito vacío', t('p', { ctrlKey: true }), { carritoVacio: true }, null],
    ['Ctrl I', t('i', { ctrlKey: true }), {}, 'reimprimir'],
    ['Ctrl I mientras reimprime', t('i', { ctrlKey: true }), { reimprimiendo: true }, null],
    ['F4', t('F4', { ctrlKey: true }), {}, 'cobrar'],
    ['F4 sin poder cobrar', t('F4'), { puedeCobrar: false }, null],
    ['Esc', t('Escape', { altKey: true }), {}, 'cancelar'],
    ['Esc con carrito vacío', t('Escape'), { carritoVacio: true }, null],
    ['↓ en la búsqueda', t('ArrowDown'), { enBusqueda: true, enCampo: true }, 'a_productos'],
    ['↑ en la búsqueda', t('ArrowUp'), { enBusqueda: true, enCampo: true }, 'a_ticket'],
    ['↓ fuera de la búsqueda', t('ArrowDown'), {}, null],
    ['una letra fuera de un campo', t('a'), {}, 'escribir'],
    ['un dígito fuera de un campo', t('7'), {}, 'escribir'],
    ['una letra dentro de un campo', t('a'), { enCampo: true }, null],
    ['el espacio no', t(' '), {}, null],
    ['Alt con letra no escribe', t('x', { altKey: true }), {}, null],
    ['Ctrl con otra letra', t('x', { ctrlKey: true }), {}, null],
  ])('%s', (_, e, cambios, esperado) => {
    expect(accionTeclaTerminal(e, { ...base, ...cambios })).toBe(esperado);
  });
});

describe('accionTeclaRenglon', () => {
  const s = { indice: 1, total: 3, fraccion: false, cantidadMilesimas: 2000 };
  it.each([
    ['↑ al anterior', 'ArrowUp', s, { tipo: 'enfocar', indice: 0 }],
    ['↑ en el primero se queda', 'ArrowUp', { ...s, indice: 0 }, { tipo: 'enfocar', indice: 0 }],
    ['↓ al siguiente', 'ArrowDown', s, { tipo: 'enfocar', indice: 2 }],
    ['↓ en el último a la búsqueda', 'ArrowDown', { ...s, indice: 2 }, { tipo: 'buscar' }],
    ['→ uno más', 'ArrowRight', s, { tipo: 'mas' }],
    ['+ uno más', '+', s, { tipo: 'mas' }],
    ['← uno menos', 'ArrowLeft', s, { tipo: 'menos' }],
    ['- en 1 no baja', '-', { ...s, cantidadMilesimas: 1000 }, null],
    ['→ a granel pide la cantidad', 'ArrowRight', { ...s, fraccion: true }, { tipo: 'cantidad' }],
    ['← a granel pide la cantidad', 'ArrowLeft', { ...s, fraccion: true, cantidadMilesimas: 500 }, { tipo: 'cantidad' }],
    ['Supr: el que ocupa su lugar', 'Delete', s, { tipo: 'quitar', siguiente: 1 }],
    ['Supr en el último: el nuevo último', 'Delete', { ...s, indice: 2 }, { tipo: 'quitar', siguiente: 1 }],
    ['Supr en el único: la búsqueda', 'Delete', { ...s, indice: 0, total: 1 }, { tipo: 'quitar', siguiente: null }],
    ['Enter pide la cantidad', 'Enter', s, { tipo: 'cantidad' }],
    ['Esc a la búsqueda', 'Escape', s, { tipo: 'buscar' }],
  ])('%s', (_, tecla, estado, esperado) => {
    expect(accionTeclaRenglon(tecla, estado)).toEqual(esperado);
  });
});

describe('vecinoEnDireccion', () => {
  // Una rejilla de 3 × 2 mosaicos de 100 × 50 con 10 de separación; el último renglón más corto.
  const caja = (x: number, y: number) => ({ left: x, top: y, right: x + 100, bottom: y + 50 });
  const rejilla = [caja(0, 0), caja(110, 0), caja(220, 0), caja(0, 60), caja(110, 60)];
  it.each([
    ['→ el de al lado', 0, 'ArrowRight', 1],
    ['← desde el primero: nada', 0, 'ArrowLeft', null],
    ['↓ el de abajo', 1, 'ArrowDown', 4],
    ['↓ sin nada justo abajo: el más cercano de lado', 2, 'ArrowDown', 4],
    ['↑ desde arriba: nada', 1, 'ArrowUp', null],
    ['→ solo en su renglón', 4, 'ArrowRight', null],
  ] as const)('%s', (_, desde, direccion, esperado) => {
    expect(vecinoEnDireccion(rejilla[desde]!, rejilla, direccion)).toBe(esperado);
  });
});
