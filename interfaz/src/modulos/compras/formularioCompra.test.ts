import { describe, expect, it } from 'vitest';
import type { ArticuloCatalogo } from '../inventario';
import { ErrorCamposCompra, leerFormularioCompra, type EstadoFormularioCompra, type LineaFormularioCompra } from './formularioCompra';
import { lineaNueva } from './pantallas/FormularioCompra';
import { textoAbonoGuardado } from './pantallas/PantallaProveedores';
import { textoAnularCompra } from './pantallas/PantallaRecibirCompra';
import { productosDelPedido, textoLugar } from './pantallas/PantallaSugerenciaCompra';

const proveedores = [
  { id: 'p1', nombre: 'Central de Abasto' },
  { id: 'p2', nombre: 'Sabritas' },
];
const linea = (cambios: Partial<LineaFormularioCompra> = {}): LineaFormularioCompra => ({
  clave: 'l1',
  renglonId: null,
  articuloId: 'a',
  presentacionId: '',
  cantidad: '2',
  costo: '10.00',
  caducidad: '',
  precioNuevo: '',
  ...cambios,
});
const estado = (cambios: Partial<EstadoFormularioCompra> = {}): EstadoFormularioCompra => ({
  proveedor: '',
  fecha: '2025-03-03',
  formaPago: 'efectivo',
  saleDeCaja: true,
  nota: '',
  lineas: [linea()],
  ...cambios,
});
const marco = { proveedores, permiteFraccion: (id: string) => id !== 'pieza', cajaAbierta: true };

function errores(e: EstadoFormularioCompra, m = marco): Record<string, string> {
  try {
    leerFormularioCompra(e, m);
    return {};
  } catch (x) {
    if (x instanceof ErrorCamposCompra) {
      expect(x.codigo).toBe('revisar_campos');
      return x.errores;
    }
    throw x;
  }
}

describe('leerFormularioCompra', () => {
  it('usa el proveedor escrito en otras mayúsculas y da de alta un nombre nuevo', () => {
    expect(leerFormularioCompra(estado({ proveedor: ' central de abasto ' }), marco)).toMatchObject({ proveedorId: 'p1', proveedorNuevo: null });
    expect(leerFormularioCompra(estado({ proveedor: 'Don Pepe' }), marco)).toMatchObject({ proveedorId: null, proveedorNuevo: 'Don Pepe' });
    expect(leerFormularioCompra(estado(), marco)).toMatchObject({ proveedorId: null, proveedorNuevo: null });
  });

  it('marca cada campo con su texto', () => {
    expect(errores(estado({ formaPago: 'credito' }))).toEqual({ proveedor: 'A crédito, escribe a quién se le debe.' });
    expect(errores(estado({ lineas: [] }))).toEqual({ lineas: 'Agrega al menos un producto.' });
    expect(errores(estado({ lineas: [linea({ cantidad: '0' })] }))).toEqual({ 'l1.cantidad': 'Escribe cuántas, como 2.' });
    expect(errores(estado({ lineas: [linea({ cantidad: '1.5', presentacionId: 'caja' })] }))).toEqual({ 'l1.cantidad': 'Solo cajas completas.' });
    expect(errores(estado({ lineas: [linea({ cantidad: '1.5', articuloId: 'pieza' })] }))).toEqual({ 'l1.cantidad': 'Solo piezas completas.' });
    expect(errores(estado({ lineas: [linea({ costo: ' ' })] }))).toEqual({ 'l1.costo': 'Escribe cuánto te costó.' });
    expect(errores(estado({ lineas: [linea({ costo: '4.795' })] }))).toEqual({ 'l1.costo': 'Usa solo dos decimales, como 4.79.' });
    expect(errores(estado({ lineas: [linea({ precioNuevo: 'doce' })] }))).toEqual({ 'l1.precio': 'Escribe solo números, como 12.50.' });
  });

  it('pasa cajas enteras, milésimas sueltas y con la caja cerrada no sale de la caja', () => {
    const leida = leerFormularioCompra(
      estado({
        nota: '  Pagar el viernes ',
        lineas: [linea({ presentacionId: 'caja', cantidad: '3' }), linea({ clave: 'l2', cantidad: '1.5', costo: '23.33', precioNuevo: '30', caducidad: '2025-06-01' })],
      }),
      { ...marco, cajaAbierta: false },
    );
    expect(leida).toMatchObject({
      saleDeCaja: false,
      nota: 'Pagar el viernes',
      renglones: [
        { presentacionId: 'caja', cantidad: 3, costoCentavos: 1000, caducidad: null },
        { presentacionId: null, cantidad: 1500, costoCentavos: 2333, caducidad: '2025-06-01' },
      ],
      preciosNuevos: [{ articuloId: 'a', precioCentavos: 3000 }],
    });
    expect(leerFormularioCompra(estado({ formaPago: 'transferencia' }), marco).saleDeCaja).toBe(false);
  });
});

const articulo = (cambios: Partial<ArticuloCatalogo> = {}): ArticuloCatalogo =>
  ({
    id: 'a',
    nombre: 'Refresco',
    costoCentavos: 700,
    unidadAbreviatura: null,
    presentaciones: [
      { id: 'six', nombre: 'Six', factorMilesimas: 6000, codigo: '222', precioCentavos: null, costoCentavos: null, seVende: true },
      { id: 'caja', nombre: 'Caja', factorMilesimas: 24000, codigo: '111', precioCentavos: null, costoCentavos: 15000, seVende: true },
    ],
    ...cambios,
  }) as ArticuloCatalogo;

describe('línea nueva', () => {
  it('empieza en el primer empaque con costo, con el costo de la última compra en un empaque de ese nombre', () => {
    const ultimo = { fecha: '2025-03-01', proveedor: null, costoCentavos: 16000, costoUnidadCentavos: 667, presentacionNombre: 'Caja' };
    expect(lineaNueva('x', articulo(), ultimo)).toMatchObject({ presentacionId: 'caja', cantidad: '1', costo: '160.00' });
    expect(lineaNueva('x', articulo(), { ...ultimo, presentacionNombre: null })).toMatchObject({ presentacionId: 'caja', costo: '150.00' });
    // Escaneado el código del six: ese empaque, sin costo propio, toma la última compra si fue en six.
    expect(lineaNueva('x', articulo(), undefined, 'six')).toMatchObject({ presentacionId: 'six', costo: '' });
    expect(lineaNueva('x', articulo(), undefined, 'caja')).toMatchObject({ presentacionId: 'caja', costo: '150.00' });
  });
  it('sin empaque con costo va suelta con la última compra suelta o el costo del producto', () => {
    const sin = articulo({ presentaciones: [] });
    expect(lineaNueva('x', sin, undefined)).toMatchObject({ presentacionId: '', costo: '7.00' });
    expect(lineaNueva('x', sin, { fecha: '2025-03-01', proveedor: null, costoCentavos: 650, costoUnidadCentavos: 650, presentacionNombre: null })).toMatchObject({
      costo: '6.50',
    });
  });
});

describe('textos de las pantallas de compras', () => {
  it('el diálogo de anular dice qué regresa', () => {
    expect(textoAnularCompra({ formaPago: 'efectivo', saleDeCaja: true })).toBe(
      'No se borra: queda en la lista como anulada. Lo que entró sale del inventario. El dinero regresa a la caja abierta de hoy.',
    );
    expect(textoAnularCompra({ formaPago: 'credito', saleDeCaja: false })).toBe(
      'No se borra: queda en la lista como anulada. Lo que entró sale del inventario. La deuda con el proveedor se cancela.',
    );
  });
  it('el aviso del abono', () => {
    expect(textoAbonoGuardado('Sabritas', 0)).toBe('Listo. Ya no le debes nada a Sabritas.');
    expect(textoAbonoGuardado('Sabritas', 15400)).toBe('Listo. Ahora le debes $154.00 a Sabritas.');
  });
  it('el lugar de compra y los productos del pedido', () => {
    const b = { proveedorId: 'p2', proveedor: 'B', fecha: '2025-03-02', costoUnidadCentavos: 900, costoCentavos: 21600, presentacionNombre: 'Caja' };
    const a = { proveedorId: 'p1', proveedor: 'A', fecha: '2025-03-03', costoUnidadCentavos: 1100, costoCentavos: 1100, presentacionNombre: null };
    expect(textoLugar(b, null)).toBe('B: $9.00 por pza ($216.00 la caja) · 02/03/2025');
    const sugeridos = [
      { articulo: articulo({ id: 'x' }), lugares: [b, a] },
      { articulo: articulo({ id: 'nunca' }), lugares: [] },
    ];
    const deA = productosDelPedido(sugeridos, 'p1');
    expect([deA.lista.map((s) => s.articulo.id), [...deA.marcados]]).toEqual([['x'], []]);
    const deB = productosDelPedido(sugeridos, 'p2');
    expect([...deB.marcados]).toEqual(['x']);
    const otra = productosDelPedido(sugeridos, '');
    expect([otra.lista.length, [...otra.marcados]]).toEqual([2, ['nunca']]);
  });
});
