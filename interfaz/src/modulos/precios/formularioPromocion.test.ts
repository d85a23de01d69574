import { describe, expect, it } from 'vitest';
import { formularioDe, formularioNuevo, leerFormularioPromocion, textosErrorPromocion as t, type CamposFormularioPromocion } from './formularioPromocion';
import type { PromocionConDetalle } from './tipos';

const HOY = '2025-03-10';

const form = (p: Partial<CamposFormularioPromocion> = {}): CamposFormularioPromocion => ({
  ...formularioNuevo(HOY),
  nombre: 'Refresco',
  articuloId: 'refresco',
  porcentaje: '15',
  ...p,
});

describe('leerFormularioPromocion', () => {
  it('un descuento en porcentaje a un producto manda solo sus campos', () => {
    expect(leerFormularioPromocion(form({ nombre: '  Refresco  ', porcentaje: '12.5', precio: '9', fin: '2025-03-16' }))).toEqual({
      errores: null,
      datos: {
        nombre: 'Refresco',
        clase: 'descuento',
        alcance: 'articulo',
        articuloId: 'refresco',
        categoriaId: null,
        porcentajePuntosBase: 1250,
        precioCentavos: null,
        llevaPiezas: null,
        pagaPiezas: null,
        inicio: HOY,
        fin: '2025-03-16',
        productos: [],
      },
    });
  });

  it('a precio fijo manda el precio y no el porcentaje; fuera de un producto siempre va en porcentaje', () => {
    expect(leerFormularioPromocion(form({ rebaja: 'precio', precio: '$15.50' })).datos).toMatchObject({ precioCentavos: 1550, porcentajePuntosBase: null });
    const categoria = leerFormularioPromocion(form({ alcance: 'categoria', categoriaId: 'bebidas', rebaja: 'precio', precio: '15' }));
    expect(categoria.datos).toMatchObject({ alcance: 'categoria', articuloId: null, categoriaId: 'bebidas', porcentajePuntosBase: 1500, precioCentavos: null });
    expect(leerFormularioPromocion(form({ alcance: 'todo' })).datos).toMatchObject({ articuloId: null, categoriaId: null });
  });

  it('un 3x2 y un combo mandan lo suyo', () => {
    expect(leerFormularioPromocion(form({ clase: 'lleva_paga', porcentaje: '15' })).datos).toMatchObject({
      alcance: null,
      articuloId: 'refresco',
      porcentajePuntosBase: null,
      llevaPiezas: 3,
      pagaPiezas: 2,
    });
    const combo = form({
      clase: 'combo',
      articuloId: null,
      precioCombo: '30',
      productos: [
        { articuloId: 'refresco', piezas: '2' },
        { articuloId: 'pan', piezas: ' 1 ' },
      ],
    });
    expect(leerFormularioPromocion(combo).datos).toMatchObject({
      alcance: null,
      articuloId: null,
      precioCentavos: 3000,
      productos: [
        { articuloId: 'refresco', cantidadMilesimas: 2000 },
        { articuloId: 'pan', cantidadMilesimas: 1000 },
      ],
    });
  });

  it.each<[string, Partial<CamposFormularioPromocion>, Partial<Record<string, string>>]>([
    ['nombre en blanco', { nombre: '  ' }, { nombre: t.nombre }],
    ['último día antes del primero', { fin: '2025-03-09' }, { fin: t.fin }],
    ['sin producto', { articuloId: null }, { articulo: t.articulo }],
    ['sin categoría', { alcance: 'categoria', categoriaId: '' }, { categoria: t.categoria }],
    ['porcentaje de 0.5', { porcentaje: '0.5' }, { porcentaje: t.porcentaje }],
    ['porcentaje de 100', { porcentaje: '100' }, { porcentaje: t.porcentaje }],
    ['porcentaje con tres decimales', { porcentaje: '10.125' }, { porcentaje: t.porcentaje }],
    ['precio en cero', { rebaja: 'precio', precio: '0' }, { precio: t.precio }],
    ['precio que no se lee', { rebaja: 'precio', precio: 'diez' }, { precio: t.precio }],
    ['paga lo mismo que lleva', { clase: 'lleva_paga', lleva: '3', paga: '3' }, { piezas: t.piezas }],
    ['lleva 101', { clase: 'lleva_paga', lleva: '101', paga: '2' }, { piezas: t.piezas }],
    ['lleva con fracción', { clase: 'lleva_paga', lleva: '3.5', paga: '2' }, { piezas: t.piezas }],
    ['varios a la vez', { nombre: '', articuloId: null, porcentaje: '' }, { nombre: t.nombre, articulo: t.articulo, porcentaje: t.porcentaje }],
  ])('%s', (_caso, cambios, campos) => {
    expect(leerFormularioPromocion(form(cambios))).toEqual({ datos: null, errores: { campos, miembros: [] } });
  });

  it('un combo de un producto o con piezas que no son enteras marca cada error', () => {
    const uno = form({ clase: 'combo', precioCombo: '30', productos: [{ articuloId: 'pan', piezas: '1' }] });
    expect(leerFormularioPromocion(uno).errores).toEqual({ campos: { productos: t.productos }, miembros: [null] });
    const piezas = form({
      clase: 'combo',
      precioCombo: '',
      productos: [
        { articuloId: 'pan', piezas: '1.5' },
        { articuloId: 'refresco', piezas: '0' },
        { articuloId: 'cafe', piezas: '2' },
      ],
    });
    expect(leerFormularioPromocion(piezas).errores).toEqual({ campos: { precio: t.precio }, miembros: [t.miembro, t.miembro, null] });
  });
});

describe('formularioDe', () => {
  it('una guardada vuelve a leerse igual', () => {
    const p: PromocionConDetalle = {
      id: 'p',
      negocioId: 'n',
      nombre: 'Desayuno',
      clase: 'combo',
      alcance: null,
      articuloId: null,
      categoriaId: null,
      porcentajePuntosBase: null,
      precioCentavos: 4550,
      llevaPiezas: null,
      pagaPiezas: null,
      inicio: '2025-03-01',
      fin: '2025-03-31',
      pausada: true,
      anuladoEn: null,
      creadoEn: '2025-03-01T10:00:00.000Z',
      articuloNombre: null,
      articuloPrecioCentavos: null,
      categoriaNombre: null,
      productos: [
        { id: 'a', articuloId: 'refresco', cantidadMilesimas: 2000, nombre: 'Refresco' },
        { id: 'b', articuloId: 'pan', cantidadMilesimas: 1000, nombre: 'Pan' },
      ],
    };
    const f = formularioDe(p);
    expect(f).toMatchObject({ precioCombo: '45.50', fin: '2025-03-31', productos: [{ articuloId: 'refresco', piezas: '2' }, { articuloId: 'pan', piezas: '1' }] });
    expect(leerFormularioPromocion(f).datos).toMatchObject({
      precioCentavos: 4550,
      productos: [
        { articuloId: 'refresco', cantidadMilesimas: 2000 },
        { articuloId: 'pan', cantidadMilesimas: 1000 },
      ],
    });
    const descuento = formularioDe({ ...p, clase: 'descuento', alcance: 'articulo', articuloId: 'r', precioCentavos: null, porcentajePuntosBase: 1250, productos: [] });
    expect(descuento).toMatchObject({ rebaja: 'porcentaje', porcentaje: '12.5', precio: '' });
  });
});
