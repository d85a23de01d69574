import { describe, expect, it, vi } from 'vitest';
import { filtrarPorNombreOCodigo } from './catalogo';
import { coincide, indiceBusqueda, textoParaBuscar } from './indiceBusqueda';

const lista = [
  { nombre: 'Café de olla', codigo: '7501000' },
  { nombre: 'Piña en almíbar', codigo: null },
  { nombre: 'Jabón', codigo: '0007501' },
  { nombre: 'PAN DULCE', codigo: 'abc' },
  { nombre: 'Ñandú', codigo: 'ÑU-1' },
];

const buscar = (texto: string) => {
  const indice = indiceBusqueda(lista);
  const t = textoParaBuscar(texto);
  return lista.filter((_, i) => coincide(indice, i, t)).map((a) => a.nombre);
};

describe('indiceBusqueda', () => {
  // Las pantallas del inventario deben encontrar lo mismo que la búsqueda del catálogo.
  it.each(['cafe', '  PINA ', '750', '7501', 'dulce', 'ABC', '   ', '', 'arroz', 'nandu', 'nu-', 'ñu', 'olla', 'de o'])('"%s"', (texto) => {
    expect(buscar(texto)).toEqual(filtrarPorNombreOCodigo(lista, texto).map((a) => a.nombre));
  });

  it('cada tecla normaliza sólo lo escrito, no la lista', () => {
    const muchos = Array.from({ length: 2000 }, (_, i) => ({ nombre: `Café ${String(i)}`, codigo: `75${String(i)}` }));
    const indice = indiceBusqueda(muchos);
    const normalizar = vi.spyOn(String.prototype, 'normalize');
    try {
      for (const escrito of ['c', 'ca', 'caf', 'cafe 1999', '751999']) {
        const t = textoParaBuscar(escrito);
        muchos.filter((_, i) => coincide(indice, i, t));
      }
      expect(normalizar.mock.calls.length).toBe(5);
    } finally {
      normalizar.mockRestore();
    }
  });
});
