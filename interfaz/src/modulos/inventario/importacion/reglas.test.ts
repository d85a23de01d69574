// Encabezado, renglones y revisión de la importación, sin base de datos.
import { describe, expect, it } from 'vitest';
import {
  detectarEncabezado,
  interpretarPrecioImportado,
  leerFilasImportacion,
  normalizarNombreProducto,
  revisarImportacion,
  textoErrorFila,
  type FilaImportada,
  type ProductoRevisado,
} from './index';

const unidades = [
  { id: 'u-pieza', nombre: 'Pieza', abreviatura: 'pza', permiteFraccion: false },
  { id: 'u-kilo', nombre: 'Kilo', abreviatura: 'kg', permiteFraccion: true },
  { id: 'u-litro', nombre: 'Litro', abreviatura: 'L', permiteFraccion: true },
  // Una unidad propia cuya abreviatura choca con un sinónimo de metro: manda la del negocio.
  { id: 'u-manojo', nombre: 'Manojo', abreviatura: 'm', permiteFraccion: false },
];

function leer(filas: string[][], iva = true) {
  return leerFilasImportacion(filas, detectarEncabezado(filas), unidades, iva);
}

function fila(datos: Partial<FilaImportada> & { renglon: number; nombre: string }): FilaImportada {
  return {
    codigo: null,
    categoria: null,
    unidadId: 'u-pieza',
    permiteFraccion: false,
    precioCentavos: 1000,
    costoCentavos: null,
    existenciaMilesimas: 0,
    minimoMilesimas: null,
    llevaIva: true,
    ...datos,
  };
}

const producto = (p: Partial<ProductoRevisado> & { id: string; nombre: string }): ProductoRevisado => ({
  codigo: null,
  precioCentavos: 1000,
  costoCentavos: null,
  presentaciones: [],
  ...p,
});

describe('encabezado', () => {
  it('en el renglón 3, con sinónimos y acentos; lo de arriba no cuenta', () => {
    const filas = [['Lista de precios'], ['Tienda La Esquina', '', 'Enero'], ['Descripción', 'P. Venta', 'Existencias'], ['Pan', '12', '3']];
    const e = detectarEncabezado(filas);
    expect(e).toEqual({ encabezado: 2, titulos: ['Descripción', 'P. Venta', 'Existencias'], columnas: { nombre: 0, precio: 1, existencia: 2 } });
    expect(leer(filas).filas.map((f) => [f.renglon, f.nombre, f.precioCentavos, f.existenciaMilesimas])).toEqual([[4, 'Pan', 1200, 3000]]);
  });

  it('gana el renglón con más campos; en empate el primero; el título vale antes que un sinónimo', () => {
    const filas = [
      ['Producto', 'Precio'],
      ['Nombre', 'Producto', 'Precio de venta', 'Precio', 'Costo'],
    ];
    expect(detectarEncabezado(filas)).toMatchObject({ encabezado: 1, columnas: { nombre: 0, precio: 2, costo: 4 } });
    expect(detectarEncabezado([['', ''], ['Producto', 'Precio'], ['Nombre', 'Venta']]).encabezado).toBe(1);
  });

  it('sin un renglón con dos campos: el primero con algo, con lo que reconozca', () => {
    expect(detectarEncabezado([[], ['', ''], ['Nombre', 'Cosa'], ['Pan', '1']])).toEqual({ encabezado: 2, titulos: ['Nombre', 'Cosa'], columnas: { nombre: 0 } });
  });

  it('solo se busca en los primeros 20 renglones', () => {
    const filas = [...Array.from({ length: 20 }, () => ['x']), ['Nombre', 'Precio']];
    expect(detectarEncabezado(filas).encabezado).toBe(0);
  });
});

describe('nombres normalizados', () => {
  it.each([
    ['Café', 'cafe', true],
    ['Piña', 'Pina', false],
    ['  PAN   Blanco ', 'pan blanco', true],
    ['Ñoño', 'ñoño', true],
  ])('%s y %s: %s', (a, b, iguales) => {
    expect(normalizarNombreProducto(a) === normalizarNombreProducto(b)).toBe(iguales);
  });
});

describe('precios importados', () => {
  it.each([
    ['$1,234.565 MXN', 123457],
    ['18.505', 1851],
    ['18.500', 1850],
    ['18.5', 1850],
    ['12 pesos', 1200],
    ['12 m.n.', 1200],
    ['$ 7', 700],
    ['0.001', 1],
    ['', null],
    ['-5', null],
    ['doce', null],
    ['1.2.3', null],
  ])('%s → %s', (texto, centavos) => {
    expect(interpretarPrecioImportado(texto)).toBe(centavos);
  });
});

describe('renglones', () => {
  const encabezado = ['Nombre', 'Precio', 'Código', 'Costo', 'Existencia', 'Mínimo', 'Categoría', 'Unidad', 'IVA'];

  it('cada problema con su código, en orden de revisión; el primero manda', () => {
    const { filas, errores } = leer([
      encabezado,
      ['Cola', '18', '7.501E+12', 'x', 'x'],
      ['Cola2', 'gratis', '', 'x'],
      ['Cola3', '18', '', 'x'],
      ['Cola4', '18', '', '', 'mucho'],
      ['Cola5', '18', '', '', '', 'x'],
      ['Cola6', '18', '', '', '', '', '', 'Costal'],
      ['Cola7', '18', '', '', '', '', '', '', 'quizá'],
      ['', '18', '750'],
    ]);
    expect(filas.map((f) => f.renglon)).toEqual([9]);
    expect(errores).toEqual([
      { renglon: 2, nombre: 'Cola', codigo: 'codigo_perdido' },
      { renglon: 3, nombre: 'Cola2', codigo: 'precio_invalido' },
      { renglon: 4, nombre: 'Cola3', codigo: 'costo_invalido' },
      { renglon: 5, nombre: 'Cola4', codigo: 'cantidad_invalida' },
      { renglon: 6, nombre: 'Cola5', codigo: 'minimo_invalido' },
      { renglon: 7, nombre: 'Cola6', codigo: 'unidad_desconocida' },
      { renglon: 8, nombre: 'Cola7', codigo: 'iva_desconocido' },
    ]);
    expect(textoErrorFila('codigo_perdido')).toBe('Excel recortó el código. Pon la columna como Texto y escríbelo otra vez');
    expect(textoErrorFila('otra_cosa')).toBe('No se pudo guardar');
  });

  it('se saltan los ejemplos, los renglones sin nombre ni código y los sin nombre ni precio', () => {
    const { filas, errores } = leer([encabezado, ['EJEMPLO Refresco', '18'], ['', '', ''], ['', '', '750'], ['Pan', '', ''], ['Leche', '20']]);
    expect(filas.map((f) => f.nombre)).toEqual(['Leche']);
    // "Pan" sí tiene nombre: su precio vacío es un problema.
    expect(errores).toEqual([{ renglon: 5, nombre: 'Pan', codigo: 'precio_invalido' }]);
  });

  it('unidades por sinónimo, abreviatura y nombre; pieza por omisión; la existencia negativa entra en cero', () => {
    const { filas, negativos } = leer(
      [encabezado, ['A', '1', '', '0', '-4', '', '', ''], ['B', '1', '', '', '1.5', '', 'Abarrotes', 'KGS'], ['C', '1', '', '', '', '', '', 'm'], ['D', '1', '', '', '', '', '', 'lts', 'Exento']],
      false,
    );
    expect(filas.map((f) => [f.nombre, f.unidadId, f.existenciaMilesimas, f.costoCentavos, f.categoria, f.llevaIva])).toEqual([
      ['A', 'u-pieza', 0, null, null, false],
      ['B', 'u-kilo', 1500, null, 'Abarrotes', false],
      ['C', 'u-manojo', 0, null, null, false],
      ['D', 'u-litro', 0, null, null, false],
    ]);
    expect(negativos).toEqual([2]);
  });

  it.each([
    ['Sí', true],
    ['16%', true],
    ['0.16', true],
    ['IVA 16', true],
    ['No', false],
    ['sin iva', false],
    ['0', false],
  ])('IVA %s → %s', (texto, esperado) => {
    expect(leer([encabezado, ['A', '1', '', '', '', '', '', '', texto]], !esperado).filas[0]!.llevaIva).toBe(esperado);
  });
});

describe('revisión', () => {
  it('dos "Pan" sin código: el segundo está repetido; con códigos distintos entran los dos', () => {
    const sin = revisarImportacion([fila({ renglon: 2, nombre: 'Pan' }), fila({ renglon: 3, nombre: 'pan ' })], []);
    expect(sin.nuevos.map((f) => f.renglon)).toEqual([2]);
    expect(sin.errores).toEqual([{ renglon: 3, nombre: 'pan ', codigo: 'repetido_en_archivo' }]);
    const con = revisarImportacion([fila({ renglon: 2, nombre: 'Pan', codigo: '1' }), fila({ renglon: 3, nombre: 'Pan', codigo: '2' })], []);
    expect(con.nuevos).toHaveLength(2);
    expect(con.errores).toEqual([]);
    const mismoCodigo = revisarImportacion([fila({ renglon: 2, nombre: 'Pan', codigo: '1' }), fila({ renglon: 3, nombre: 'Bolillo', codigo: '1' })], []);
    expect(mismoCodigo.errores.map((e) => e.codigo)).toEqual(['repetido_en_archivo']);
  });

  it('validación de cada candidato', () => {
    const r = revisarImportacion(
      [
        fila({ renglon: 2, nombre: '   ' }),
        fila({ renglon: 3, nombre: 'x'.repeat(121) }),
        fila({ renglon: 4, nombre: 'Cero', precioCentavos: 0 }),
        fila({ renglon: 5, nombre: 'Medio', existenciaMilesimas: 1500 }),
        fila({ renglon: 6, nombre: 'Acento', codigo: 'código' }),
        fila({ renglon: 7, nombre: 'Categoría larga', categoria: 'c'.repeat(81) }),
        fila({ renglon: 8, nombre: '  Dos   espacios ', codigo: ' 12 ', categoria: 'c'.repeat(80) }),
      ],
      [],
    );
    expect(r.errores.map((e) => [e.renglon, e.codigo])).toEqual([
      [2, 'nombre_invalido'],
      [3, 'nombre_invalido'],
      [4, 'precio_en_ceros'],
      [5, 'cantidad_fraccion'],
      [6, 'codigo_invalido'],
      // Una categoría larga dice lo suyo, no que el nombre pasa de 120 letras.
      [7, 'categoria_invalida'],
    ]);
    expect(textoErrorFila('categoria_invalida')).toBe('La categoría pasa de 80 letras');
    expect(r.nuevos.map((f) => [f.nombre, f.codigo])).toEqual([['Dos espacios', '12']]);
  });

  it('contra el catálogo: por código, por nombre, paquetes y nombres de varios', () => {
    const catalogo = [
      producto({ id: 'p1', nombre: 'Refresco', codigo: '111', precioCentavos: 1800, costoCentavos: 1200 }),
      producto({ id: 'p2', nombre: 'Café', precioCentavos: 5000, presentaciones: [{ codigo: 'CAJA1' }] }),
      producto({ id: 'p3', nombre: 'Jabón' }),
      producto({ id: 'p4', nombre: 'jabon' }),
      producto({ id: 'p5', nombre: 'Leche', codigo: '555' }),
    ];
    const r = revisarImportacion(
      [
        fila({ renglon: 2, nombre: 'Refresco de cola', codigo: '111', precioCentavos: 1800, costoCentavos: 1300 }),
        fila({ renglon: 3, nombre: 'cafe', precioCentavos: 5500 }),
        fila({ renglon: 4, nombre: 'Caja de café', codigo: 'CAJA1' }),
        fila({ renglon: 5, nombre: 'Jabón' }),
        fila({ renglon: 6, nombre: 'Leche', codigo: '999' }),
        fila({ renglon: 7, nombre: 'Otro refresco', codigo: '111' }),
        fila({ renglon: 8, nombre: 'Café', codigo: '222' }),
        fila({ renglon: 9, nombre: 'Refresco' }),
      ],
      catalogo,
    );
    expect(r.existentes.map((e) => [e.fila.renglon, e.articuloId, e.cambiaPrecio, e.cambiaCosto])).toEqual([
      [2, 'p1', false, true],
      [3, 'p2', true, false],
    ]);
    // "Leche" con otro código no empareja con la que ya tiene código: es nueva.
    expect(r.nuevos.map((f) => f.renglon)).toEqual([6]);
    expect(r.errores.map((e) => [e.renglon, e.codigo])).toEqual([
      [4, 'codigo_de_paquete'],
      [5, 'nombre_de_varios'],
      [7, 'repetido_en_archivo'],
      // Un renglón anterior con ese nombre venía sin código.
      [8, 'repetido_en_archivo'],
      // El mismo producto ya lo tomó el renglón 2 por su código.
      [9, 'nombre_de_varios'],
    ]);
  });
});
