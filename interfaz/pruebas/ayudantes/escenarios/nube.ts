// Un negocio con filas de las 23 clases de documento sobre el host real: lo
// que hay de operaciones (usuarios, roles, caja, el lote de la venta) se hace con
// ellas; lo demás se escribe con el SQL del esquema, como lo dejarían sus módulos.
import { armarRastro, type Sentencia } from '../../../src/nucleo';
import { abrirCaja, hacerCorte, registrarMovimientoEfectivo } from '../../../src/modulos/caja';
import { armarRegistrosVenta, loteVenta, type EntradaVenta, type RegistrosVenta } from '../../../src/modulos/ventas/reglas';
import { abrirEscenarioCaja, DISPOSITIVO, DUENO, NEGOCIO, type EscenarioCaja } from './caja';

export { DISPOSITIVO, DUENO, NEGOCIO };

type Valor = string | number | null;

function insertar(tabla: string, fila: Record<string, Valor>): Sentencia {
  const columnas = Object.keys(fila);
  return {
    sql: `INSERT INTO ${tabla} (${columnas.join(', ')}) VALUES (${columnas.map(() => '?').join(', ')})`,
    parametros: Object.values(fila),
  };
}

export interface EscenarioNube extends EscenarioCaja {
  ids: {
    categoria: string;
    unidad: string;
    listaPrecios: string;
    frijol: string;
    refresco: string;
    jabon: string;
    caja12: string;
    paqueteMayoreo: string;
    cliente: string;
    proveedor: string;
    promocionDescuento: string;
    sesionCerrada: string;
    sesionAbierta: string;
    venta: string;
    ventaAnulada: string;
    devolucionEfectivo: string;
    devolucionFiado: string;
    gasto: string;
    compra: string;
    abono: string;
    cotizacion: string;
  };
  /** Los registros de la venta vigente tal como se guardaron. */
  registrosVenta: RegistrosVenta;
}

const hora = (hhmm: string) => `2025-03-03T${hhmm}:00.000Z`;

export async function abrirEscenarioNube(): Promise<EscenarioNube> {
  const e = await abrirEscenarioCaja();
  const id = e.deps.generarId;
  const base = (creadoEn: string) => ({ id: id(), negocio_id: NEGOCIO, creado_en: creadoEn });
  const lote = async (sentencias: Sentencia[]) => {
    await e.host.invocar('ejecutar_lote', { sentencias });
  };

  // ------------------------------------------------------------ catálogo
  const categoria = base(hora('14:00'));
  const unidad = base(hora('14:00'));
  const lista = base(hora('14:00'));
  const frijol = base(hora('14:01'));
  const refresco = base(hora('14:01'));
  const jabon = base(hora('14:01'));
  // Mismo instante: se ordenan por id.
  const caja12 = base(hora('14:02'));
  const paqueteMayoreo = base(hora('14:02'));
  const cliente = base(hora('14:03'));
  const proveedor = base(hora('14:03'));
  const categoriaGasto = base(hora('14:03'));
  const combo = base(hora('14:04'));
  const descuento = base(hora('14:04'));
  await lote([
    insertar('categoria', { ...categoria, nombre: 'Abarrotes' }),
    insertar('unidad', { ...unidad, nombre: 'Kilo', abreviatura: 'kg', permite_fraccion: 1 }),
    insertar('lista_precios', { ...lista, nombre: 'Mayoreo', publico_general: 0 }),
    insertar('articulo', {
      ...frijol,
      nombre: 'Frijol',
      codigo: '7501000000011',
      categoria_id: categoria.id,
      unidad_id: unidad.id,
      precio_centavos: 3200,
      costo_centavos: 2500,
      minimo_milesimas: 5000,
      lleva_iva: 0,
      tiene_caducidad: 1,
      dias_aviso_caducidad: 15,
    }),
    insertar('articulo', { ...refresco, nombre: 'Refresco', precio_centavos: 1850, lleva_iva: 1 }),
    insertar('articulo', { ...jabon, nombre: 'Jabón', precio_centavos: 2800 }),
    insertar('presentacion', {
      ...paqueteMayoreo,
      articulo_id: refresco.id,
      nombre: 'Paquete mayoreo',
      factor_milesimas: 24000,
      costo_centavos: 30000,
      se_vende: 0,
    }),
    insertar('presentacion', {
      ...caja12,
      articulo_id: refresco.id,
      nombre: 'Caja 12',
      factor_milesimas: 12000,
      codigo: '7501000000028',
      precio_centavos: 20000,
      costo_centavos: 15000,
    }),
    insertar('precio_cantidad', { ...base(hora('14:02')), articulo_id: refresco.id, desde_milesimas: 6000, precio_centavos: 1700 }),
    insertar('precio_lista', { ...base(hora('14:02')), articulo_id: refresco.id, lista_precios_id: lista.id, precio_centavos: 1750 }),
    insertar('cliente', {
      ...cliente,
      nombre: 'Don Pepe',
      telefono: '55 1111 2222',
      limite_credito_centavos: 100000,
      dias_credito: 15,
      lista_precios_id: lista.id,
    }),
    insertar('proveedor', { ...proveedor, nombre: 'Distribuidora del Centro', telefono: '5533334444', notas: 'Surte los martes' }),
    insertar('categoria_gasto', { ...categoriaGasto, nombre: 'Servicios' }),
    insertar('promocion', { ...combo, nombre: 'Combo limpieza', clase: 'combo', precio_centavos: 5000, inicio: '2025-03-01' }),
    insertar('promocion_producto', { ...base(hora('14:04')), promocion_id: combo.id, articulo_id: jabon.id, cantidad_milesimas: 2000 }),
    insertar('promocion_producto', { ...base(hora('14:04')), promocion_id: combo.id, articulo_id: frijol.id, cantidad_milesimas: 1000 }),
    insertar('promocion', {
      ...descuento,
      nombre: 'Refresco en oferta',
      clase: 'descuento',
      alcance: 'articulo',
      articulo_id: refresco.id,
      porcentaje_puntos_base: 500,
      inicio: '2025-03-01',
      fin: '2025-03-31',
      pausada: 0,
    }),
    insertar('movimiento_inventario', {
      ...base(hora('14:05')),
      articulo_id: frijol.id,
      cantidad_milesimas: 50000,
      tipo: 'entrada_inicial',
      usuario_id: DUENO,
    }),
  ]);

  // --------------------------------------------------------------- caja
  const cajera = e.como(e.cajera);
  e.relojCaja.fijar(hora('15:00'));
  const { sesionId: sesionCerrada } = await abrirCaja({ ...cajera, fondoInicialCentavos: 50000 }, e.caja);
  e.relojCaja.fijar(hora('15:01'));
  await registrarMovimientoEfectivo({ ...cajera, tipo: 'entrada', montoCentavos: 10000, motivo: 'Cambio para el día' }, e.caja);

  // -------------------------------------------------------------- ventas
  const guardarVenta = async (entrada: Omit<EntradaVenta, 'negocioId' | 'dispositivoId' | 'usuarioId' | 'sesionCajaId'>, en: string) => {
    const registros = armarRegistrosVenta(
      { ...entrada, negocioId: NEGOCIO, dispositivoId: DISPOSITIVO, usuarioId: e.cajera, sesionCajaId: sesionCerrada },
      { generarId: id, reloj: () => en },
    );
    const rastro = armarRastro(cajera, { generarId: id, reloj: () => en }, {
      accion: 'registrar_venta',
      entidad: 'venta',
      entidadId: registros.venta.id,
      valorNuevo: { totalCentavos: registros.venta.totalCentavos },
    });
    await lote(loteVenta(registros, [rastro]));
    return registros;
  };
  const registrosVenta = await guardarVenta(
    {
      clienteId: cliente.id,
      renglones: [
        { articuloId: frijol.id, nombreArticulo: 'Frijol', cantidadMilesimas: 1500, precioUnitarioCentavos: 3200, costoUnitarioCentavos: 2500 },
        {
          articuloId: refresco.id,
          nombreArticulo: 'Refresco',
          cantidadMilesimas: 12000,
          precioUnitarioCentavos: 1850,
          ivaPuntosBase: 1600,
          presentacion: { id: caja12.id, nombre: 'Caja 12', factorMilesimas: 12000, cantidad: 1, precioCentavos: 20000 },
          promocion: { id: descuento.id, ahorroCentavos: 1000, rebajaCentavos: 1000 },
        },
      ],
      pagos: [
        { metodoPago: 'efectivo', recibidoCentavos: 25000 },
        { metodoPago: 'fiado', recibidoCentavos: 1500 },
      ],
    },
    hora('15:10'),
  );
  const anulada = await guardarVenta(
    {
      renglones: [{ articuloId: frijol.id, cantidadMilesimas: 1000, precioUnitarioCentavos: 3200 }],
      pagos: [{ metodoPago: 'efectivo', recibidoCentavos: 5000 }],
    },
    hora('15:12'),
  );
  const venta = registrosVenta.venta.id;
  const ventaAnulada = anulada.venta.id;
  const motivoAnulacion = 'Se cobró dos veces';
  const efectivoAnulado = anulada.cobros.find((c) => c.metodoPago === 'efectivo')?.montoCentavos ?? 0;
  await lote([
    {
      sql: 'UPDATE venta SET anulado_en = ?, anulado_por = ?, motivo_anulacion = ?, version = version + 1 WHERE id = ?',
      parametros: [hora('15:15'), DUENO, motivoAnulacion, ventaAnulada],
    },
    insertar('movimiento_inventario', {
      ...base(hora('15:15')),
      articulo_id: frijol.id,
      cantidad_milesimas: 1000,
      tipo: 'anulacion',
      venta_id: ventaAnulada,
      usuario_id: DUENO,
      motivo: motivoAnulacion,
    }),
    insertar('movimiento_efectivo', {
      ...base(hora('15:15')),
      sesion_caja_id: sesionCerrada,
      usuario_id: DUENO,
      monto_centavos: -efectivoAnulado,
      tipo: 'anulacion',
      venta_id: ventaAnulada,
      motivo: motivoAnulacion,
    }),
  ]);

  // Dos devoluciones de la misma venta: sus movimientos se distinguen por instante.
  const lineaFrijol = registrosVenta.detalles[0]?.id ?? '';
  const devolucion = (forma: 'efectivo' | 'fiado', en: string, cantidad: number, monto: number) => {
    const d = base(en);
    const sentencias = [
      insertar('devolucion', { ...d, venta_id: venta, usuario_id: e.cajera, forma, monto_centavos: monto, motivo: 'Venía roto' }),
      insertar('devolucion_detalle', {
        ...base(en),
        devolucion_id: d.id,
        detalle_venta_id: lineaFrijol,
        cantidad_milesimas: cantidad,
        monto_centavos: monto,
      }),
      insertar('movimiento_inventario', {
        ...base(en),
        articulo_id: frijol.id,
        cantidad_milesimas: cantidad,
        tipo: 'devolucion',
        venta_id: venta,
        usuario_id: e.cajera,
        motivo: 'Venía roto',
      }),
      forma === 'efectivo'
        ? insertar('movimiento_efectivo', {
            ...base(en),
            sesion_caja_id: sesionCerrada,
            usuario_id: e.cajera,
            monto_centavos: -monto,
            tipo: 'devolucion',
            venta_id: venta,
            motivo: 'Venía roto',
          })
        : insertar('movimiento_fiado', {
            ...base(en),
            cliente_id: cliente.id,
            usuario_id: e.cajera,
            monto_centavos: -monto,
            tipo: 'ajuste',
            venta_id: venta,
            motivo: 'Venía roto',
          }),
    ];
    return { id: d.id, sentencias };
  };
  const devolucionEfectivo = devolucion('efectivo', hora('15:20'), 500, 1000);
  const devolucionFiado = devolucion('fiado', hora('15:25'), 200, 400);

  // ------------------------------------------------- gasto, compra y abono
  const gasto = base(hora('15:30'));
  const compra = base(hora('15:35'));
  const abono = base(hora('15:40'));
  const cotizacion = base(hora('15:45'));
  await lote([
    ...devolucionEfectivo.sentencias,
    ...devolucionFiado.sentencias,
    insertar('movimiento_fiado', {
      ...base(hora('15:28')),
      cliente_id: cliente.id,
      usuario_id: e.cajera,
      monto_centavos: -1000,
      tipo: 'abono',
      sesion_caja_id: sesionCerrada,
      forma_pago: 'efectivo',
      redondeo_efectivo_centavos: 0,
    }),
    insertar('gasto', {
      ...gasto,
      usuario_id: e.cajera,
      fecha: '2025-03-03',
      concepto: 'Recibo de luz',
      categoria_gasto_id: categoriaGasto.id,
      forma_pago: 'efectivo',
      monto_centavos: 900,
      sale_de_caja: 1,
    }),
    insertar('movimiento_efectivo', {
      ...base(hora('15:30')),
      sesion_caja_id: sesionCerrada,
      usuario_id: e.cajera,
      monto_centavos: -900,
      tipo: 'salida',
      gasto_id: gasto.id,
      motivo: 'Recibo de luz',
    }),
    insertar('compra', {
      ...compra,
      usuario_id: DUENO,
      proveedor_id: proveedor.id,
      fecha: '2025-03-03',
      forma_pago: 'credito',
      sale_de_caja: 0,
      total_centavos: 30000,
      nota: 'Factura 123',
    }),
    insertar('renglon_compra', {
      ...base(hora('15:35')),
      compra_id: compra.id,
      articulo_id: refresco.id,
      cantidad_milesimas: 24000,
      presentacion_id: caja12.id,
      presentacion_nombre: 'Caja 12',
      presentacion_factor_milesimas: 12000,
      presentacion_cantidad: 2,
      costo_centavos: 15000,
      costo_unidad_centavos: 1250,
      importe_centavos: 30000,
      caducidad: '2025-09-30',
    }),
    insertar('movimiento_inventario', {
      ...base(hora('15:35')),
      articulo_id: refresco.id,
      cantidad_milesimas: 24000,
      tipo: 'compra',
      compra_id: compra.id,
      usuario_id: DUENO,
    }),
    insertar('movimiento_proveedor', {
      ...base(hora('15:35')),
      proveedor_id: proveedor.id,
      usuario_id: DUENO,
      monto_centavos: 30000,
      tipo: 'cargo',
      compra_id: compra.id,
    }),
    insertar('abono_proveedor', {
      ...abono,
      proveedor_id: proveedor.id,
      usuario_id: DUENO,
      forma_pago: 'efectivo',
      sale_de_caja: 1,
      monto_centavos: 10000,
    }),
    insertar('movimiento_proveedor', {
      ...base(hora('15:40')),
      proveedor_id: proveedor.id,
      usuario_id: DUENO,
      monto_centavos: -10000,
      tipo: 'abono',
      abono_proveedor_id: abono.id,
    }),
    insertar('movimiento_efectivo', {
      ...base(hora('15:40')),
      sesion_caja_id: sesionCerrada,
      usuario_id: DUENO,
      monto_centavos: -10000,
      tipo: 'salida',
      abono_proveedor_id: abono.id,
      motivo: 'Abono a Distribuidora del Centro',
    }),
    insertar('cotizacion', {
      ...cotizacion,
      folio: 1,
      usuario_id: e.cajera,
      nombre_cliente: 'Doña Lupe',
      vigente_hasta: '2025-03-10',
      total_centavos: 20000,
    }),
    insertar('renglon_cotizacion', {
      ...base(hora('15:45')),
      cotizacion_id: cotizacion.id,
      articulo_id: refresco.id,
      nombre_articulo: 'Refresco',
      cantidad_milesimas: 12000,
      precio_unitario_centavos: 1850,
      presentacion_id: caja12.id,
      presentacion_nombre: 'Caja 12',
      presentacion_factor_milesimas: 12000,
      presentacion_cantidad: 1,
      presentacion_precio_centavos: 20000,
      importe_centavos: 20000,
      iva_puntos_base: 1600,
    }),
    insertar('renglon_cotizacion', {
      ...base(hora('15:46')),
      cotizacion_id: cotizacion.id,
      articulo_id: frijol.id,
      nombre_articulo: 'Frijol',
      cantidad_milesimas: 2000,
      precio_unitario_centavos: 3200,
      importe_centavos: 6400,
      iva_puntos_base: 0,
      anulado_en: hora('15:47'),
      anulado_por: e.cajera,
      motivo_anulacion: 'Ya no lo quiere',
    }),
  ]);

  // ------------------------------------------- corte y dinero guardado
  e.relojCaja.fijar(hora('16:00'));
  await hacerCorte({ ...cajera, contadoCentavos: 60000, dejaCentavos: 50000 }, e.caja);
  e.relojCaja.fijar(hora('16:05'));
  const { sesionId: sesionAbierta } = await abrirCaja({ ...e.como(e.cajera2), fondoInicialCentavos: 50000 }, e.caja);
  await lote([
    insertar('movimiento_guardado', { ...base(hora('16:10')), usuario_id: DUENO, monto_centavos: -2000, tipo: 'sacar', motivo: 'Pago de renta' }),
  ]);

  return {
    ...e,
    registrosVenta,
    ids: {
      categoria: categoria.id,
      unidad: unidad.id,
      listaPrecios: lista.id,
      frijol: frijol.id,
      refresco: refresco.id,
      jabon: jabon.id,
      caja12: caja12.id,
      paqueteMayoreo: paqueteMayoreo.id,
      cliente: cliente.id,
      proveedor: proveedor.id,
      promocionDescuento: descuento.id,
      sesionCerrada,
      sesionAbierta,
      venta,
      ventaAnulada,
      devolucionEfectivo: devolucionEfectivo.id,
      devolucionFiado: devolucionFiado.id,
      gasto: gasto.id,
      compra: compra.id,
      abono: abono.id,
      cotizacion: cotizacion.id,
    },
  };
}

/**
 * Los ids de cada clase que viajan como documento propio: los movimientos que
 * pertenecen a una venta, devolución, compra, gasto o abono van dentro de él.
 */
export const SQL_IDS_POR_ENTIDAD: Readonly<Record<string, string>> = {
  negocio: 'SELECT id FROM negocio WHERE id = ?',
  rol: 'SELECT id FROM rol WHERE negocio_id = ?',
  usuario: 'SELECT id FROM usuario WHERE negocio_id = ?',
  categoria: 'SELECT id FROM categoria WHERE negocio_id = ?',
  unidad: 'SELECT id FROM unidad WHERE negocio_id = ?',
  articulo: 'SELECT id FROM articulo WHERE negocio_id = ?',
  cliente: 'SELECT id FROM cliente WHERE negocio_id = ?',
  sesion_caja: 'SELECT id FROM sesion_caja WHERE negocio_id = ?',
  venta: 'SELECT id FROM venta WHERE negocio_id = ?',
  devolucion: 'SELECT id FROM devolucion WHERE negocio_id = ?',
  movimiento_inventario: 'SELECT id FROM movimiento_inventario WHERE negocio_id = ? AND venta_id IS NULL AND compra_id IS NULL',
  movimiento_efectivo:
    'SELECT id FROM movimiento_efectivo WHERE negocio_id = ? AND venta_id IS NULL AND gasto_id IS NULL AND compra_id IS NULL ' +
    'AND abono_proveedor_id IS NULL',
  movimiento_fiado: 'SELECT id FROM movimiento_fiado WHERE negocio_id = ? AND venta_id IS NULL',
  categoria_gasto: 'SELECT id FROM categoria_gasto WHERE negocio_id = ?',
  gasto: 'SELECT id FROM gasto WHERE negocio_id = ?',
  proveedor: 'SELECT id FROM proveedor WHERE negocio_id = ?',
  compra: 'SELECT id FROM compra WHERE negocio_id = ?',
  abono_proveedor: 'SELECT id FROM abono_proveedor WHERE negocio_id = ?',
  movimiento_guardado: 'SELECT id FROM movimiento_guardado WHERE negocio_id = ?',
  bitacora_auditoria: 'SELECT id FROM bitacora_auditoria WHERE negocio_id = ?',
  lista_precios: 'SELECT id FROM lista_precios WHERE negocio_id = ?',
  cotizacion: 'SELECT id FROM cotizacion WHERE negocio_id = ?',
  promocion: 'SELECT id FROM promocion WHERE negocio_id = ?',
};
