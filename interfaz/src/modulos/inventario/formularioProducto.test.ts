// El editor de productos de texto a guardado: los mensajes por campo, el
// resumen de costo y ganancia, y los ayudantes de existencia y búsqueda.
import { describe, expect, it, vi } from 'vitest';
import {
  creadorDeClaves,
  datosDeFormularioProducto,
  estadoExistencia,
  estadoInicialProducto,
  filtrarPorNombreOCodigo,
  normalizarTexto,
  pluralUnidad,
  prepararBusqueda,
  resumenFormularioProducto,
  textoErrorImporte,
  textoExistenciaEnPaquetes,
  unidadPorOmision,
  type EstadoFormularioProducto,
} from './index';

function nuevo(cambios: Partial<EstadoFormularioProducto> = {}): EstadoFormularioProducto {
  return { ...estadoInicialProducto(null, 'u-pieza', creadorDeClaves()), nombre: 'Galletas', precio: '15', ...cambios };
}
const caja = (e: EstadoFormularioProducto, trae: string, costo: string): EstadoFormularioProducto => ({
  ...e,
  compra: 'empaque',
  caja: { ...e.caja, trae, costo },
});

describe('estadoExistencia', () => {
  it.each([
    [0, null, 'rojo', 'Agotado'],
    [-2000, 5000, 'rojo', 'Agotado'],
    [3000, 3000, 'ambar', 'Por acabarse'],
    [4000, 3000, 'verde', 'Bien'],
    [1, null, 'verde', 'Bien'],
  ])('%i con mínimo %s', (existencia, minimo, tono, texto) => {
    expect(estadoExistencia(existencia, minimo)).toEqual({ tono, texto });
  });
});

describe('textoExistenciaEnPaquetes', () => {
  const cajaDe12 = [{ nombre: 'Caja', factorMilesimas: 12000 }, { nombre: 'Six', factorMilesimas: 6000 }];
  it.each([
    [26000, 'pza', cajaDe12, '26 pza (2 × Caja y 2 pza)'],
    [11000, 'pza', cajaDe12, '11 pza'],
    [24000, 'pza', cajaDe12, '24 pza (2 × Caja)'],
    [1500, 'kg', [], '1.5 kg'],
    [13000, null, cajaDe12, '13 (1 × Caja y 1)'],
    [-3000, 'pza', cajaDe12, '-3 pza'],
  ])('%i %s', (milesimas, abreviatura, presentaciones, texto) => {
    expect(textoExistenciaEnPaquetes(milesimas, abreviatura, presentaciones)).toBe(texto);
  });
});

describe('filtrarPorNombreOCodigo', () => {
  it('con la lista preparada, cada tecla normaliza sólo el texto escrito', () => {
    const muchos = Array.from({ length: 2000 }, (_, i) => ({ nombre: `Café ${String(i)}`, codigo: `75${String(i)}` }));
    prepararBusqueda(muchos);
    const normalizar = vi.spyOn(String.prototype, 'normalize');
    try {
      expect(filtrarPorNombreOCodigo(muchos, 'cafe 1999')).toEqual([muchos[1999]]);
      expect(filtrarPorNombreOCodigo(muchos, '751999')).toEqual([muchos[1999]]);
      expect(normalizar.mock.calls.length).toBeLessThanOrEqual(4);
    } finally {
      normalizar.mockRestore();
    }
  });
  const lista = [
    { nombre: 'Café de olla', codigo: '7501000' },
    { nombre: 'Piña en almíbar', codigo: null },
    { nombre: 'Jabón', codigo: '0007501' },
    { nombre: 'PAN DULCE', codigo: 'abc' },
  ];
  it.each([
    ['cafe', ['Café de olla']],
    ['  PINA ', ['Piña en almíbar']],
    ['750', ['Café de olla']],
    ['dulce', ['PAN DULCE']],
    ['ABC', ['PAN DULCE']],
    ['   ', lista.map((a) => a.nombre)],
    ['arroz', []],
  ])('"%s"', (texto, nombres) => {
    expect(filtrarPorNombreOCodigo(lista, texto).map((a) => a.nombre)).toEqual(nombres);
  });
  it('normalizarTexto quita toda marca', () => {
    expect(normalizarTexto('Ñandú ÜÉ')).toBe('nandu ue');
  });
});

describe('datosDeFormularioProducto', () => {
  it.each<[string, Partial<EstadoFormularioProducto>, boolean, Record<string, string>]>([
    ['sin precio', { precio: ' ' }, false, { precio: 'Escribe el precio.' }],
    ['tres decimales', { precio: '12.505' }, false, { precio: 'Usa solo dos decimales, como 4.79.' }],
    ['letras en el costo', { costo: '12x' }, false, { costo: 'Escribe solo números, como 12.50.' }],
    ['mínimo en partes de piezas', { minimo: '2.5' }, false, { minimo: 'Solo piezas completas.' }],
    ['mínimo en partes de kilo', { minimo: '2.5' }, true, {}],
    ['existencia ilegible', { existencia: 'mucho' }, false, { existencia: 'Escribe solo números, como 5.' }],
    ['días con decimales', { tieneCaducidad: true, diasAviso: '7.5' }, false, { diasAviso: 'Escribe los días con números enteros, como 7.' }],
    ['días sin caducidad no se leen', { tieneCaducidad: false, diasAviso: 'x' }, false, {}],
    [
      'escalón sin cantidad',
      { escalones: [{ clave: 'e1', desde: '', precio: '12' }, { clave: 'e2', desde: '', precio: '' }] },
      false,
      { 'e1:desde': 'Escribe desde cuántas, como 12.' },
    ],
    ['escalón sin precio', { escalones: [{ clave: 'e1', desde: '12', precio: '' }] }, false, { 'e1:precio': 'Escribe el precio.' }],
    ['precio de lista ilegible', { preciosLista: { l1: '1.2.3' } }, false, { 'lista:l1': 'Escribe solo números, como 12.50.' }],
  ])('%s', (_, cambios, permiteFraccion, errores) => {
    const r = datosDeFormularioProducto(nuevo(cambios), { permiteFraccion });
    expect(r.errores).toEqual(errores);
    expect(r.guardado === null).toBe(Object.keys(errores).length > 0);
  });

  it('en caja pide lo que trae y su costo, y las cajas completas', () => {
    const e = { ...caja(nuevo(), '0', ''), existenciaCajas: '1.5' };
    expect(datosDeFormularioProducto(e, { permiteFraccion: false }).errores).toEqual({
      cajaTrae: 'Escribe cuántas trae, como 24.',
      cajaCosto: 'Escribe cuánto te cuesta.',
      existenciaCajas: 'Solo cajas completas.',
    });
  });

  it('arma el guardado: la caja primero, vacíos a null, escalones y listas tal como se ven', () => {
    const e = caja(nuevo({ codigo: ' 750 ', existenciaCajas: '2', existencia: '3', tieneCaducidad: true }), '12', '100');
    e.caja = { ...e.caja, nombre: ' ', seVende: true, precio: '' };
    e.empaques = [{ clave: 'p1', id: null, nombre: 'Six', trae: '6', codigo: '', precio: '80', costoCentavos: null, seVende: true }];
    e.escalones = [{ clave: 'e1', desde: '6', precio: '14' }, { clave: 'e2', desde: '0', precio: '13' }];
    e.preciosLista = { l1: '13.50', l2: '' };
    const { guardado } = datosDeFormularioProducto(e, { permiteFraccion: false });
    expect(guardado).toEqual({
      datos: {
        nombre: 'Galletas',
        codigo: ' 750 ',
        categoriaId: null,
        unidadId: 'u-pieza',
        precioCentavos: 1500,
        costoCentavos: 834,
        minimoMilesimas: null,
        llevaIva: true,
        tieneCaducidad: true,
        diasAvisoCaducidad: null,
      },
      presentaciones: [
        { id: null, datos: { nombre: 'Caja', factorMilesimas: 12000, codigo: '', precioCentavos: null, costoCentavos: 10000, seVende: true } },
        { id: null, datos: { nombre: 'Six', factorMilesimas: 6000, codigo: '', precioCentavos: 8000, costoCentavos: null, seVende: true } },
      ],
      existenciaInicialMilesimas: 27000,
      preciosCantidad: [{ desdeMilesimas: 6000, precioCentavos: 1400 }],
      preciosLista: [{ listaPreciosId: 'l1', precioCentavos: 1350 }],
    });
  });
});

describe('resumenFormularioProducto', () => {
  it.each([
    ['100', 417, false],
    ['96', 400, true],
  ])('caja de 24 a $%s', (costo, porUnidad, exacto) => {
    const r = resumenFormularioProducto(caja(nuevo(), '24', costo));
    expect([r.costoUnidadCentavos, r.costoExacto]).toEqual([porUnidad, exacto]);
  });

  it('la ganancia de la caja usa su costo y la de los paquetes el costo de sus piezas', () => {
    const e = caja(nuevo({ precio: '5' }), '24', '96');
    e.caja = { ...e.caja, seVende: true };
    e.empaques = [{ clave: 'p1', id: null, nombre: 'Six', trae: '6', codigo: '', precio: '', costoCentavos: null, seVende: true }];
    e.escalones = [{ clave: 'e1', desde: '12', precio: '3.50' }];
    const r = resumenFormularioProducto(e);
    expect(r.ganancia).toEqual({ gananciaCentavos: 100, porcentajePuntosBase: 2500 });
    expect(r.precioCajaPorPiezas).toBe(12000);
    expect(r.gananciaCaja).toEqual({ gananciaCentavos: 2400, porcentajePuntosBase: 2500 });
    expect(r.empaques.p1).toEqual({ precioCentavos: 3000, ganancia: { gananciaCentavos: 600, porcentajePuntosBase: 2500 } });
    expect(r.escalones.e1).toEqual({ gananciaCentavos: -50, porcentajePuntosBase: -1250 });
  });

  it.each([
    ['2', '3', '12', 27000],
    ['', '', '12', 0],
    ['2', '', '', null],
    ['', 'x', '12', null],
  ])('cajas %s, sueltas %s, trae %s', (cajas, sueltas, trae, total) => {
    const e = { ...caja(nuevo(), trae, '10'), existenciaCajas: cajas, existencia: sueltas };
    expect(resumenFormularioProducto(e).existenciaTotalMilesimas).toBe(total);
  });
});

describe('ayudantes del editor', () => {
  it('textoErrorImporte distingue los decimales de más', () => {
    expect(['$1,234.567', '4.7', 'abc', '12.5.1'].map(textoErrorImporte)).toEqual([
      'Usa solo dos decimales, como 4.79.',
      'Escribe solo números, como 12.50.',
      'Escribe solo números, como 12.50.',
      'Escribe solo números, como 12.50.',
    ]);
  });
  it('la unidad por omisión es pieza, si no la primera entera', () => {
    const kilo = { id: 'k', nombre: 'Kilo', permiteFraccion: true };
    const bolsa = { id: 'b', nombre: 'Bolsa', permiteFraccion: false };
    expect(unidadPorOmision([kilo, bolsa, { id: 'p', nombre: ' PIEZA ', permiteFraccion: false }])).toBe('p');
    expect(unidadPorOmision([kilo, bolsa])).toBe('b');
    expect(unidadPorOmision([kilo])).toBeNull();
    expect([pluralUnidad('pieza'), pluralUnidad('litro'), pluralUnidad('rollo'), pluralUnidad('pan')]).toEqual(['piezas', 'litros', 'rollos', 'panes']);
  });
});
