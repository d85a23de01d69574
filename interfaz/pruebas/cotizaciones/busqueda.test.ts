// La búsqueda del editor de cotizaciones arma solo los botones que muestra y
// da lo mismo que armar todas las coincidencias y quedarse con las primeras.
import { describe, expect, it } from 'vitest';
import { coincidenciasCotizacion, elegirConEnter, maxCoincidenciasCotizacion } from '../../src/modulos/cotizaciones/busqueda';
import { buscarEnCatalogo, prepararCatalogo, type Encontrado } from '../../src/modulos/ventas';
import { paquete, producto } from '../../src/modulos/ventas/terminal/ejemplos';

// Más de los que caben: doce aceites, la mitad con caja, y dos que no se parecen.
const aceites = Array.from({ length: 12 }, (_, i) =>
  producto(`aceite${i}`, `Aceite ${i}`, 4000 + i, {
    codigo: `750${i}`,
    presentaciones: i % 2 === 0 ? [paquete(`caja${i}`, 'Caja 12', 12000, 40000, `1750${i}`)] : [],
  }),
);
const catalogo = prepararCatalogo([...aceites, producto('pina', 'Piña miel', 3000, { codigo: '7600' }), producto('cafe', 'Café', 4500, { codigo: '750' })]);
const clave = (e: Encontrado) => `${e.producto.id}${e.presentacion ? `/${e.presentacion.id}` : ''}`;

describe('búsqueda del editor de cotizaciones', () => {
  it.each(['', '   ', 'a', 'aceite', 'ACEITE 1', 'caja', 'caja 12 aceite 4', 'pina', 'leche', '1750'])(
    '"%s": los mismos botones, en el mismo orden, que las primeras de todas las coincidencias',
    (texto) => {
      const esperado = texto.trim() === '' ? [] : buscarEnCatalogo(catalogo, texto, null).slice(0, maxCoincidenciasCotizacion);
      expect(coincidenciasCotizacion(catalogo, texto).map(clave)).toEqual(esperado.map(clave));
    },
  );

  it('a lo más ocho botones aunque coincidan más', () => {
    expect(buscarEnCatalogo(catalogo, 'aceite', null).length).toBe(18);
    expect(coincidenciasCotizacion(catalogo, 'aceite')).toHaveLength(8);
  });

  it.each([
    ['el código exacto gana aunque el texto coincida con otros', ' 750 ', 'cafe'],
    ['el código de una caja', '17504', 'aceite4/caja4'],
    ['el único que coincide por nombre', 'piña', 'pina'],
    ['producto y su caja cuentan como dos', 'aceite 10', 'varios'],
    ['muchos', 'aceite', 'varios'],
    ['ninguno', 'leche', 'ninguno'],
    ['sin texto no hace nada', '  ', null],
  ])('Enter: %s', (_, texto, esperado) => {
    const r = elegirConEnter(catalogo, texto);
    expect(r === null || typeof r === 'string' ? r : clave(r)).toBe(esperado);
  });
});
