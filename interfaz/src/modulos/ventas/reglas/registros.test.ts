import { describe, expect, it, vi } from 'vitest';
import { ErrorDominio, type Rastro } from '../../../nucleo';
import { armarRegistrosVenta, armarYGuardarVenta, guardarRegistrosVenta, type EntradaVenta, type GuardadorVenta, type RegistrosVenta } from './registros';

const INSTANTE = '2025-03-01T18:00:00.000Z';

/** Ids que dicen en qué orden se pidieron, y un reloj que cuenta sus lecturas. */
function dependencias() {
  let n = 0;
  const reloj = vi.fn(() => INSTANTE);
  return { generarId: () => `id-${String(++n).padStart(2, '0')}`, reloj };
}

const base: EntradaVenta = {
  negocioId: 'negocio',
  dispositivoId: 'equipo',
  usuarioId: 'cajero',
  sesionCajaId: 'sesion',
  clienteId: 'cliente',
  renglones: [
    { articuloId: 'frijol', nombreArticulo: 'Frijol', cantidadMilesimas: 1500, precioUnitarioCentavos: 3200, costoUnitarioCentavos: 2500 },
    {
      articuloId: 'refresco',
      cantidadMilesimas: 12000,
      precioUnitarioCentavos: 1850,
      ivaPuntosBase: 1600,
      presentacion: { id: 'caja', nombre: 'Caja 12', factorMilesimas: 12000, cantidad: 1, precioCentavos: 20000 },
      promocion: { id: 'promo', ahorroCentavos: 2200, rebajaCentavos: 1000 },
    },
    { articuloId: 'frijol', cantidadMilesimas: 500, precioUnitarioCentavos: 3200 },
  ],
  // 4800 + 19000 + 1600 = 25400.
  pagos: [
    { metodoPago: 'efectivo', recibidoCentavos: 20000 },
    { metodoPago: 'fiado', recibidoCentavos: 5410 },
  ],
};

function errorDe(fn: () => unknown): ErrorDominio {
  try {
    fn();
  } catch (e) {
    if (e instanceof ErrorDominio) return e;
    throw e;
  }
  throw new Error('no lanzó');
}

describe('armarRegistrosVenta', () => {
  it('arma cada registro con un solo instante y los ids en orden de documento', () => {
    const deps = dependencias();
    const r = armarRegistrosVenta({ ...base, cotizacionId: 'cotizacion' }, deps);
    expect(deps.reloj).toHaveBeenCalledTimes(1);

    // La venta, 3 renglones, 2 cobros, 3 movimientos, efectivo, fiado y la cola: 12 ids.
    expect(r.venta).toEqual({
      id: 'id-01',
      negocioId: 'negocio',
      creadoEn: INSTANTE,
      dispositivoId: 'equipo',
      usuarioId: 'cajero',
      totalCentavos: 25400,
      cambioCentavos: 0,
      descuentoCentavos: 0,
      redondeoEfectivoCentavos: 10,
      sesionCajaId: 'sesion',
      clienteId: 'cliente',
      cotizacionId: 'cotizacion',
    });
    expect(r.detalles.map((d) => d.id)).toEqual(['id-02', 'id-03', 'id-04']);
    expect(r.detalles[0]).toEqual({
      id: 'id-02',
      negocioId: 'negocio',
      creadoEn: INSTANTE,
      ventaId: 'id-01',
      articuloId: 'frijol',
      nombreArticulo: 'Frijol',
      cantidadMilesimas: 1500,
      precioUnitarioCentavos: 3200,
      importeCentavos: 4800,
      descuentoCentavos: 0,
      ivaPuntosBase: 0,
      ivaCentavos: 0,
      presentacion: null,
      costoUnitarioCentavos: 2500,
      promocionId: null,
      ahorroCentavos: 0,
    });
    expect(r.detalles[1]).toMatchObject({
      nombreArticulo: null,
      importeCentavos: 19000,
      ivaPuntosBase: 1600,
      // 19000 × 1600 / 11600 = 2620.69.
      ivaCentavos: 2621,
      presentacion: { id: 'caja', nombre: 'Caja 12', factorMilesimas: 12000, cantidad: 1, precioCentavos: 20000 },
      costoUnitarioCentavos: null,
      promocionId: 'promo',
      ahorroCentavos: 2200,
    });

    // El fiado primero; el efectivo al final con lo debido redondeado (19990 → 20000).
    expect(r.cobros).toEqual([
      { id: 'id-05', negocioId: 'negocio', creadoEn: INSTANTE, ventaId: 'id-01', metodoPago: 'fiado', montoCentavos: 5410, recibidoCentavos: 0 },
      { id: 'id-06', negocioId: 'negocio', creadoEn: INSTANTE, ventaId: 'id-01', metodoPago: 'efectivo', montoCentavos: 20000, recibidoCentavos: 20000 },
    ]);

    // Dos renglones del mismo producto: dos movimientos.
    expect(r.movimientos).toEqual([
      { id: 'id-07', negocioId: 'negocio', creadoEn: INSTANTE, articuloId: 'frijol', cantidadMilesimas: -1500, tipo: 'venta', ventaId: 'id-01', usuarioId: 'cajero', motivo: null },
      { id: 'id-08', negocioId: 'negocio', creadoEn: INSTANTE, articuloId: 'refresco', cantidadMilesimas: -12000, tipo: 'venta', ventaId: 'id-01', usuarioId: 'cajero', motivo: null },
      { id: 'id-09', negocioId: 'negocio', creadoEn: INSTANTE, articuloId: 'frijol', cantidadMilesimas: -500, tipo: 'venta', ventaId: 'id-01', usuarioId: 'cajero', motivo: null },
    ]);
    expect(r.movimientoEfectivo).toEqual({
      id: 'id-10',
      negocioId: 'negocio',
      creadoEn: INSTANTE,
      sesionCajaId: 'sesion',
      usuarioId: 'cajero',
      montoCentavos: 20000,
      tipo: 'venta',
      ventaId: 'id-01',
      motivo: null,
    });
    expect(r.movimientoFiado).toEqual({
      id: 'id-11',
      negocioId: 'negocio',
      creadoEn: INSTANTE,
      clienteId: 'cliente',
      usuarioId: 'cajero',
      montoCentavos: 5410,
      tipo: 'cargo',
      ventaId: 'id-01',
      sesionCajaId: 'sesion',
      motivo: null,
      formaPago: null,
      redondeoEfectivoCentavos: 0,
      anulaId: null,
    });
    expect(r.cambioPendiente).toEqual({ id: 'id-12', negocioId: 'negocio', creadoEn: INSTANTE, entidad: 'venta', entidadId: 'id-01', operacion: 'crear' });
  });

  it('sin sesión de caja no hay movimiento de efectivo, aunque se pague en efectivo', () => {
    const r = armarRegistrosVenta({ ...base, sesionCajaId: null, pagos: [{ metodoPago: 'efectivo', recibidoCentavos: 30000 }] }, dependencias());
    expect(r.movimientoEfectivo).toBeNull();
    expect(r.movimientoFiado).toBeNull();
    expect(r.venta).toMatchObject({ sesionCajaId: null, cambioCentavos: 4600, cotizacionId: null });
    expect(r.cambioPendiente.id).toBe('id-09');
  });

  it('con sesión pero sin efectivo tampoco; el fiado guarda la sesión', () => {
    const r = armarRegistrosVenta(
      { ...base, pagos: [{ metodoPago: 'transferencia', recibidoCentavos: 400 }, { metodoPago: 'fiado', recibidoCentavos: 25000 }] },
      dependencias(),
    );
    expect(r.movimientoEfectivo).toBeNull();
    expect(r.movimientoFiado).toMatchObject({ id: 'id-10', montoCentavos: 25000, sesionCajaId: 'sesion' });
    expect(r.venta.redondeoEfectivoCentavos).toBe(0);
  });

  it('la foto del paquete guarda solo sus cinco campos', () => {
    const paquete = { id: 'caja', nombre: 'Caja 12', factorMilesimas: 12000, cantidad: 1, precioCentavos: 20000, costoCentavos: 15000, seVende: true };
    const renglon = { articuloId: 'refresco', cantidadMilesimas: 12000, precioUnitarioCentavos: 1850, presentacion: paquete };
    const r = armarRegistrosVenta({ ...base, renglones: [renglon], pagos: [{ metodoPago: 'transferencia', recibidoCentavos: 20000 }] }, dependencias());
    expect(r.detalles[0]?.presentacion).toStrictEqual({ id: 'caja', nombre: 'Caja 12', factorMilesimas: 12000, cantidad: 1, precioCentavos: 20000 });
  });

  it('el descuento se reparte en los renglones guardados', () => {
    const r = armarRegistrosVenta(
      { ...base, descuento: { tipo: 'monto', centavos: 400 }, pagos: [{ metodoPago: 'transferencia', recibidoCentavos: 25000 }] },
      dependencias(),
    );
    // Pisos de 4800 × 400 / 25400 = 75.6 y 23800 × 400 / 25400 = 374.8.
    expect(r.detalles.map((d) => d.descuentoCentavos)).toEqual([75, 299, 26]);
    expect(r.venta).toMatchObject({ totalCentavos: 25000, descuentoCentavos: 400 });
  });

  it.each([
    ['sin renglones', { renglones: [] }, 'venta_sin_renglones', 'La venta no tiene renglones'],
    [
      'paquetes que no cuadran con la cantidad',
      {
        renglones: [
          {
            articuloId: 'refresco',
            cantidadMilesimas: 23000,
            precioUnitarioCentavos: 1850,
            presentacion: { id: 'caja', nombre: 'Caja', factorMilesimas: 12000, cantidad: 2, precioCentavos: null },
          },
        ],
      },
      'presentacion_invalida',
      'La cantidad no cuadra con los paquetes',
    ],
    [
      'paquetes con fracción',
      {
        renglones: [
          {
            articuloId: 'refresco',
            cantidadMilesimas: 18000,
            precioUnitarioCentavos: 1850,
            presentacion: { id: 'caja', nombre: 'Caja', factorMilesimas: 12000, cantidad: 1.5, precioCentavos: 20000 },
          },
        ],
      },
      'presentacion_invalida',
      'La cantidad no cuadra con los paquetes',
    ],
    [
      'total cero',
      { renglones: [{ articuloId: 'regalo', cantidadMilesimas: 1000, precioUnitarioCentavos: 0 }] },
      'venta_sin_importe',
      'La venta tiene total cero',
    ],
    [
      'fiado sin cliente',
      { clienteId: null, pagos: [{ metodoPago: 'fiado', recibidoCentavos: 25400 }] },
      'fiado_sin_cliente',
      'Falta elegir al cliente',
    ],
  ] as const)('%s', (_nombre, cambios, codigo, mensaje) => {
    const error = errorDe(() => armarRegistrosVenta({ ...base, ...cambios } as EntradaVenta, dependencias()));
    expect([error.codigo, error.message]).toEqual([codigo, mensaje]);
  });

  it.each([
    // Un paquete que no cuadra se revisa antes que el precio del renglón.
    [
      'paquete antes que precio',
      {
        renglones: [
          {
            articuloId: 'x',
            cantidadMilesimas: 1000,
            precioUnitarioCentavos: -1,
            presentacion: { id: 'p', nombre: 'P', factorMilesimas: 2000, cantidad: 1, precioCentavos: null },
          },
        ],
      },
      'presentacion_invalida',
    ],
    // El total cero se ve antes que los pagos.
    [
      'total cero antes que pagos',
      { renglones: [{ articuloId: 'x', cantidadMilesimas: 1000, precioUnitarioCentavos: 0 }], pagos: [] },
      'venta_sin_importe',
    ],
    // Los pagos se revisan antes que el cliente del fiado.
    [
      'pagos antes que cliente',
      { clienteId: null, pagos: [{ metodoPago: 'fiado', recibidoCentavos: 100 }] },
      'cobro_insuficiente',
    ],
    [
      'descuento del ticket',
      { descuento: { tipo: 'monto', centavos: 25400 } },
      'descuento_invalido',
    ],
    [
      'rebaja mayor que el renglón',
      { renglones: [{ articuloId: 'x', cantidadMilesimas: 1000, precioUnitarioCentavos: 100, promocion: { id: 'p', ahorroCentavos: 0, rebajaCentavos: 101 } }] },
      'rebaja_invalida',
    ],
  ] as const)('orden de las revisiones: %s', (_nombre, cambios, codigo) => {
    const deps = dependencias();
    expect(errorDe(() => armarRegistrosVenta({ ...base, ...cambios } as EntradaVenta, deps)).codigo).toBe(codigo);
    // Lo que se rechaza hasta los cobros no llega a leer el reloj.
    expect(deps.reloj).not.toHaveBeenCalled();
  });

  it('un paquete con precio propio también exige una cantidad y un precio por unidad válidos', () => {
    const renglon = {
      articuloId: 'refresco',
      cantidadMilesimas: 12000,
      precioUnitarioCentavos: -5,
      presentacion: { id: 'caja', nombre: 'Caja', factorMilesimas: 12000, cantidad: 1, precioCentavos: 20000 },
    };
    expect(errorDe(() => armarRegistrosVenta({ ...base, renglones: [renglon] }, dependencias())).codigo).toBe('precio_invalido');
  });
});

describe('guardarRegistrosVenta', () => {
  const registros = (): RegistrosVenta =>
    armarRegistrosVenta({ ...base, pagos: [{ metodoPago: 'efectivo', recibidoCentavos: 25400 }] }, dependencias());
  const rastros = [{ bitacora: { id: 'b1' } }, { bitacora: { id: 'b2' } }] as unknown as Rastro[];

  it('pasa los registros y los rastros en su orden y agrega el folio', async () => {
    const guardarVenta = vi.fn<GuardadorVenta['guardarVenta']>(async () => ({ folio: 42 }));
    const r = registros();
    const guardados = await guardarRegistrosVenta(r, { repositorio: { guardarVenta } }, rastros);
    expect(guardarVenta).toHaveBeenCalledWith(r, rastros);
    expect(guardados).toEqual({ ...r, folio: 42 });
  });

  it.each([0, -1, 1.5, '7', null, undefined, Number.NaN, 2 ** 53])('rechaza el folio %s', async (folio) => {
    const repositorio: GuardadorVenta = { guardarVenta: async () => ({ folio }) };
    const promesa = guardarRegistrosVenta(registros(), { repositorio }, []);
    await expect(promesa).rejects.toBeInstanceOf(ErrorDominio);
    await expect(promesa).rejects.toMatchObject({
      codigo: 'folio_invalido',
      message: `El almacenamiento devolvió un folio inválido: ${String(folio)}`,
    });
  });

  it('el error del almacenamiento pasa tal cual', async () => {
    const repositorio: GuardadorVenta = {
      guardarVenta: () => Promise.reject('FOREIGN KEY constraint failed'),
    };
    await expect(guardarRegistrosVenta(registros(), { repositorio }, [])).rejects.toBe('FOREIGN KEY constraint failed');
  });
});

describe('armarYGuardarVenta', () => {
  it('arma y guarda sin rastros', async () => {
    const guardarVenta = vi.fn<GuardadorVenta['guardarVenta']>(async () => ({ folio: 1 }));
    const r = await armarYGuardarVenta(
      { ...base, sesionCajaId: null, pagos: [{ metodoPago: 'efectivo', recibidoCentavos: 25400 }] },
      { repositorio: { guardarVenta }, ...dependencias() },
    );
    expect(guardarVenta).toHaveBeenCalledWith(expect.objectContaining({ venta: r.venta }), []);
    expect(r).toMatchObject({ folio: 1, movimientoEfectivo: null });
  });

  it('una venta rechazada no llega al almacenamiento', async () => {
    const guardarVenta = vi.fn<GuardadorVenta['guardarVenta']>(async () => ({ folio: 1 }));
    await expect(armarYGuardarVenta({ ...base, pagos: [] }, { repositorio: { guardarVenta }, ...dependencias() })).rejects.toMatchObject({
      codigo: 'cobro_insuficiente',
    });
    expect(guardarVenta).not.toHaveBeenCalled();
  });
});
