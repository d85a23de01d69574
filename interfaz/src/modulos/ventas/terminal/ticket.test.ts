import { describe, expect, it } from 'vitest';
import { paquete, producto, promocion } from './ejemplos';
import { calcularTicketTerminal, type EntradaTicket } from './ticket';
import type { LineaCarrito } from './tipos';

const L = (articuloId: string, presentacionId: string | null, cantidadMilesimas: number): LineaCarrito => ({ articuloId, presentacionId, cantidadMilesimas });

const refresco = producto('refresco', 'Refresco', 1800, {
  llevaIva: true,
  existenciaMilesimas: 5000,
  presentaciones: [paquete('six', 'Six', 6000, 9500), paquete('par', 'Par', 2000, null)],
});
const pan = producto('pan', 'Pan', 1500);
const porId = new Map([refresco, pan].map((p) => [p.id, p]));
const base: EntradaTicket = { carrito: [], porId, listaPreciosId: null, cotizados: null, promociones: [], hoy: '2025-03-04', ivaPuntosBase: 1600, descuento: null };

describe('calcularTicketTerminal', () => {
  it('se cae lo que ya no se vende: producto fuera del catálogo y paquete que ya no existe', () => {
    const t = calcularTicketTerminal({ ...base, carrito: [L('baja', null, 1000), L('refresco', 'caja-vieja', 1000), L('pan', null, 2000)] });
    expect(t.lineas.map((l) => l.producto.id)).toEqual(['pan']);
    expect(t.cuenta.totalCentavos).toBe(3000);
  });

  it('paquetes: con precio propio, y sin él por sus piezas; lo que quedaría cuenta todo el producto', () => {
    const t = calcularTicketTerminal({ ...base, carrito: [L('refresco', 'six', 1000), L('refresco', 'par', 2000)] });
    expect(t.lineas.map((l) => [l.precioCentavos, l.precioNormalCentavos, l.importeCentavos])).toEqual([
      [9500, 9500, 9500],
      [3600, 3600, 7200],
    ]);
    expect(t.lineas.map((l) => l.quedariaMilesimas)).toEqual([-5000, -5000]);
    expect(t.cuenta.ivaCentavos).toBe(2303);
  });

  it('el combo rebaja los renglones y el ahorro se suma', () => {
    const combo = promocion('combo', {
      clase: 'combo',
      nombre: 'Refresco y pan',
      precioCentavos: 3000,
      productos: [
        { id: 'm1', articuloId: 'refresco', cantidadMilesimas: 1000 },
        { id: 'm2', articuloId: 'pan', cantidadMilesimas: 1000 },
      ],
    });
    const t = calcularTicketTerminal({ ...base, promociones: [combo], carrito: [L('refresco', null, 1000), L('pan', null, 1000)] });
    expect(t.lineas.map((l) => [l.importeCentavos, l.ahorroCentavos, l.promocionId])).toEqual([
      [1637, 163, 'combo'],
      [1363, 137, 'combo'],
    ]);
    expect(t.ahorroCentavos).toBe(300);
    expect(t.cuenta.totalCentavos).toBe(3000);
  });

  it('cotización vigente: respeta un precio más bajo y avisa cuando lleva menos', () => {
    const cotizados = [
      { articuloId: 'refresco', presentacionId: null, cantidadMilesimas: 2000, precioUnitarioCentavos: 1500, presentacionPrecioCentavos: null },
      { articuloId: 'pan', presentacionId: null, cantidadMilesimas: 3000, precioUnitarioCentavos: 1000, presentacionPrecioCentavos: null },
    ];
    const t = calcularTicketTerminal({ ...base, cotizados, carrito: [L('refresco', null, 2000), L('pan', null, 2000)] });
    expect(t.lineas.map((l) => [l.marca, l.precioCentavos])).toEqual([
      ['respetado', 1500],
      ['lleva_menos', 1500],
    ]);
  });

  it('un descuento que ya no cabe se deja de cobrar; otro error sigue', () => {
    const t = calcularTicketTerminal({ ...base, carrito: [L('pan', null, 1000)], descuento: { tipo: 'monto', centavos: 1500 } });
    expect(t.descuento).toBeNull();
    expect(t.cuenta.totalCentavos).toBe(1500);
    const bien = calcularTicketTerminal({ ...base, carrito: [L('pan', null, 2000)], descuento: { tipo: 'porcentaje', puntosBase: 1000 } });
    expect(bien.descuento).toEqual({ tipo: 'porcentaje', puntosBase: 1000 });
    expect(bien.cuenta.totalCentavos).toBe(2700);
    expect(() => calcularTicketTerminal({ ...base, carrito: [L('pan', null, Number.MAX_SAFE_INTEGER)] })).toThrow('demasiado grande');
  });
});
