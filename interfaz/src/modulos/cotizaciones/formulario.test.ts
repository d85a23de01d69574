// Leer el formulario del editor y la vista previa con productos que ya no se venden.
import { describe, expect, it } from 'vitest';
import type { ArticuloParaVenta } from '../ventas';
import { leerFormularioCotizacion, previsualizarCotizacion, type FormularioCotizacion, type RenglonFormulario } from './formulario';
import type { RenglonCotizacion } from './tipos';

const articulo = (id: string, extra: Partial<ArticuloParaVenta> = {}): ArticuloParaVenta => ({
  id,
  nombre: id,
  precioCentavos: 1000,
  costoCentavos: null,
  llevaIva: false,
  permiteFraccion: false,
  categoriaId: null,
  anuladoEn: null,
  existenciaMilesimas: 0,
  presentaciones: [{ id: 'caja', nombre: 'Caja', factorMilesimas: 12000, precioCentavos: null }],
  preciosCantidad: [],
  preciosLista: [],
  ...extra,
});
const articulos = new Map([
  ['pieza', articulo('pieza')],
  ['kilo', articulo('kilo', { permiteFraccion: true })],
]);
const renglon = (clave: string, articuloId: string, cantidad: string, presentacionId: string | null = null): RenglonFormulario => ({
  clave,
  id: null,
  articuloId,
  presentacionId,
  cantidad,
});
const form = (renglones: RenglonFormulario[], extra: Partial<FormularioCotizacion> = {}): FormularioCotizacion => ({
  clienteId: null,
  nombreCliente: '',
  vigenteHasta: '2025-03-10',
  nota: '',
  renglones,
  ...extra,
});

describe('leerFormularioCotizacion', () => {
  it.each([
    ['0', 'pieza', null, 'Escribe cuántas, como 2.'],
    ['dos', 'pieza', null, 'Escribe cuántas, como 2.'],
    ['1.5', 'pieza', null, 'Solo piezas completas.'],
    ['1.5', 'pieza', 'caja', 'Solo paquetes completos.'],
    ['1e3', 'kilo', null, 'Escribe cuántas, como 2.'],
  ])('"%s" de %s (paquete %s): %s', (cantidad, articuloId, paquete, error) => {
    const r = leerFormularioCotizacion(form([renglon('a', articuloId, cantidad, paquete)]), articulos);
    expect(r).toEqual({ ok: false, errores: { renglones: { a: error } } });
  });

  it('sin renglones ni vigencia marca los dos', () => {
    expect(leerFormularioCotizacion(form([], { vigenteHasta: '' }), articulos)).toEqual({
      ok: false,
      errores: { productos: 'Agrega al menos un producto.', vigencia: 'Elige hasta cuándo vale.', renglones: {} },
    });
  });

  it('manda paquetes como número de paquetes, milésimas sueltas, el nombre solo sin cliente y vacíos como null', () => {
    const r = leerFormularioCotizacion(
      form([renglon('a', 'kilo', '1.25'), renglon('b', 'pieza', '3', 'caja')], { nombreCliente: '  Don Beto ', nota: '   ' }),
      articulos,
    );
    expect(r).toEqual({
      ok: true,
      datos: {
        clienteId: null,
        nombreCliente: 'Don Beto',
        vigenteHasta: '2025-03-10',
        nota: null,
        renglones: [
          { id: null, articuloId: 'kilo', presentacionId: null, cantidad: 1250 },
          { id: null, articuloId: 'pieza', presentacionId: 'caja', cantidad: 3 },
        ],
      },
    });
    const conCliente = leerFormularioCotizacion(form([renglon('a', 'pieza', '1')], { clienteId: 'x', nombreCliente: 'Se ignora' }), articulos);
    expect(conCliente.ok && conCliente.datos.nombreCliente).toBeNull();
  });
});

describe('previsualizarCotizacion', () => {
  const guardado: RenglonCotizacion = {
    id: 'g',
    negocioId: 'n',
    cotizacionId: 'c',
    articuloId: 'retirado',
    nombreArticulo: 'Retirado',
    cantidadMilesimas: 2000,
    precioUnitarioCentavos: 700,
    presentacion: null,
    importeCentavos: 1400,
    ivaPuntosBase: 0,
    anuladoEn: null,
    anuladoPor: null,
    motivoAnulacion: null,
    creadoEn: '2025-03-01T00:00:00.000Z',
  };

  it('un producto que ya no se vende conserva su precio guardado; una cantidad ilegible no tiene precio ni suma', () => {
    const v = previsualizarCotizacion({
      renglones: [{ ...renglon('g', 'retirado', '2'), id: 'g' }, renglon('x', 'pieza', 'abc'), renglon('c', 'pieza', '2', 'caja')],
      articulos,
      guardados: [guardado],
      listaPreciosId: null,
      preciosDeHoy: true,
    });
    expect(v.renglones).toEqual({
      g: { precioCentavos: 700, importeCentavos: 1400, respetado: false },
      x: null,
      // Una caja sin precio propio: lo que cuestan sus 12 piezas.
      c: { precioCentavos: 12000, importeCentavos: 24000, respetado: false },
    });
    expect(v.totalCentavos).toBe(25400);
  });

  it('un producto nuevo que no está en el catálogo no tiene precio', () => {
    const v = previsualizarCotizacion({ renglones: [renglon('n', 'otro', '1')], articulos, guardados: [], listaPreciosId: null, preciosDeHoy: false });
    expect(v).toEqual({ renglones: { n: null }, totalCentavos: 0, algunoRespetado: false });
  });
});
