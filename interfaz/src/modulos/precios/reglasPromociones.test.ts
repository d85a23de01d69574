import { describe, expect, it } from 'vitest';
import { ErrorDominio } from '../../nucleo';
import {
  describirPromocion,
  estadoPromocion,
  filtrarPromociones,
  precioConPorcentaje,
  precioDeDescuento,
  textoFechasPromocion,
  textoTicketsDelMes,
  validarPromocion,
} from './reglasPromociones';
import { revisarProductosPromocion, type LectorCatalogoPromociones } from './operacionesPromociones';
import type { ArticuloPromocion, DatosPromocion, PromocionConDetalle } from './tipos';

const HOY = '2025-03-10';

function codigoDe(fn: () => unknown): string {
  try {
    fn();
  } catch (e) {
    if (e instanceof ErrorDominio) return `${e.codigo}: ${e.message}`;
    throw e;
  }
  return 'ok';
}

async function codigoAsincrono(p: Promise<unknown>): Promise<string> {
  try {
    await p;
  } catch (e) {
    if (e instanceof ErrorDominio) return e.codigo;
    throw e;
  }
  return 'ok';
}

const vacia: DatosPromocion = {
  nombre: 'Promo',
  clase: 'descuento',
  alcance: null,
  articuloId: null,
  categoriaId: null,
  porcentajePuntosBase: null,
  precioCentavos: null,
  llevaPiezas: null,
  pagaPiezas: null,
  inicio: HOY,
  fin: null,
  productos: [],
};

const descuento = (p: Partial<DatosPromocion> = {}): DatosPromocion => ({
  ...vacia,
  alcance: 'articulo',
  articuloId: 'refresco',
  porcentajePuntosBase: 1500,
  ...p,
});
const tresPorDos = (p: Partial<DatosPromocion> = {}): DatosPromocion => ({
  ...vacia,
  clase: 'lleva_paga',
  articuloId: 'jabon',
  llevaPiezas: 3,
  pagaPiezas: 2,
  ...p,
});
const miembros = (n: number, cantidad = 1000) => Array.from({ length: n }, (_, i) => ({ articuloId: `p${i}`, cantidadMilesimas: cantidad }));
const combo = (p: Partial<DatosPromocion> = {}): DatosPromocion => ({
  ...vacia,
  clase: 'combo',
  precioCentavos: 3000,
  productos: miembros(2),
  ...p,
});

describe('estadoPromocion', () => {
  const p = { anuladoEn: null, fin: '2025-03-10', pausada: false, inicio: '2025-03-05' };
  it.each([
    ['vigente el día de su fin', p, '2025-03-10', 'vigente'],
    ['terminada al día siguiente', p, '2025-03-11', 'terminada'],
    ['programada antes del inicio', p, '2025-03-04', 'programada'],
    ['en pausa dentro de sus fechas', { ...p, pausada: true }, '2025-03-06', 'pausada'],
    ['en pausa y ya pasada: terminada', { ...p, pausada: true }, '2025-03-12', 'terminada'],
    ['anulada gana a todo', { ...p, anuladoEn: '2025-03-06T10:00:00.000Z', pausada: true }, '2025-03-12', 'anulada'],
    ['sin fin sigue vigente', { ...p, fin: null }, '2030-01-01', 'vigente'],
  ])('%s', (_caso, promocion, dia, estado) => {
    expect(estadoPromocion(promocion, dia)).toBe(estado);
  });
});

describe('precios de un descuento', () => {
  it.each([
    [1001, 1500, 851],
    [999, 2000, 800],
    [50, 9900, 1],
    [1, 100, 1],
    [0, 5000, 1],
    [Number.MAX_SAFE_INTEGER, 1, 9006298534815517],
  ])('%i con %i puntos base queda en %i', (precio, pb, esperado) => {
    expect(precioConPorcentaje(precio, pb)).toBe(esperado);
  });

  const articulo = { id: 'refresco', categoriaId: 'bebidas', precioCentavos: 1000 };
  it.each<[string, Partial<DatosPromocion>, number | null]>([
    ['a toda la tienda', { alcance: 'todo', articuloId: null }, 850],
    ['a su categoría', { alcance: 'categoria', articuloId: null, categoriaId: 'bebidas' }, 850],
    ['a otra categoría', { alcance: 'categoria', articuloId: null, categoriaId: 'limpieza' }, null],
    ['a otro producto', { articuloId: 'pan' }, null],
    ['a un precio fijo', { porcentajePuntosBase: null, precioCentavos: 700 }, 700],
    ['un precio fijo más alto que el normal (lo descarta quien llama)', { porcentajePuntosBase: null, precioCentavos: 1200 }, 1200],
    ['que no es descuento', { clase: 'lleva_paga' }, null],
  ])('%s', (_caso, cambios, esperado) => {
    expect(precioDeDescuento(articulo, { ...descuento(), ...cambios })).toBe(esperado);
    if (cambios.alcance === 'categoria') expect(precioDeDescuento({ ...articulo, categoriaId: null }, { ...descuento(), ...cambios })).toBeNull();
  });
});

describe('validarPromocion', () => {
  it.each<[string, DatosPromocion, string]>([
    ['descuento a un producto', descuento(), 'ok'],
    ['descuento a precio fijo', descuento({ porcentajePuntosBase: null, precioCentavos: 800 }), 'ok'],
    ['descuento a una categoría', descuento({ alcance: 'categoria', articuloId: null, categoriaId: 'bebidas' }), 'ok'],
    ['3x2', tresPorDos(), 'ok'],
    ['combo de 10', combo({ productos: miembros(10, 999000) }), 'ok'],
    ['termina hoy', descuento({ fin: HOY }), 'ok'],
    ['nombre en blanco', descuento({ nombre: '   ' }), 'nombre_invalido: Nombre de promoción inválido'],
    ['nombre de 61', descuento({ nombre: 'x'.repeat(61) }), 'nombre_invalido: Nombre de promoción inválido'],
    ['inicio que no existe', descuento({ inicio: '2025-02-30' }), 'fechas_promocion: Fechas de promoción inválidas'],
    ['fin antes del inicio', descuento({ inicio: '2025-03-12', fin: '2025-03-11' }), 'fechas_promocion: Fechas de promoción inválidas'],
    ['fin antes de hoy', descuento({ inicio: '2025-03-01', fin: '2025-03-09' }), 'fechas_promocion: Fechas de promoción inválidas'],
    ['descuento sin alcance', descuento({ alcance: null }), 'promocion_invalida: Falta a qué se aplica'],
    ['descuento sin producto', descuento({ articuloId: null }), 'promocion_invalida: Falta el producto'],
    ['descuento con producto y categoría', descuento({ categoriaId: 'x' }), 'promocion_invalida: No va categoriaId en esta clase de promoción'],
    ['descuento sin categoría', descuento({ alcance: 'categoria', articuloId: null }), 'promocion_invalida: Falta la categoría'],
    ['descuento a todo con producto', descuento({ alcance: 'todo' }), 'promocion_invalida: No va articuloId en esta clase de promoción'],
    [
      'descuento con porcentaje y precio',
      descuento({ precioCentavos: 800 }),
      'promocion_invalida: Es en porcentaje o a un precio, uno de los dos',
    ],
    ['descuento sin ninguno', descuento({ porcentajePuntosBase: null }), 'promocion_invalida: Es en porcentaje o a un precio, uno de los dos'],
    [
      'precio fijo a una categoría',
      descuento({ alcance: 'categoria', articuloId: null, categoriaId: 'b', porcentajePuntosBase: null, precioCentavos: 800 }),
      'promocion_invalida: El precio fijo es solo para un producto',
    ],
    ['porcentaje de 99.01', descuento({ porcentajePuntosBase: 9901 }), 'promocion_invalida: Número fuera de rango: 9901'],
    ['porcentaje con fracción', descuento({ porcentajePuntosBase: 12.5 }), 'promocion_invalida: Número fuera de rango: 12.5'],
    ['descuento con piezas', descuento({ llevaPiezas: 3 }), 'promocion_invalida: No va llevaPiezas en esta clase de promoción'],
    ['descuento con combo', descuento({ productos: miembros(2) }), 'promocion_invalida: Un descuento no es combo'],
    ['3x3', tresPorDos({ pagaPiezas: 3 }), 'promocion_invalida: Número fuera de rango: 3'],
    ['lleva 101', tresPorDos({ llevaPiezas: 101 }), 'promocion_invalida: Número fuera de rango: 101'],
    ['paga 0', tresPorDos({ pagaPiezas: 0 }), 'promocion_invalida: Número fuera de rango: 0'],
    ['3x2 sin producto', tresPorDos({ articuloId: null }), 'promocion_invalida: Falta el producto'],
    ['3x2 con precio', tresPorDos({ precioCentavos: 100 }), 'promocion_invalida: No va precioCentavos en esta clase de promoción'],
    ['3x2 con combo', tresPorDos({ productos: miembros(2) }), 'promocion_invalida: Un 3x2 no es combo'],
    ['combo de 1', combo({ productos: miembros(1) }), 'promocion_invalida: Un combo lleva de 2 a 10 productos'],
    ['combo de 11', combo({ productos: miembros(11) }), 'promocion_invalida: Un combo lleva de 2 a 10 productos'],
    ['combo con 1.5 piezas', combo({ productos: miembros(2, 1500) }), 'promocion_invalida: En un combo van piezas enteras'],
    ['combo con 1000 piezas', combo({ productos: miembros(2, 1_000_000) }), 'promocion_invalida: Número fuera de rango: 1000000'],
    ['combo con 0 piezas', combo({ productos: miembros(2, 0) }), 'promocion_invalida: Número fuera de rango: 0'],
    [
      'combo con un producto repetido',
      combo({ productos: [...miembros(2), { articuloId: 'p0', cantidadMilesimas: 2000 }] }),
      'promocion_invalida: Producto repetido en el combo',
    ],
    ['combo sin precio', combo({ precioCentavos: null }), 'promocion_invalida: Número fuera de rango: null'],
    ['combo con producto propio', combo({ articuloId: 'x' }), 'promocion_invalida: No va articuloId en esta clase de promoción'],
    ['otra clase', { ...descuento(), clase: 'regalo' as never }, 'promocion_invalida: Clase de promoción inválida'],
  ])('%s', (_caso, datos, esperado) => {
    expect(codigoDe(() => validarPromocion(datos, HOY))).toBe(esperado);
  });

  it('deja el nombre recortado y de cada miembro solo producto y cantidad', () => {
    const datos = combo({ nombre: '  Desayuno  ', productos: miembros(2).map((m) => ({ ...m, id: 'sobra', nombre: 'x' })) });
    const v = validarPromocion(datos, HOY);
    expect(v.nombre).toBe('Desayuno');
    expect(v.productos).toEqual(miembros(2));
  });
});

describe('revisarProductosPromocion', () => {
  const productos: Record<string, ArticuloPromocion> = {
    refresco: { id: 'refresco', nombre: 'Refresco', precioCentavos: 1800, categoriaId: null, permiteFraccion: false },
    pan: { id: 'pan', nombre: 'Pan', precioCentavos: 1500, categoriaId: null, permiteFraccion: false },
    queso: { id: 'queso', nombre: 'Queso', precioCentavos: 12000, categoriaId: null, permiteFraccion: true },
  };
  const catalogo: LectorCatalogoPromociones = {
    buscarArticuloPromocion: async (_n, id) => productos[id] ?? null,
    existeCategoria: async (_n, id) => id === 'bebidas',
  };
  const revisar = (datos: DatosPromocion) => codigoAsincrono(revisarProductosPromocion('n', validarPromocion(datos, HOY), catalogo));
  const parDe = (a: string, b: string, piezasA = 1) => [
    { articuloId: a, cantidadMilesimas: piezasA * 1000 },
    { articuloId: b, cantidadMilesimas: 1000 },
  ];

  it.each<[string, DatosPromocion, string]>([
    ['un porcentaje no se compara con el precio', descuento({ articuloId: 'pan', porcentajePuntosBase: 1 }), 'ok'],
    ['precio fijo igual al normal', descuento({ articuloId: 'pan', porcentajePuntosBase: null, precioCentavos: 1500 }), 'promocion_no_rebaja'],
    ['precio fijo menor', descuento({ articuloId: 'pan', porcentajePuntosBase: null, precioCentavos: 1499 }), 'ok'],
    ['producto que no existe', descuento({ articuloId: 'nada' }), 'producto_no_encontrado'],
    ['categoría que no existe', descuento({ alcance: 'categoria', articuloId: null, categoriaId: 'otra' }), 'categoria_no_encontrada'],
    ['3x2 de un producto a granel', tresPorDos({ articuloId: 'queso' }), 'promocion_a_granel'],
    ['combo con un miembro a granel', combo({ productos: parDe('pan', 'queso') }), 'promocion_a_granel'],
    ['combo con un miembro que no existe', combo({ productos: parDe('pan', 'nada') }), 'producto_no_encontrado'],
    ['combo igual a lo suelto', combo({ precioCentavos: 3300, productos: parDe('refresco', 'pan') }), 'promocion_no_rebaja'],
    ['combo un centavo abajo', combo({ precioCentavos: 3299, productos: parDe('refresco', 'pan') }), 'ok'],
    ['combo con 2 refrescos', combo({ precioCentavos: 5099, productos: parDe('refresco', 'pan', 2) }), 'ok'],
  ])('%s', async (_caso, datos, esperado) => {
    expect(await revisar(datos)).toBe(esperado);
  });
});

describe('textos de las tarjetas', () => {
  const detalle = (p: Partial<PromocionConDetalle>): PromocionConDetalle => ({
    ...descuento(),
    id: 'p',
    negocioId: 'n',
    pausada: false,
    anuladoEn: null,
    creadoEn: '2025-03-01T10:00:00.000Z',
    articuloNombre: 'Refresco',
    articuloPrecioCentavos: 1800,
    categoriaNombre: null,
    productos: [],
    ...p,
  });

  it.each<[Partial<PromocionConDetalle>, string]>([
    [{}, '15% menos en Refresco'],
    [{ porcentajePuntosBase: 1250 }, '12.5% menos en Refresco'],
    [{ porcentajePuntosBase: null, precioCentavos: 1550 }, 'A $15.50 en Refresco'],
    [{ alcance: 'todo', articuloNombre: null }, '15% menos en toda la tienda'],
    [{ alcance: 'categoria', categoriaNombre: 'Bebidas' }, '15% menos en Bebidas'],
    [{ alcance: 'categoria', categoriaNombre: null }, '15% menos en una categoría'],
    [{ articuloNombre: null }, '15% menos en un producto'],
    [{ clase: 'lleva_paga', llevaPiezas: 3, pagaPiezas: 2, articuloNombre: 'Jabón' }, 'Lleva 3, paga 2: Jabón'],
    [
      {
        clase: 'combo',
        precioCentavos: 3000,
        productos: [
          { id: 'a', articuloId: 'r', cantidadMilesimas: 2000, nombre: 'Refresco' },
          { id: 'b', articuloId: 'p', cantidadMilesimas: 1000, nombre: 'Pan dulce' },
        ],
      },
      '2 Refresco + 1 Pan dulce a $30.00',
    ],
  ])('%j', (cambios, texto) => {
    expect(describirPromocion(detalle(cambios))).toBe(texto);
  });

  it('fechas y tickets del mes', () => {
    expect(textoFechasPromocion({ inicio: '2025-03-01', fin: null })).toBe('Desde el 01/03/2025');
    expect(textoFechasPromocion({ inicio: '2025-03-01', fin: '2025-03-07' })).toBe('Del 01/03/2025 al 07/03/2025');
    expect([0, 1, 4].map(textoTicketsDelMes)).toEqual(['Sin ventas este mes', 'En 1 ticket este mes', 'En 4 tickets este mes']);
  });

  it('las elecciones ordenan por estado y, dentro de cada uno, la más nueva primero', () => {
    const lista = [
      detalle({ id: 'vieja-vigente', creadoEn: '2025-03-01T00:00:00.000Z' }),
      detalle({ id: 'pausada', pausada: true, creadoEn: '2025-03-09T00:00:00.000Z' }),
      detalle({ id: 'programada', inicio: '2025-03-20', creadoEn: '2025-03-02T00:00:00.000Z' }),
      detalle({ id: 'nueva-vigente', creadoEn: '2025-03-05T00:00:00.000Z' }),
      detalle({ id: 'terminada', fin: '2025-03-09', creadoEn: '2025-03-08T00:00:00.000Z' }),
      detalle({ id: 'anulada', anuladoEn: '2025-03-09T00:00:00.000Z', creadoEn: '2025-03-09T00:00:00.000Z' }),
      detalle({ id: 'combo', clase: 'combo', creadoEn: '2025-03-03T00:00:00.000Z' }),
    ];
    const ids = (filtro: Parameters<typeof filtrarPromociones>[1]) => filtrarPromociones(lista, filtro, HOY).map((p) => p.id);
    expect(ids('todas')).toEqual(['nueva-vigente', 'combo', 'vieja-vigente', 'programada', 'pausada']);
    expect(ids('combo')).toEqual(['combo']);
    expect(ids('descuento')).toEqual(['nueva-vigente', 'vieja-vigente', 'programada', 'pausada']);
    expect(ids('terminadas')).toEqual(['terminada', 'anulada']);
    expect(ids('lleva_paga')).toEqual([]);
  });
});
