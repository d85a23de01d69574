// Las reglas de los documentos con muestras pequeñas: cada caso parte de un
// documento válido y le cambia una cosa.
import { describe, expect, it } from 'vitest';
import { crearGeneradorId } from '../../nucleo';
import { entidadesSync, mutabilidadPorEntidad, ordenRestauracion, validarDocumentoSync, type EntidadSync } from './documentos';
import { crearMuestras, EN, vigente, type Datos } from './muestras';

const nuevoId = crearGeneradorId();
const { NEGOCIO, USUARIO, SESION, CLIENTE, ARTICULO, OTRO_ARTICULO, fila, anulado, fiado, proveedor, devolucion, compra: compraMuestra, abono: abonoMuestra, cotizacion: cotizacionMuestra } =
  crearMuestras(nuevoId);

function venta(opciones: { efectivo?: number; fiado?: number; redondeo?: number; total?: number; cantidad?: number } = {}): Datos {
  const cantidad = opciones.cantidad ?? 2000;
  const efectivo = opciones.efectivo ?? 100;
  const cobros: Datos[] = [];
  if (efectivo > 0) cobros.push({ ...fila(), metodoPago: 'efectivo', montoCentavos: efectivo, recibidoCentavos: efectivo });
  if (opciones.fiado) cobros.push({ ...fila(), metodoPago: 'fiado', montoCentavos: opciones.fiado, recibidoCentavos: 0 });
  return {
    ...fila(),
    negocioId: NEGOCIO,
    dispositivoId: nuevoId(),
    usuarioId: USUARIO,
    folio: 1,
    totalCentavos: opciones.total ?? efectivo + (opciones.fiado ?? 0) - (opciones.redondeo ?? 0),
    cambioCentavos: 0,
    descuentoCentavos: 0,
    redondeoEfectivoCentavos: opciones.redondeo ?? 0,
    clienteId: opciones.fiado ? CLIENTE : null,
    sesionCajaId: SESION,
    ...vigente,
    detalles: [
      {
        ...fila(),
        articuloId: ARTICULO,
        nombreArticulo: 'Frijol',
        cantidadMilesimas: cantidad,
        precioUnitarioCentavos: 50,
        importeCentavos: 100,
        descuentoCentavos: 0,
        ivaCentavos: 0,
        ivaPuntosBase: 0,
      },
    ],
    cobros,
    movimientosInventario: [
      { ...fila(), articuloId: ARTICULO, cantidadMilesimas: -cantidad, usuarioId: USUARIO, motivo: null, tipo: 'venta' },
    ],
    movimientosEfectivo:
      efectivo > 0 ? [{ ...fila(), sesionCajaId: SESION, usuarioId: USUARIO, montoCentavos: efectivo, motivo: null, tipo: 'venta' }] : [],
    movimientosFiado: opciones.fiado ? [movimientoFiado('cargo', opciones.fiado)] : [],
  };
}

function movimientoFiado(tipo: string, montoCentavos: number, extra: Datos = {}): Datos {
  return fiado(montoCentavos, tipo, tipo === 'cargo' || tipo === 'abono' ? null : 'Corrección', extra);
}

function anular(v: Datos): Datos {
  const detalles = v.detalles as Datos[];
  const cobros = v.cobros as Datos[];
  const efectivo = cobros.find((c) => c.metodoPago === 'efectivo');
  const fiado = cobros.find((c) => c.metodoPago === 'fiado');
  return {
    ...v,
    ...anulado,
    movimientosInventario: [
      ...(v.movimientosInventario as Datos[]),
      ...detalles.map((d) => ({
        ...fila(),
        articuloId: d.articuloId,
        cantidadMilesimas: d.cantidadMilesimas,
        usuarioId: USUARIO,
        motivo: 'Se cobró dos veces',
        tipo: 'anulacion',
      })),
    ],
    movimientosEfectivo: [
      ...(v.movimientosEfectivo as Datos[]),
      ...(efectivo
        ? [{ ...fila(), sesionCajaId: SESION, usuarioId: USUARIO, montoCentavos: -(efectivo.montoCentavos as number), motivo: 'x', tipo: 'anulacion' }]
        : []),
    ],
    movimientosFiado: [
      ...(v.movimientosFiado as Datos[]),
      ...(fiado ? [movimientoFiado('anulacion', -(fiado.montoCentavos as number))] : []),
    ],
  };
}

const compra = (extra: Datos = {}): Datos => compraMuestra('credito', extra);

function movimientoProveedor(tipo: string, montoCentavos: number): Datos {
  return proveedor(montoCentavos, tipo, tipo === 'cargo' || tipo === 'abono' ? null : 'Se anuló');
}

function promocion(extra: Datos): Datos {
  return {
    ...fila(),
    negocioId: NEGOCIO,
    nombre: 'Promo',
    clase: 'descuento',
    alcance: 'todo',
    articuloId: null,
    categoriaId: null,
    porcentajePuntosBase: 1000,
    precioCentavos: null,
    llevaPiezas: null,
    pagaPiezas: null,
    inicio: '2025-03-01',
    fin: null,
    pausada: false,
    ...vigente,
    productos: [],
    ...extra,
  };
}

const combo = (articulos: string[]) =>
  promocion({
    clase: 'combo',
    alcance: null,
    porcentajePuntosBase: null,
    precioCentavos: 5000,
    productos: articulos.map((articuloId) => ({ ...fila(), articuloId, cantidadMilesimas: 1000 })),
  });

const usuario = (nombre: string): Datos => ({ ...fila(), negocioId: NEGOCIO, nombre, rol: 'cajero', rolId: null, ...vigente });

function sesion(extra: Datos): Datos {
  return {
    ...fila(),
    negocioId: NEGOCIO,
    dispositivoId: nuevoId(),
    abiertaPor: USUARIO,
    abiertaEn: EN,
    cerradaPor: null,
    cerradaEn: null,
    efectivoContadoCentavos: null,
    ...extra,
  };
}

function gasto(extra: Datos = {}): Datos {
  return {
    ...fila(),
    negocioId: NEGOCIO,
    usuarioId: USUARIO,
    fecha: '2025-03-01',
    concepto: 'Luz',
    categoriaGastoId: nuevoId(),
    formaPago: 'efectivo',
    montoCentavos: 900,
    saleDeCaja: true,
    ...vigente,
    movimientosEfectivo: [{ ...fila(), sesionCajaId: SESION, usuarioId: USUARIO, montoCentavos: -900, motivo: 'Luz', tipo: 'salida' }],
    ...extra,
  };
}

const abono = (extra: Datos = {}): Datos => abonoMuestra('transferencia', extra);

function cotizacion(extra: Datos = {}): Datos {
  const renglon = (importeCentavos: number, mas: Datos = {}) => ({
    ...fila(),
    articuloId: ARTICULO,
    nombreArticulo: 'Frijol',
    cantidadMilesimas: 1000,
    precioUnitarioCentavos: importeCentavos,
    presentacion: null,
    importeCentavos,
    ivaPuntosBase: 0,
    ...vigente,
    ...mas,
  });
  return cotizacionMuestra(() => [renglon(300), renglon(900, anulado)], extra);
}

const articulo = (extra: Datos = {}): Datos => ({
  ...fila(),
  negocioId: NEGOCIO,
  nombre: 'Frijol',
  codigo: null,
  categoriaId: null,
  unidadId: null,
  precioCentavos: 3200,
  costoCentavos: null,
  minimoMilesimas: null,
  llevaIva: false,
  ...vigente,
  ...extra,
});

/** Los mensajes de los problemas con su ruta: "datos.cobros: Los cobros no suman el total". */
function problemas(entidad: string, datos: unknown): string[] {
  const r = validarDocumentoSync({ entidad, datos });
  return r.ok ? [] : r.problemas.map((p) => `${p.ruta.join('.')}: ${p.mensaje}`);
}

describe('documentos de venta', () => {
  it('acepta una venta de un renglón en efectivo con su salida de inventario y su efectivo', () => {
    expect(problemas('venta', venta())).toEqual([]);
  });

  const casos: { caso: string; datos: () => Datos; esperado: string[] }[] = [
    {
      caso: 'un segundo movimiento de efectivo del mismo monto',
      datos: () => {
        const v = venta();
        const [m] = v.movimientosEfectivo as Datos[];
        return { ...v, movimientosEfectivo: [m, { ...m, id: nuevoId() }] };
      },
      esperado: ['datos.movimientosEfectivo: El efectivo de la venta no cuadra con la caja'],
    },
    {
      caso: 'sin la salida de inventario',
      datos: () => ({ ...venta(), movimientosInventario: [] }),
      esperado: ['datos.movimientosInventario: Cada renglón necesita su salida de inventario'],
    },
    {
      caso: 'una salida de otro artículo',
      datos: () => {
        const v = venta();
        return { ...v, movimientosInventario: (v.movimientosInventario as Datos[]).map((m) => ({ ...m, articuloId: OTRO_ARTICULO })) };
      },
      esperado: ['datos.movimientosInventario: Cada renglón necesita su salida de inventario'],
    },
    {
      caso: 'efectivo sin sesión pero con movimiento de caja',
      datos: () => ({ ...venta(), sesionCajaId: null }),
      esperado: ['datos.movimientosEfectivo: El efectivo de la venta no cuadra con la caja'],
    },
    {
      caso: 'cobros de 100 sobre 95 sin redondeo',
      datos: () => venta({ efectivo: 100, total: 95, redondeo: 0 }),
      esperado: ['datos.cobros: Los cobros no suman el total'],
    },
    {
      caso: 'fiado sin cliente',
      datos: () => ({ ...venta({ efectivo: 50, fiado: 50 }), clienteId: null }),
      esperado: ['datos.clienteId: Una venta fiada necesita cliente', 'datos.movimientosFiado: Lo fiado no cuadra con el cargo al cliente'],
    },
    {
      caso: 'el cargo a otro cliente',
      datos: () => {
        const v = venta({ efectivo: 50, fiado: 50 });
        return { ...v, movimientosFiado: [movimientoFiado('cargo', 50, { clienteId: nuevoId() })] };
      },
      esperado: ['datos.movimientosFiado: Lo fiado no cuadra con el cargo al cliente'],
    },
    {
      caso: 'dos cobros en efectivo',
      datos: () => {
        const v = venta({ efectivo: 100 });
        const [c] = v.cobros as Datos[];
        return { ...v, totalCentavos: 200, cobros: [c, { ...c, id: nuevoId() }] };
      },
      esperado: ['datos.cobros: Método de pago repetido'],
    },
    {
      caso: 'sin renglones ni cobros',
      datos: () => ({ ...venta(), detalles: [], cobros: [], movimientosInventario: [], movimientosEfectivo: [] }),
      esperado: [
        'datos.detalles: La venta no tiene renglones',
        'datos.cobros: La venta no tiene cobros',
        'datos.cobros: Los cobros no suman el total',
      ],
    },
    {
      caso: 'un id repetido entre renglón y cobro',
      datos: () => {
        const v = venta();
        const [d] = v.detalles as Datos[];
        const [c] = v.cobros as Datos[];
        return { ...v, cobros: [{ ...c, id: d?.id }] };
      },
      esperado: ['datos: Hay ids repetidos'],
    },
    {
      caso: 'anulada sin movimientos de anulación',
      datos: () => ({ ...venta(), ...anulado }),
      esperado: [
        'datos.movimientosInventario: La anulación debe regresar cada renglón',
        'datos.movimientosEfectivo: La anulación debe regresar el efectivo',
      ],
    },
    {
      caso: 'vigente con un movimiento de anulación',
      datos: () => ({ ...anular(venta()), ...vigente }),
      esperado: ['datos.anuladoEn: Hay movimientos de anulación en una venta vigente'],
    },
    {
      caso: 'anulada sin motivo',
      datos: () => ({ ...anular(venta()), motivoAnulacion: '   ' }),
      esperado: ['datos.anuladoEn: Se anula con fecha, usuario y motivo'],
    },
  ];

  it.each(casos)('rechaza $caso', ({ datos, esperado }) => {
    expect(problemas('venta', datos())).toEqual(esperado);
  });

  it('acepta 100 en efectivo sobre 95 con redondeo de 5, y la venta anulada con sus regresos', () => {
    expect(problemas('venta', venta({ efectivo: 100, total: 95, redondeo: 5 }))).toEqual([]);
    expect(problemas('venta', anular(venta({ efectivo: 50, fiado: 70 })))).toEqual([]);
  });

  it('empareja cada renglón con el primer movimiento libre que le queda', () => {
    // Dos renglones del mismo artículo: 2 y 1 piezas. Los movimientos -1 y -2 en
    // otro orden cuadran; -2 y -2 no, aunque el número de filas sea el mismo.
    const v = venta();
    const [d] = v.detalles as Datos[];
    const [m] = v.movimientosInventario as Datos[];
    const detalles = [d, { ...d, id: nuevoId(), cantidadMilesimas: 1000 }];
    const conSalidas = (...cantidades: number[]) => ({
      ...v,
      detalles,
      movimientosInventario: cantidades.map((c) => ({ ...m, id: nuevoId(), cantidadMilesimas: c })),
    });
    expect(problemas('venta', conSalidas(-1000, -2000))).toEqual([]);
    expect(problemas('venta', conSalidas(-2000, -2000))).toEqual(['datos.movimientosInventario: Cada renglón necesita su salida de inventario']);
  });

  it('revisa el renglón: promoción con su ahorro y paquetes que dan la cantidad', () => {
    const v = venta({ cantidad: 12000 });
    const [d] = v.detalles as Datos[];
    const paquete = { id: nuevoId(), nombre: 'Caja', factorMilesimas: 6000, cantidad: 2, precioCentavos: null };
    const con = (extra: Datos) => ({ ...v, detalles: [{ ...d, ...extra }] });
    expect(problemas('venta', con({ presentacion: paquete, promocionId: nuevoId(), ahorroCentavos: 10 }))).toEqual([]);
    expect(problemas('venta', con({ presentacion: { ...paquete, cantidad: 3 }, promocionId: nuevoId() }))).toEqual([
      'datos.detalles.0.promocionId: La promoción y el ahorro van juntos',
      'datos.detalles.0.presentacion: Los paquetes no dan la cantidad del renglón',
    ]);
    expect(problemas('venta', con({ ahorroCentavos: 0, promocionId: nuevoId() }))).toEqual([
      'datos.detalles.0.ahorroCentavos: Too small: expected number to be >=1',
    ]);
  });

  it('no junta reglas de la venta sobre campos que ya fallaron', () => {
    // Con un campo de tipo equivocado las reglas de la venta no corren.
    expect(problemas('venta', { ...venta(), totalCentavos: '100' })).toEqual([
      'datos.totalCentavos: Invalid input: expected number, received string',
    ]);
  });
});

describe('documentos de compra, gasto y abono', () => {
  it('acepta una compra a crédito con su cargo y la misma compra anulada con el cargo anulado', () => {
    expect(problemas('compra', compra())).toEqual([]);
    const anulada = compra({
      ...anulado,
      movimientosInventario: [
        ...(compra().movimientosInventario as Datos[]),
        { ...fila(), articuloId: ARTICULO, cantidadMilesimas: -24000, usuarioId: USUARIO, motivo: null, tipo: 'compra' },
      ],
      movimientosProveedor: [movimientoProveedor('cargo', 6000), movimientoProveedor('anulacion', -6000)],
    });
    expect(problemas('compra', anulada)).toEqual([]);
  });

  const casos: { caso: string; datos: () => Datos; esperado: string[] }[] = [
    {
      caso: 'a crédito con dos cargos',
      datos: () => compra({ movimientosProveedor: [movimientoProveedor('cargo', 3000), movimientoProveedor('cargo', 3000)] }),
      esperado: ['datos.movimientosProveedor: La deuda no cuadra con la compra'],
    },
    {
      caso: 'a crédito sin proveedor',
      datos: () => compra({ proveedorId: null }),
      esperado: [
        'datos.proveedorId: A crédito hay que decir a quién se le debe',
        'datos.movimientosProveedor: La deuda no cuadra con la compra',
      ],
    },
    {
      caso: 'un total que no es la suma de los renglones',
      datos: () => compra({ totalCentavos: 6001, movimientosProveedor: [movimientoProveedor('cargo', 6001)] }),
      esperado: ['datos.totalCentavos: El total no cuadra con los renglones'],
    },
    {
      caso: 'entrada de inventario de menos',
      datos: () =>
        compra({
          movimientosInventario: [{ ...fila(), articuloId: ARTICULO, cantidadMilesimas: 12000, usuarioId: USUARIO, motivo: null, tipo: 'compra' }],
        }),
      esperado: ['datos.movimientosInventario: El inventario no cuadra con la compra'],
    },
    {
      caso: 'una caja que no da la cantidad y un cargo negativo',
      datos: () => {
        const c = compra();
        const [r] = c.renglones as Datos[];
        return {
          ...c,
          renglones: [{ ...r, presentacion: { id: nuevoId(), nombre: 'Caja', factorMilesimas: 12000, cantidad: 3 } }],
          movimientosProveedor: [movimientoProveedor('cargo', -6000)],
        };
      },
      esperado: [
        'datos.renglones.0.presentacion: Las cajas no dan la cantidad',
        'datos.movimientosProveedor.0.montoCentavos: Un cargo aumenta la deuda',
        'datos.movimientosProveedor: La deuda no cuadra con la compra',
      ],
    },
    {
      caso: 'sale de caja pagando por transferencia',
      datos: () => compra({ formaPago: 'transferencia', saleDeCaja: true, movimientosProveedor: [] }),
      esperado: ['datos.saleDeCaja: Solo lo pagado en efectivo sale de la caja', 'datos.movimientosEfectivo: El efectivo no cuadra con la compra'],
    },
  ];

  it.each(casos)('rechaza la compra $caso', ({ datos, esperado }) => {
    expect(problemas('compra', datos())).toEqual(esperado);
  });

  it('revisa el efectivo del gasto: salidas negativas que suman menos el monto, nada sin caja, 0 anulado', () => {
    expect(problemas('gasto', gasto())).toEqual([]);
    expect(problemas('gasto', gasto({ saleDeCaja: false, movimientosEfectivo: [] }))).toEqual([]);
    const salida = (gasto().movimientosEfectivo as Datos[])[0];
    const regreso = { ...fila(), sesionCajaId: SESION, usuarioId: USUARIO, montoCentavos: 900, motivo: 'Se anuló', tipo: 'entrada' };
    expect(problemas('gasto', gasto({ ...anulado, movimientosEfectivo: [salida, regreso] }))).toEqual([]);
    const mal = 'datos.movimientosEfectivo: El efectivo no cuadra con el gasto';
    expect(problemas('gasto', gasto({ saleDeCaja: false }))).toEqual([mal]);
    expect(problemas('gasto', gasto({ movimientosEfectivo: [{ ...regreso, montoCentavos: -900 }] }))).toEqual([mal]);
    expect(problemas('gasto', gasto({ movimientosEfectivo: [{ ...salida, motivo: ' ' }] }))).toEqual(['datos.movimientosEfectivo.0.motivo: Falta el motivo']);
  });

  it('revisa el abono a proveedor: un abono negativo del mismo proveedor que suma menos el monto', () => {
    expect(problemas('abono_proveedor', abono())).toEqual([]);
    expect(problemas('abono_proveedor', abono({ ...anulado, movimientosProveedor: [movimientoProveedor('abono', -700), movimientoProveedor('anulacion', 700)] }))).toEqual([]);
    expect(problemas('abono_proveedor', abono({ movimientosProveedor: [movimientoProveedor('abono', 700)] }))).toEqual([
      'datos.movimientosProveedor: La deuda no cuadra con el abono',
    ]);
    expect(problemas('abono_proveedor', abono({ saleDeCaja: true }))).toEqual([
      'datos.saleDeCaja: Solo lo pagado en efectivo sale de la caja',
      'datos.movimientosEfectivo: El efectivo no cuadra con el abono',
    ]);
  });
});

describe('devoluciones, cotizaciones, promociones y sesiones', () => {
  it.each(['efectivo', 'transferencia', 'fiado'])('acepta una devolución en %s con sus movimientos', (forma) => {
    expect(problemas('devolucion', devolucion(forma))).toEqual([]);
  });

  it('rechaza una devolución sin su regreso a inventario, con efectivo de más o sin motivo', () => {
    expect(problemas('devolucion', devolucion('transferencia', { movimientosInventario: [] }))).toEqual([
      'datos.movimientosInventario: Cada renglón devuelto necesita su regreso a inventario',
    ]);
    expect(problemas('devolucion', { ...devolucion('efectivo'), forma: 'fiado' })).toEqual([
      'datos.movimientosEfectivo: El efectivo devuelto no cuadra con la caja',
      'datos.movimientosFiado: Lo devuelto a fiado no cuadra con el cliente',
    ]);
    expect(problemas('devolucion', devolucion('transferencia', { motivo: '  ', detalles: [], movimientosInventario: [] }))).toEqual([
      'datos.motivo: Falta el motivo',
    ]);
    expect(problemas('devolucion', devolucion('transferencia', { detalles: [], movimientosInventario: [] }))).toEqual([
      'datos.detalles: La devolución no tiene renglones',
    ]);
  });

  it('suma solo los renglones vigentes de la cotización, también anulada', () => {
    expect(problemas('cotizacion', cotizacion())).toEqual([]);
    expect(problemas('cotizacion', cotizacion(anulado))).toEqual([]);
    expect(problemas('cotizacion', cotizacion({ totalCentavos: 1200 }))).toEqual(['datos.totalCentavos: El total no cuadra con los renglones']);
    expect(problemas('cotizacion', cotizacion({ clienteId: CLIENTE }))).toEqual([
      'datos.nombreCliente: Es un cliente registrado o un nombre suelto',
    ]);
  });

  const promociones: { caso: string; datos: Datos; esperado: string[] }[] = [
    { caso: 'un descuento sobre todo', datos: promocion({}), esperado: [] },
    { caso: 'un combo de dos artículos', datos: combo([ARTICULO, OTRO_ARTICULO]), esperado: [] },
    { caso: 'un lleva 3 paga 2', datos: promocion({ clase: 'lleva_paga', alcance: null, articuloId: ARTICULO, porcentajePuntosBase: null, llevaPiezas: 3, pagaPiezas: 2 }), esperado: [] },
    { caso: 'un combo con dos veces el mismo artículo', datos: combo([ARTICULO, ARTICULO]), esperado: ['datos.clase: Los datos no cuadran con la clase'] },
    { caso: 'un combo de un solo artículo', datos: combo([ARTICULO]), esperado: ['datos.clase: Los datos no cuadran con la clase'] },
    {
      caso: 'un lleva 3 paga 3',
      datos: promocion({ clase: 'lleva_paga', alcance: null, articuloId: ARTICULO, porcentajePuntosBase: null, llevaPiezas: 3, pagaPiezas: 3 }),
      esperado: ['datos.clase: Los datos no cuadran con la clase'],
    },
    { caso: 'un precio fijo sobre todo', datos: promocion({ porcentajePuntosBase: null, precioCentavos: 100 }), esperado: ['datos.clase: Los datos no cuadran con la clase'] },
    { caso: 'un descuento de artículo sin artículo', datos: promocion({ alcance: 'articulo' }), esperado: ['datos.clase: Los datos no cuadran con la clase'] },
    { caso: 'un fin antes del inicio', datos: promocion({ fin: '2025-02-28' }), esperado: ['datos.fin: El fin va después del inicio'] },
    {
      caso: 'un combo con piezas partidas',
      datos: (() => {
        const c = combo([ARTICULO, OTRO_ARTICULO]);
        const productos = c.productos as Datos[];
        return { ...c, productos: [{ ...productos[0], cantidadMilesimas: 1500 }, productos[1]] };
      })(),
      esperado: ['datos.productos.0.cantidadMilesimas: Piezas enteras'],
    },
  ];

  it.each(promociones)('promoción: $caso', ({ datos, esperado }) => {
    expect(problemas('promocion', datos)).toEqual(esperado);
  });

  it('pide fecha, usuario y efectivo contado para cerrar la sesión y no deja más de lo contado', () => {
    expect(problemas('sesion_caja', sesion({}))).toEqual([]);
    expect(problemas('sesion_caja', sesion({ cerradaPor: USUARIO, cerradaEn: EN, efectivoContadoCentavos: 500, dejadoCentavos: 500 }))).toEqual([]);
    expect(problemas('sesion_caja', sesion({ cerradaPor: USUARIO, cerradaEn: EN }))).toEqual([
      'datos.cerradaEn: El corte necesita fecha, usuario y efectivo contado',
    ]);
    expect(problemas('sesion_caja', sesion({ cerradaPor: USUARIO, cerradaEn: EN, efectivoContadoCentavos: 500, dejadoCentavos: 501 }))).toEqual([
      'datos.dejadoCentavos: No se deja más de lo contado',
    ]);
  });

  it('revisa el dinero guardado: sesión solo en corte y apertura, signo por tipo y motivo al sacar', () => {
    const guardado = (extra: Datos) => ({ ...fila(), negocioId: NEGOCIO, usuarioId: USUARIO, montoCentavos: 100, tipo: 'corte', sesionCajaId: SESION, motivo: null, ...extra });
    expect(problemas('movimiento_guardado', guardado({}))).toEqual([]);
    expect(problemas('movimiento_guardado', guardado({ tipo: 'sacar', montoCentavos: 100 }))).toEqual([
      'datos.sesionCajaId: Solo el corte y la apertura van con su sesión',
      'datos.montoCentavos: El signo no cuadra con el tipo',
      'datos.motivo: Falta el motivo',
    ]);
    expect(problemas('movimiento_guardado', guardado({ montoCentavos: 0 }))).toEqual(['datos.montoCentavos: No puede ser cero']);
  });
});

describe('catálogos, usuarios y bitácora', () => {
  it('deja fuera las listas vacías del producto pero no admite una llave de más', () => {
    expect(problemas('articulo', articulo())).toEqual([]);
    expect(problemas('articulo', articulo({ existencias: 5 }))).toEqual(['datos: Unrecognized key: "existencias"']);
    const paquete = { ...fila(), nombre: 'Caja', factorMilesimas: 12000, codigo: null, precioCentavos: null, seVende: false, ...vigente };
    expect(problemas('articulo', articulo({ presentaciones: [paquete] }))).toEqual([
      'datos.presentaciones.0.costoCentavos: Un empaque que no se vende necesita su costo',
    ]);
    expect(problemas('articulo', articulo({ presentaciones: [{ ...paquete, costoCentavos: 0 }] }))).toEqual([]);
    expect(problemas('articulo', articulo({ nombre: '   ' }))).toEqual(['datos.nombre: Falta el nombre']);
  });

  it('mide los nombres ya recortados y los textos largos con el mensaje de la biblioteca', () => {
    const ochenta = 'ñ'.repeat(80);
    expect(problemas('usuario', usuario(`  ${ochenta}  `))).toEqual([]);
    expect(problemas('usuario', usuario(`${ochenta}a`))).toEqual(['datos.nombre: Debe tener de 1 a 80 caracteres']);
    expect(problemas('usuario', usuario('    '))).toEqual(['datos.nombre: Debe tener de 1 a 80 caracteres']);
    // Los caracteres se cuentan como en la base: un emoji es uno.
    expect(problemas('categoria', { ...fila(), negocioId: NEGOCIO, nombre: '🌶'.repeat(80), ...vigente })).toEqual([]);
    expect(problemas('cliente', { ...fila(), negocioId: NEGOCIO, nombre: 'Don Pepe', telefono: 'x'.repeat(2001), limiteCreditoCentavos: 0, diasCredito: null, ...vigente })).toEqual([
      'datos.telefono: Too big: expected string to have <=2000 characters',
    ]);
  });

  it('no admite dos permisos con la misma clave en un rol', () => {
    const permiso = (clave: string) => ({ ...fila(), clave, nivel: 'lectura' });
    const rol = (permisos: Datos[]) => ({ ...fila(), negocioId: NEGOCIO, nombre: 'Cajero', ...vigente, permisos });
    expect(problemas('rol', rol([permiso('caja.corte'), permiso('terminal.venta')]))).toEqual([]);
    expect(problemas('rol', rol([permiso('caja.corte'), permiso('caja.corte')]))).toEqual(['datos.permisos: Permiso repetido']);
    expect(problemas('rol', rol([permiso(' ')]))).toEqual(['datos.permisos.0.clave: Falta la clave']);
  });

  it('revisa la bitácora: nombres internos y valores de texto', () => {
    const bitacora = (extra: Datos) => ({
      ...fila(),
      negocioId: NEGOCIO,
      usuarioId: USUARIO,
      dispositivoId: null,
      accion: 'abrir_caja',
      entidad: 'sesion_caja',
      entidadId: SESION,
      valorAnterior: null,
      valorNuevo: { fondoInicialCentavos: '0' },
      motivo: null,
      ...extra,
    });
    expect(problemas('bitacora_auditoria', bitacora({}))).toEqual([]);
    expect(problemas('bitacora_auditoria', bitacora({ accion: 'Abrir-Caja' }))).toHaveLength(1);
    expect(problemas('bitacora_auditoria', bitacora({ valorNuevo: { fondo: 0 } }))).toEqual([
      'datos.valorNuevo.fondo: Invalid input: expected string, received number',
    ]);
  });

  it('exige el motivo y el movimiento anulado en los movimientos sueltos', () => {
    const suelto = (extra: Datos) => ({ ...movimientoFiado('abono', -100), negocioId: NEGOCIO, ...extra });
    expect(problemas('movimiento_fiado', suelto({}))).toEqual([]);
    expect(problemas('movimiento_fiado', suelto({ montoCentavos: 100 }))).toEqual(['datos.montoCentavos: Un abono resta a la deuda']);
    expect(problemas('movimiento_fiado', suelto({ tipo: 'anulacion', motivo: null }))).toEqual([
      'datos.motivo: Falta el motivo',
      'datos.anulaId: Falta qué movimiento anula',
    ]);
    // Dentro de una venta el cargo es válido; suelto no es un tipo admitido.
    expect(problemas('movimiento_fiado', suelto({ tipo: 'cargo', montoCentavos: 100 }))).toHaveLength(1);
    const efectivo = { ...fila(), negocioId: NEGOCIO, sesionCajaId: SESION, usuarioId: USUARIO, montoCentavos: -100, motivo: null, tipo: 'anulacion' };
    expect(problemas('movimiento_efectivo', efectivo)).toEqual(['datos.motivo: Falta el motivo']);
    expect(problemas('movimiento_efectivo', { ...efectivo, tipo: 'apertura', montoCentavos: 100 })).toEqual([]);
  });
});

describe('sobre y clases de valor', () => {
  it('rechaza una entidad que no es de las conocidas y un sobre con llaves de más', () => {
    expect(problemas('inventario', articulo())).toEqual([expect.stringMatching(/^entidad: /)]);
    expect(validarDocumentoSync({ entidad: 'articulo', datos: articulo(), extra: 1 }).ok).toBe(false);
  });

  const valores: { campo: string; valor: unknown; valido: boolean }[] = [
    { campo: 'id', valor: '01900000-0000-7000-8000-00000000000A', valido: true },
    { campo: 'id', valor: '01900000-0000-4000-8000-00000000000a', valido: false },
    { campo: 'anuladoPor', valor: '00000000-0000-0000-0000-000000000000', valido: true },
    { campo: 'anuladoPor', valor: 'ffffffff-ffff-ffff-ffff-ffffffffffff', valido: true },
    { campo: 'anuladoPor', valor: '01900000-0000-9000-8000-00000000000a', valido: false },
    { campo: 'anuladoPor', valor: '01900000-0000-4000-c000-00000000000a', valido: false },
    { campo: 'anuladoEn', valor: '2025-03-01T12:00:00-06:00', valido: true },
    { campo: 'anuladoEn', valor: '2025-03-01T12:00:00.123456Z', valido: true },
    { campo: 'anuladoEn', valor: '2025-03-01T12:00Z', valido: false },
    { campo: 'anuladoEn', valor: '2025-03-01T12:00:00', valido: false },
    { campo: 'version', valor: 0, valido: false },
    { campo: 'version', valor: 1.5, valido: false },
    { campo: 'version', valor: Number.MAX_SAFE_INTEGER + 1, valido: false },
  ];

  it.each(valores)('$campo = $valor', ({ campo, valor, valido }) => {
    const datos = { ...anular(venta()) };
    datos[campo] = valor;
    expect(validarDocumentoSync({ entidad: 'venta', datos }).ok).toBe(valido);
  });

  it.each([
    ['2024-02-29', true],
    ['2025-02-29', false],
    ['2025-04-31', false],
    ['2025-3-01', false],
  ])('fecha %s', (dia, valido) => {
    expect(validarDocumentoSync({ entidad: 'gasto', datos: gasto({ fecha: dia }) }).ok).toBe(valido);
  });

  it('tiene clase y orden de restauración para cada una de las 23 entidades', () => {
    expect(entidadesSync).toHaveLength(23);
    expect(Object.keys(mutabilidadPorEntidad).sort()).toEqual([...entidadesSync].sort());
    const orden = (e: EntidadSync) => ordenRestauracion[e];
    expect([orden('negocio'), orden('venta'), orden('movimiento_guardado'), orden('promocion')]).toEqual([0, 8, 18, 22]);
    expect(['venta', 'abono_proveedor'].map((e) => mutabilidadPorEntidad[e as EntidadSync])).toEqual(['ampliable', 'ampliable']);
  });
});
