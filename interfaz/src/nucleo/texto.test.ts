import { describe, expect, it } from 'vitest';
import { colorAvatar, compararNombres, iniciales, normalizarBusqueda, ordenarPorNombre } from './texto';

describe('normalizarBusqueda', () => {
  it.each([
    ['  Piña  ', 'pina'],
    ['CAFÉ', 'cafe'],
    ['Pingüino', 'pinguino'],
    ['Ñandú Ñoño', 'nandu nono'],
    ['Crème brûlée', 'creme brulee'],
    // Ya descompuesto: la e y su acento por separado.
    ['Jose\u0301', 'jose'],
    ['\t\nLeche\u00a0', 'leche'],
    ['Coca-Cola 600 ml', 'coca-cola 600 ml'],
    ['', ''],
  ])('%j da %j', (texto, esperado) => {
    expect(normalizarBusqueda(texto)).toBe(esperado);
  });

  it('lo que se escribe sin acentos encuentra lo que se guardó con ellos', () => {
    expect(normalizarBusqueda('Jamón Ibérico').includes(normalizarBusqueda('jamon ibe'))).toBe(true);
  });
});

describe('iniciales', () => {
  it.each([
    ['María de la Luz', 'ML'],
    ['Ana', 'A'],
    ['juan pérez', 'JP'],
    ['  Luis   del   Río  ', 'LR'],
    ['Casa de los Quesos', 'CQ'],
    ['José y con Pedro', 'JP'],
    // Las palabras menores se comparan como están escritas.
    ['Juan De la Cruz', 'JD'],
    ['de la Garza', 'DG'],
    ['Ana de la', 'A'],
    ['ñoño ñandú', 'ÑÑ'],
    ['íñigo', 'Í'],
    ['', ''],
    ['   ', ''],
    // Apodos entre comillas y puntuación no dan letra.
    ['José "Don Pepe" Ramírez', 'JR'],
    ['José “Don Pepe” Ramírez', 'JR'],
    ['María «la Güera» López', 'ML'],
    ['"Pepe" Ramírez', 'R'],
    ['(Doña) Carmen Ruiz', 'DC'],
    ['Abarrotes - El Sol', 'AE'],
    ['Tienda 24/7', 'T2'],
    ['¡Súper! Martínez', 'SM'],
    ['O\'Brien Smith', 'OS'],
    ['"', ''],
  ])('%j da %j', (nombre, esperado) => {
    expect(iniciales(nombre)).toBe(esperado);
  });
});

describe('colorAvatar', () => {
  const paleta = ['#d6336c', '#7048e8', '#0c8599', '#e8590c', '#2f9e44', '#c2255c'];

  /** La fórmula escrita de otra forma: por código, con el módulo al final de cada paso. */
  function esperado(nombre: string): string {
    const codigos = Array.from(nombre, (c) => c.codePointAt(0) ?? 0);
    const h = codigos.reduce((acc, c) => (acc * 31 + c) % 9973, 0);
    return paleta[h % 6] ?? '';
  }

  it.each([
    // h('A') = 65 → 65 mod 6 = 5
    ['A', '#c2255c'],
    // h('') = 0
    ['', '#d6336c'],
    // h('Ana') = ((65·31 + 110)·31 + 97) mod 9973 = 6134 → 2
    ['Ana', '#0c8599'],
  ])('%j da %s', (nombre, color) => {
    expect(colorAvatar(nombre, false)).toBe(color);
  });

  it('el dueño siempre tiene su color', () => {
    expect(colorAvatar('Ana', true)).toBe('#1f6fef');
    expect(colorAvatar('', true)).toBe('#1f6fef');
  });

  it('cuenta por código y no por unidad de UTF-16', () => {
    for (const nombre of ['María José', 'Ñandú', 'Ana 😀', 'Lupita García Hernández de la O']) {
      expect(colorAvatar(nombre, false)).toBe(esperado(nombre));
    }
    // Con unidades de UTF-16 daría la entrada 2.
    expect(colorAvatar('🍕', false)).toBe(paleta[(0x1f355 % 9973) % 6]);
    expect(colorAvatar('🍕', false)).toBe('#c2255c');
  });
});

describe('orden de nombres en español', () => {
  it('ordena como se lee en español, sin distinguir mayúsculas ni acentos antes que la letra siguiente', () => {
    const nombres = ['Limpieza del hogar', 'lácteos y huevo', 'Abarrotes', 'Ñame', 'Nuez', 'Óleo', 'Oasis', 'Zanahoria', 'Bebidas 10', 'Bebidas 9'];
    expect([...nombres].sort(compararNombres)).toEqual([
      'Abarrotes',
      'Bebidas 9',
      'Bebidas 10',
      'lácteos y huevo',
      'Limpieza del hogar',
      'Nuez',
      'Ñame',
      'Oasis',
      'Óleo',
      'Zanahoria',
    ]);
  });

  it('ordenarPorNombre no toca la lista y deja los empates como llegaron', () => {
    const lista = [
      { id: 'b', nombre: 'Limpieza del hogar' },
      { id: 'c', nombre: 'LÁCTEOS Y HUEVO' },
      { id: 'a', nombre: 'Lácteos y huevo' },
    ];
    const copia = [...lista];
    expect(ordenarPorNombre(lista, (x) => x.nombre).map((x) => x.id)).toEqual(['c', 'a', 'b']);
    expect(lista).toEqual(copia);
  });
});
