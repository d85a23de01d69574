import { describe, expect, it } from 'vitest';
import { actualizarProductos, buscarCombos, buscarEnCatalogo, buscarMosaicos, buscarPorCodigo, etiquetaOrigenPrecio, precioMostrado, prepararCatalogo, productosTerminal, quitarPresentacionesNoVendibles } from './catalogo';
import { paquete, producto, promocion } from './ejemplos';

const cafe = producto('cafe', 'Café de olla', 4500, { codigo: '7501000', categoriaId: 'bebidas' });
const refresco = producto('refresco', 'Refresco cola', 1800, {
  codigo: '7502000',
  categoriaId: 'bebidas',
  presentaciones: [paquete('caja', 'Caja 24', 24000, 40000, '17502000'), paquete('six', 'Six pack', 6000, null, '7501000')],
});
const pina = producto('pina', 'Piña miel', 3000, { codigo: null, categoriaId: 'frutas' });
const catalogo = prepararCatalogo([cafe, refresco, pina]);

const claves = (lista: ReturnType<typeof buscarEnCatalogo>) => lista.map((e) => `${e.producto.id}${e.presentacion ? `/${e.presentacion.id}` : ''}`);

describe('buscarEnCatalogo', () => {
  it.each([
    ['sin texto: solo los productos', '', null, ['cafe', 'refresco', 'pina']],
    ['sin texto y con categoría', '', 'frutas', ['pina']],
    ['sin acentos ni mayúsculas', 'PINA', null, ['pina']],
    ['el producto que coincide trae todos sus paquetes', 'refresco', null, ['refresco', 'refresco/caja', 'refresco/six']],
    ['una palabra en el nombre y otra en el código', 'cola 7502', null, ['refresco', 'refresco/caja', 'refresco/six']],
    ['solo el paquete por su nombre y el del producto', 'six cola', null, ['refresco/six']],
    ['solo el paquete por su código', '17502', null, ['refresco/caja']],
    ['la categoría deja fuera lo demás', 'a', 'frutas', ['pina']],
    ['nada coincide', 'leche', null, []],
  ])('%s', (_, texto, categoria, esperado) => {
    expect(claves(buscarEnCatalogo(catalogo, texto, categoria))).toEqual(esperado);
  });
});

describe('buscarEnCatalogo al seguir escribiendo', () => {
  it.each([
    ['afinar de letra en letra hasta un paquete solo', ['c', 'co', 'col', 'cola', 'cola s', 'cola si', 'six cola']],
    ['borrar y volver a empezar con otra cosa', ['refresco', 'refres', '', 'p', 'pi', 'caf']],
    ['una palabra que se vuelve otra', ['caja', 'caja 2', 'cajas', 'olla']],
    ['cambiar de categoría a medio texto', ['a', 'a', 'a']],
  ])('%s: da lo mismo que buscar cada texto desde cero', (_, textos) => {
    const seguido = prepararCatalogo([cafe, refresco, pina]);
    const categorias = [null, 'bebidas', 'frutas'];
    textos.forEach((texto, i) => {
      const categoria = textos.every((t) => t === 'a') ? (categorias[i] ?? null) : null;
      expect(claves(buscarEnCatalogo(seguido, texto, categoria))).toEqual(claves(buscarEnCatalogo(prepararCatalogo([cafe, refresco, pina]), texto, categoria)));
    });
  });
});

describe('buscarMosaicos', () => {
  it.each([
    ['', null],
    ['', 'bebidas'],
    ['a', null],
    ['refresco', null],
    ['six cola', null],
    ['a', 'frutas'],
    ['leche', null],
  ])('"%s" en %s: los primeros y la cuenta de todos, como buscarEnCatalogo', (texto, categoria) => {
    const todos = claves(buscarEnCatalogo(catalogo, texto, categoria));
    for (const maximo of [0, 1, 2, 10]) {
      const r = buscarMosaicos(catalogo, texto, categoria, maximo);
      expect(claves(r.encontrados)).toEqual(todos.slice(0, maximo));
      expect(r.total).toBe(todos.length);
    }
  });
});

describe('buscarPorCodigo', () => {
  it.each([
    ['el código propio de un producto gana al de un paquete de otro que va después', '7501000', 'cafe'],
    ['el código de un paquete', '17502000', 'refresco/caja'],
    ['se recorta', '  7502000 ', 'refresco'],
    ['exacto: un prefijo no basta', '750', null],
    ['vacío no es código', '   ', null],
  ])('%s', (_, texto, esperado) => {
    const e = buscarPorCodigo(catalogo, texto);
    expect(e ? `${e.producto.id}${e.presentacion ? `/${e.presentacion.id}` : ''}` : null).toBe(esperado);
  });

  it('al actualizar la existencia se conservan los códigos y el orden', () => {
    const nuevo = actualizarProductos(catalogo, [{ ...refresco, existenciaMilesimas: 5 }]);
    expect(buscarPorCodigo(nuevo, '17502000')?.producto.existenciaMilesimas).toBe(5);
    expect(nuevo.productos.map((p) => p.id)).toEqual(['cafe', 'refresco', 'pina']);
    expect(nuevo.indice).toBe(catalogo.indice);
  });

  it('al actualizar, el producto nuevo se ve por id, por código y en la búsqueda, y el de antes sigue igual', () => {
    buscarEnCatalogo(catalogo, 'c', null);
    const nuevo = actualizarProductos(catalogo, [{ ...refresco, existenciaMilesimas: 7 }, producto('otro', 'No está', 1)]);
    expect(nuevo.porId.get('refresco')?.existenciaMilesimas).toBe(7);
    expect(buscarPorCodigo(nuevo, '7502000')?.producto.existenciaMilesimas).toBe(7);
    expect(buscarPorCodigo(nuevo, '7501000')).toEqual({ producto: cafe, presentacion: null });
    // Se sigue afinando desde la búsqueda anterior: el índice es el mismo.
    expect(buscarEnCatalogo(nuevo, 'co', null).map((e) => e.producto.existenciaMilesimas)).toEqual([7, 7, 7]);
    expect(nuevo.porId.has('otro')).toBe(false);
    expect(nuevo.porId.size).toBe(3);
    expect([...nuevo.porId.keys()]).toEqual(['cafe', 'refresco', 'pina']);
    expect(catalogo.porId.get('refresco')?.existenciaMilesimas).toBe(refresco.existenciaMilesimas);
  });

  it.each([
    ['otro nombre', { nombre: 'Agua mineral' }, 'mineral', ['refresco', 'refresco/caja', 'refresco/six']],
    ['otro código', { codigo: '999' }, '999', ['refresco', 'refresco/caja', 'refresco/six']],
    ['otra categoría', { categoriaId: 'frutas', categoriaNombre: 'Frutas' }, 'refresco', ['refresco', 'refresco/caja', 'refresco/six']],
  ])('con %s se vuelve a armar el índice', (_, cambio, texto, esperado) => {
    buscarEnCatalogo(catalogo, 're', null);
    const nuevo = actualizarProductos(catalogo, [{ ...refresco, ...cambio }]);
    expect(nuevo.indice).not.toBe(catalogo.indice);
    expect(claves(buscarEnCatalogo(nuevo, texto, null))).toEqual(esperado);
    if ('codigo' in cambio) {
      expect(buscarPorCodigo(nuevo, '999')?.producto.id).toBe('refresco');
      expect(buscarPorCodigo(nuevo, '7502000')).toBeNull();
    }
    if ('categoriaId' in cambio) expect(nuevo.categorias).toEqual([['frutas', 'Frutas']]);
  });
});

describe('catálogo de la terminal', () => {
  it('deja solo los paquetes que se venden y pone la promoción de hoy', () => {
    const conCompra = { ...refresco, presentaciones: [...refresco.presentaciones, { ...paquete('tarima', 'Tarima', 500000, null), seVende: false }] };
    expect(quitarPresentacionesNoVendibles(conCompra).presentaciones.map((p) => p.id)).toEqual(['caja', 'six']);
    const [p] = productosTerminal([cafe], [promocion('p1', { nombre: 'Martes', alcance: 'todo', porcentajePuntosBase: 1000 })], '2025-03-04');
    expect(p?.promocion).toEqual({ promocionId: 'p1', nombre: 'Martes', precioCentavos: 4050 });
  });

  it.each([
    ['suelto con la lista', null, 'l1', 1500],
    ['paquete con precio propio', 'caja', null, 40000],
    ['paquete sin precio: sus piezas a precio de pieza', 'six', 'l1', 9000],
  ])('precio mostrado: %s', (_, paqueteId, lista, esperado) => {
    const p = { ...refresco, preciosLista: [{ listaPreciosId: 'l1', precioCentavos: 1500 }] };
    expect(precioMostrado(p, p.presentaciones.find((x) => x.id === paqueteId) ?? null, lista)).toBe(esperado);
  });

  it.each([
    [{ tipo: 'normal' } as const, 'kg', null],
    [{ tipo: 'lista', listaPreciosId: 'l1' } as const, null, 'Mayoreo'],
    [{ tipo: 'lista', listaPreciosId: 'otra' } as const, null, 'Lista de precios'],
    [{ tipo: 'promocion', promocionId: 'p', nombre: 'Martes' } as const, null, 'Martes'],
    [{ tipo: 'cantidad', desdeMilesimas: 1500 } as const, 'kg', 'Desde 1.5 kg'],
    [{ tipo: 'cantidad', desdeMilesimas: 6000 } as const, null, 'Desde 6'],
  ])('etiqueta de %j', (origen, unidad, esperado) => {
    expect(etiquetaOrigenPrecio(origen, [{ id: 'l1', nombre: 'Mayoreo' }], unidad)).toBe(esperado);
  });

  it('los combos se buscan por nombre, solo vigentes y solo con texto', () => {
    const promos = [
      promocion('c1', { clase: 'combo', nombre: 'Combo desayuno', precioCentavos: 3000 }),
      promocion('c2', { clase: 'combo', nombre: 'Combo comida', precioCentavos: 5000, pausada: true }),
      promocion('d', { clase: 'descuento', nombre: 'Combo falso' }),
    ];
    expect(buscarCombos(promos, 'combo', '2025-03-04').map((p) => p.id)).toEqual(['c1']);
    expect(buscarCombos(promos, '', '2025-03-04')).toEqual([]);
  });
});
