import { describe, expect, it } from 'vitest';
import { SEPARADOR, filaCentrada } from '../impresion';
import { armarEtiqueta, armarEtiquetas, leerCopias, productoConEnter, sugerenciasEtiqueta, textoBotonImprimir } from './etiquetas';

const pan = { nombre: 'Pan blanco', precioCentavos: 4250, codigo: '7501000000017' };
const leche = { nombre: 'Leche entera 1 l', precioCentavos: 2800, codigo: 'LECHE-1' };
const una = (d: typeof pan) => [filaCentrada(d.nombre, 14, 700), filaCentrada('$42.50', 22, 800), { tipo: 'codigoBarras', datos: d.codigo }];

describe('armarEtiqueta y armarEtiquetas', () => {
  it('cada copia es nombre, precio y código, con una línea para cortar entre copias y entre productos', () => {
    expect(armarEtiqueta(pan, 1)).toEqual(una(pan));
    expect(armarEtiqueta(pan, 2)).toEqual([...una(pan), SEPARADOR, ...una(pan)]);
    const doc = armarEtiquetas([
      { datos: pan, copias: 3 },
      { datos: leche, copias: 2 },
    ]);
    expect(doc.filter((b) => b.tipo === 'codigoBarras').map((b) => (b.tipo === 'codigoBarras' ? b.datos : ''))).toEqual([
      pan.codigo,
      pan.codigo,
      pan.codigo,
      leche.codigo,
      leche.codigo,
    ]);
    // Cinco etiquetas: cuatro líneas de corte, ni antes de la primera ni después de la última.
    expect(doc.filter((b) => b.tipo === 'separador')).toHaveLength(4);
    expect(doc[0]?.tipo).toBe('fila');
    expect(doc.at(-1)?.tipo).toBe('codigoBarras');
    expect(doc[doc.length - 4]).toEqual(SEPARADOR);
  });

  it.each([0, -1, 2.5, Number.NaN])('copias %s no se arman', (copias) => {
    expect(() => armarEtiqueta(pan, copias)).toThrow(`Copias no válidas: ${String(copias)}`);
  });

  it('sin nada que imprimir es un error', () => {
    expect(() => armarEtiquetas([])).toThrow('No hay etiquetas que imprimir');
  });
});

describe('leerCopias y el botón', () => {
  it.each([
    ['1', 1],
    [' 50 ', 50],
    ['0', null],
    ['51', null],
    ['2.5', null],
    ['x', null],
    ['', null],
    ['-3', null],
  ])('"%s" → %s', (texto, copias) => {
    expect(leerCopias(texto)).toBe(copias);
  });

  it.each([
    [0, 'Imprimir'],
    [1, 'Imprimir 1 etiqueta'],
    [5, 'Imprimir 5 etiquetas'],
  ])('%s copias: "%s"', (total, texto) => {
    expect(textoBotonImprimir(total)).toBe(texto);
  });
});

describe('sugerencias de la búsqueda', () => {
  const productos = [
    { id: 'a', nombre: 'Café de olla', codigo: '750100' },
    { id: 'b', nombre: 'Café soluble', codigo: null },
    { id: 'c', nombre: 'Piña en almíbar', codigo: '750200' },
    ...Array.from({ length: 8 }, (_, i) => ({ id: `s${String(i)}`, nombre: `Sopa ${String(i)}`, codigo: `980${String(i)}` })),
  ];

  it('sin acentos, cada palabra en el nombre o el código; nunca uno sin código ni uno ya elegido; a lo más 6', () => {
    expect(sugerenciasEtiqueta(productos, 'cafe', new Set()).map((p) => p.id)).toEqual(['a']);
    expect(sugerenciasEtiqueta(productos, ' PINA 7502 ', new Set()).map((p) => p.id)).toEqual(['c']);
    expect(sugerenciasEtiqueta(productos, 'olla 7502', new Set())).toEqual([]);
    expect(sugerenciasEtiqueta(productos, 'cafe', new Set(['a']))).toEqual([]);
    expect(sugerenciasEtiqueta(productos, 'sopa', new Set())).toHaveLength(6);
    expect(sugerenciasEtiqueta(productos, '   ', new Set())).toEqual([]);
  });

  it('Enter toma el código exacto antes que la primera sugerencia', () => {
    const conPrefijo = [...productos, { id: 'd', nombre: 'Azúcar', codigo: '980' }];
    // "980" también está dentro del código de cada sopa, que va antes en la lista.
    expect(productoConEnter(conPrefijo, ' 980 ', new Set())?.id).toBe('d');
    expect(productoConEnter(conPrefijo, 'sopa', new Set())?.id).toBe('s0');
    expect(productoConEnter(conPrefijo, 'nada', new Set())).toBeNull();
  });
});
