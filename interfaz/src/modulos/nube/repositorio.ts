// Arma cada documento de la nube con las filas de hoy: el registro por negocio
// e id y sus filas hijas por negocio y padre, cada lista por `creado_en` y
// luego `id`. No revisa nada: lo que no cumpla el contrato lo rechaza después
// la validación, con su motivo, en lugar de perderse aquí.
import type { AdaptadorBase, Fila, ValorColumna } from '../../plataforma/baseDatos';
import type { EntidadSync } from './documentos';
import { columnasSubida } from './tablas';

export type AdaptadorNube = Pick<AdaptadorBase, 'consultar'>;

/** Un documento tal como salió de las tablas, todavía sin revisar. */
export interface DocumentoArmado {
  entidad: EntidadSync;
  datos: Record<string, unknown>;
}

type Datos = Record<string, unknown>;

const TRIO = ['anulado_en', 'anulado_por', 'motivo_anulacion'];
const PROPIO = ['id', 'negocio_id', 'creado_en', 'version'];
const HIJA = ['id', 'creado_en', 'version'];

/** Columnas 0/1 que viajan como sí/no. */
const BANDERAS = new Set([
  'vender_sin_existencias',
  'permite_fraccion',
  'publico_general',
  'lleva_iva',
  'tiene_caducidad',
  'se_vende',
  'sale_de_caja',
  'pausada',
]);

function aCamello(columna: string): string {
  return columna.replace(/_([a-z])/g, (_, letra: string) => letra.toUpperCase());
}

function valorCampo(columna: string, valor: ValorColumna): unknown {
  if (BANDERAS.has(columna) && (valor === 0 || valor === 1)) return valor === 1;
  return valor;
}

/** Nombres de columna a nombres de campo y 1/0 a sí/no. */
function aCampos(fila: Fila): Datos {
  const datos: Datos = {};
  for (const [columna, valor] of Object.entries(fila)) datos[aCamello(columna)] = valorCampo(columna, valor);
  return datos;
}

function sinCampos(datos: Datos, ...campos: string[]): Datos {
  const resto = { ...datos };
  for (const campo of campos) delete resto[campo];
  return resto;
}

function quitarSiNulo(datos: Datos, ...campos: string[]): Datos {
  return sinCampos(datos, ...campos.filter((c) => datos[c] === null));
}

const lista = (columnas: readonly string[]) => columnas.join(', ');

async function leerRegistro(adaptador: AdaptadorNube, tabla: string, columnas: readonly string[], negocioId: string, id: string) {
  const [fila] = await adaptador.consultar(`SELECT ${lista(columnas)} FROM ${tabla} WHERE negocio_id = ? AND id = ?`, [negocioId, id]);
  return fila === undefined ? null : aCampos(fila);
}

/** Filas hijas de un padre; `condicion` es SQL fijo de este archivo, los valores van como parámetros. */
async function leerHijas(
  adaptador: AdaptadorNube,
  tabla: string,
  columnas: readonly string[],
  condicion: string,
  parametros: (string | number)[],
): Promise<Datos[]> {
  const filas = await adaptador.consultar(
    `SELECT ${lista(columnas)} FROM ${tabla} WHERE negocio_id = ? AND ${condicion} ORDER BY creado_en, id`,
    parametros,
  );
  return filas.map(aCampos);
}

// ------------------------------------------------------------ movimientos

const COLUMNAS_INVENTARIO = [...HIJA, 'articulo_id', 'cantidad_milesimas', 'usuario_id', 'motivo', 'tipo'];
const COLUMNAS_EFECTIVO = [...HIJA, 'sesion_caja_id', 'usuario_id', 'monto_centavos', 'motivo', 'tipo'];
const COLUMNAS_FIADO = [
  ...HIJA,
  'cliente_id',
  'usuario_id',
  'monto_centavos',
  'sesion_caja_id',
  'motivo',
  'forma_pago',
  'redondeo_efectivo_centavos',
  'anula_id',
  'tipo',
];
const COLUMNAS_PROVEEDOR = [...HIJA, 'proveedor_id', 'usuario_id', 'monto_centavos', 'tipo', 'motivo'];

// ------------------------------------------------------------- paquetes

/** La foto del paquete de un renglón, o null si falta alguna de sus columnas. */
function paqueteDe(datos: Datos, conPrecio: boolean): Datos | null {
  const { presentacionId, presentacionNombre, presentacionFactorMilesimas, presentacionCantidad } = datos;
  if ([presentacionId, presentacionNombre, presentacionFactorMilesimas, presentacionCantidad].some((v) => v === null)) return null;
  const paquete: Datos = {
    id: presentacionId,
    nombre: presentacionNombre,
    factorMilesimas: presentacionFactorMilesimas,
    cantidad: presentacionCantidad,
  };
  if (conPrecio) paquete.precioCentavos = datos.presentacionPrecioCentavos;
  return paquete;
}

const COLUMNAS_PAQUETE = ['presentacion_id', 'presentacion_nombre', 'presentacion_factor_milesimas', 'presentacion_cantidad'];
const CAMPOS_PAQUETE = [
  'presentacionId',
  'presentacionNombre',
  'presentacionFactorMilesimas',
  'presentacionCantidad',
  'presentacionPrecioCentavos',
];

function conPaquete(datos: Datos, conPrecio: boolean): Datos {
  return { ...sinCampos(datos, ...CAMPOS_PAQUETE), presentacion: paqueteDe(datos, conPrecio) };
}

// ------------------------------------------------------------ por clase

type Armador = (adaptador: AdaptadorNube, negocioId: string, id: string) => Promise<Datos | null>;

function soloRegistro(tabla: string, columnas: readonly string[], ajustar: (d: Datos) => Datos = (d) => d): Armador {
  return async (adaptador, negocioId, id) => {
    const datos = await leerRegistro(adaptador, tabla, columnas, negocioId, id);
    return datos === null ? null : ajustar(datos);
  };
}

const armarNegocio: Armador = async (adaptador, negocioId, id) => {
  // Solo el negocio propio: otro id cuenta como inexistente.
  if (id !== negocioId) return null;
  const [fila] = await adaptador.consultar(
    'SELECT id, nombre, iva_puntos_base, corte_modo, corte_dias_maximos, rfc, direccion, telefono, mensaje_pie, ' +
      'vender_sin_existencias, creado_en, version FROM negocio WHERE id = ?',
    [negocioId],
  );
  return fila === undefined ? null : aCampos(fila);
};

const armarRol: Armador = async (adaptador, negocioId, id) => {
  const rol = await leerRegistro(adaptador, 'rol', [...PROPIO, 'nombre', ...TRIO], negocioId, id);
  if (rol === null) return null;
  const permisos = await leerHijas(adaptador, 'permiso_rol', [...HIJA, 'clave', 'nivel'], 'rol_id = ?', [negocioId, id]);
  return { ...rol, permisos };
};

const armarArticulo: Armador = async (adaptador, negocioId, id) => {
  const articulo = await leerRegistro(
    adaptador,
    'articulo',
    [
      ...PROPIO,
      'nombre',
      'codigo',
      'categoria_id',
      'unidad_id',
      'precio_centavos',
      'costo_centavos',
      'minimo_milesimas',
      'lleva_iva',
      ...TRIO,
      'tiene_caducidad',
      'dias_aviso_caducidad',
    ],
    negocioId,
    id,
  );
  if (articulo === null) return null;
  const [presentaciones, preciosCantidad, preciosLista] = await Promise.all([
    leerHijas(
      adaptador,
      'presentacion',
      [...HIJA, 'nombre', 'factor_milesimas', 'codigo', 'precio_centavos', 'costo_centavos', 'se_vende', ...TRIO],
      'articulo_id = ?',
      [negocioId, id],
    ),
    leerHijas(adaptador, 'precio_cantidad', [...HIJA, 'desde_milesimas', 'precio_centavos', ...TRIO], 'articulo_id = ?', [negocioId, id]),
    leerHijas(adaptador, 'precio_lista', [...HIJA, 'lista_precios_id', 'precio_centavos', ...TRIO], 'articulo_id = ?', [negocioId, id]),
  ]);
  // Una lista vacía no viaja.
  return {
    ...articulo,
    ...(presentaciones.length > 0 ? { presentaciones } : {}),
    ...(preciosCantidad.length > 0 ? { preciosCantidad } : {}),
    ...(preciosLista.length > 0 ? { preciosLista } : {}),
  };
};

const armarVenta: Armador = async (adaptador, negocioId, id) => {
  const venta = await leerRegistro(
    adaptador,
    'venta',
    [
      ...PROPIO,
      'dispositivo_id',
      'usuario_id',
      'folio',
      'total_centavos',
      'cambio_centavos',
      'descuento_centavos',
      'redondeo_efectivo_centavos',
      'cliente_id',
      'sesion_caja_id',
      'cotizacion_id',
      ...TRIO,
    ],
    negocioId,
    id,
  );
  if (venta === null) return null;
  const deVenta = 'venta_id = ?';
  const [detalles, cobros, movimientosInventario, movimientosEfectivo, movimientosFiado] = await Promise.all([
    leerHijas(
      adaptador,
      'detalle_venta',
      [
        ...HIJA,
        'articulo_id',
        'nombre_articulo',
        'cantidad_milesimas',
        'precio_unitario_centavos',
        'importe_centavos',
        'descuento_centavos',
        'iva_centavos',
        'iva_puntos_base',
        ...COLUMNAS_PAQUETE,
        'presentacion_precio_centavos',
        'costo_unitario_centavos',
        'promocion_id',
        'ahorro_centavos',
      ],
      deVenta,
      [negocioId, id],
    ),
    leerHijas(adaptador, 'cobro', [...HIJA, 'metodo_pago', 'monto_centavos', 'recibido_centavos'], deVenta, [negocioId, id]),
    leerHijas(adaptador, 'movimiento_inventario', COLUMNAS_INVENTARIO, `${deVenta} AND tipo IN ('venta', 'anulacion')`, [negocioId, id]),
    leerHijas(adaptador, 'movimiento_efectivo', COLUMNAS_EFECTIVO, `${deVenta} AND tipo IN ('venta', 'anulacion')`, [negocioId, id]),
    leerHijas(adaptador, 'movimiento_fiado', COLUMNAS_FIADO, `${deVenta} AND tipo IN ('cargo', 'anulacion')`, [negocioId, id]),
  ]);
  return {
    ...quitarSiNulo(venta, 'cotizacionId'),
    detalles: detalles.map((d) => {
      const paquete = paqueteDe(d, true);
      let renglon = sinCampos(d, ...CAMPOS_PAQUETE);
      if (paquete !== null) renglon.presentacion = paquete;
      renglon = quitarSiNulo(renglon, 'costoUnitarioCentavos');
      // Sin promoción el ahorro guardado (0) no viaja.
      return renglon.promocionId === null ? sinCampos(renglon, 'promocionId', 'ahorroCentavos') : renglon;
    }),
    cobros,
    movimientosInventario,
    movimientosEfectivo,
    movimientosFiado,
  };
};

const armarDevolucion: Armador = async (adaptador, negocioId, id) => {
  const [fila] = await adaptador.consultar(
    'SELECT id, negocio_id, creado_en, version, venta_id, usuario_id, forma, monto_centavos, motivo FROM devolucion ' +
      'WHERE negocio_id = ? AND id = ?',
    [negocioId, id],
  );
  if (fila === undefined) return null;
  const devolucion = aCampos(fila);
  // Los movimientos de una devolución llevan el venta_id de la venta y el creado_en de la devolución.
  const suyos = 'venta_id = ? AND creado_en = ?';
  const clave = [negocioId, String(fila.venta_id), String(fila.creado_en)];
  const [detalles, movimientosInventario, movimientosEfectivo, movimientosFiado] = await Promise.all([
    leerHijas(
      adaptador,
      'devolucion_detalle',
      [...HIJA, 'detalle_venta_id', 'cantidad_milesimas', 'monto_centavos', 'motivo'],
      'devolucion_id = ?',
      [negocioId, id],
    ),
    leerHijas(adaptador, 'movimiento_inventario', COLUMNAS_INVENTARIO, `${suyos} AND tipo = 'devolucion'`, clave),
    leerHijas(adaptador, 'movimiento_efectivo', COLUMNAS_EFECTIVO, `${suyos} AND tipo = 'devolucion'`, clave),
    leerHijas(adaptador, 'movimiento_fiado', COLUMNAS_FIADO, `${suyos} AND tipo = 'ajuste'`, clave),
  ]);
  return { ...devolucion, detalles, movimientosInventario, movimientosEfectivo, movimientosFiado };
};

const armarGasto: Armador = async (adaptador, negocioId, id) => {
  const gasto = await leerRegistro(
    adaptador,
    'gasto',
    [...PROPIO, 'usuario_id', 'fecha', 'concepto', 'categoria_gasto_id', 'forma_pago', 'monto_centavos', 'sale_de_caja', ...TRIO],
    negocioId,
    id,
  );
  if (gasto === null) return null;
  const movimientosEfectivo = await leerHijas(adaptador, 'movimiento_efectivo', COLUMNAS_EFECTIVO, 'gasto_id = ?', [negocioId, id]);
  return { ...gasto, movimientosEfectivo };
};

const armarCompra: Armador = async (adaptador, negocioId, id) => {
  const compra = await leerRegistro(
    adaptador,
    'compra',
    [...PROPIO, 'usuario_id', 'proveedor_id', 'fecha', 'forma_pago', 'sale_de_caja', 'total_centavos', 'nota', ...TRIO],
    negocioId,
    id,
  );
  if (compra === null) return null;
  const deCompra = 'compra_id = ?';
  const [renglones, movimientosInventario, movimientosEfectivo, movimientosProveedor] = await Promise.all([
    leerHijas(
      adaptador,
      'renglon_compra',
      [
        ...HIJA,
        'articulo_id',
        'cantidad_milesimas',
        ...COLUMNAS_PAQUETE,
        'costo_centavos',
        'costo_unidad_centavos',
        'importe_centavos',
        'caducidad',
        ...TRIO,
      ],
      deCompra,
      [negocioId, id],
    ),
    leerHijas(adaptador, 'movimiento_inventario', COLUMNAS_INVENTARIO, deCompra, [negocioId, id]),
    leerHijas(adaptador, 'movimiento_efectivo', COLUMNAS_EFECTIVO, deCompra, [negocioId, id]),
    leerHijas(adaptador, 'movimiento_proveedor', COLUMNAS_PROVEEDOR, deCompra, [negocioId, id]),
  ]);
  return {
    ...compra,
    renglones: renglones.map((r) => conPaquete(r, false)),
    movimientosInventario,
    movimientosEfectivo,
    movimientosProveedor,
  };
};

const armarAbonoProveedor: Armador = async (adaptador, negocioId, id) => {
  const abono = await leerRegistro(
    adaptador,
    'abono_proveedor',
    [...PROPIO, 'proveedor_id', 'usuario_id', 'forma_pago', 'sale_de_caja', 'monto_centavos', 'nota', ...TRIO],
    negocioId,
    id,
  );
  if (abono === null) return null;
  const deAbono = 'abono_proveedor_id = ?';
  const [movimientosProveedor, movimientosEfectivo] = await Promise.all([
    leerHijas(adaptador, 'movimiento_proveedor', COLUMNAS_PROVEEDOR, deAbono, [negocioId, id]),
    leerHijas(adaptador, 'movimiento_efectivo', COLUMNAS_EFECTIVO, deAbono, [negocioId, id]),
  ]);
  return { ...abono, movimientosProveedor, movimientosEfectivo };
};

const armarCotizacion: Armador = async (adaptador, negocioId, id) => {
  const cotizacion = await leerRegistro(
    adaptador,
    'cotizacion',
    [...PROPIO, 'folio', 'usuario_id', 'cliente_id', 'nombre_cliente', 'vigente_hasta', 'nota', 'total_centavos', ...TRIO],
    negocioId,
    id,
  );
  if (cotizacion === null) return null;
  const renglones = await leerHijas(
    adaptador,
    'renglon_cotizacion',
    [
      ...HIJA,
      'articulo_id',
      'nombre_articulo',
      'cantidad_milesimas',
      'precio_unitario_centavos',
      ...COLUMNAS_PAQUETE,
      'presentacion_precio_centavos',
      'importe_centavos',
      'iva_puntos_base',
      ...TRIO,
    ],
    'cotizacion_id = ?',
    [negocioId, id],
  );
  return { ...cotizacion, renglones: renglones.map((r) => conPaquete(r, true)) };
};

const armarPromocion: Armador = async (adaptador, negocioId, id) => {
  const promocion = await leerRegistro(
    adaptador,
    'promocion',
    [
      ...PROPIO,
      'nombre',
      'clase',
      'alcance',
      'articulo_id',
      'categoria_id',
      'porcentaje_puntos_base',
      'precio_centavos',
      'lleva_piezas',
      'paga_piezas',
      'inicio',
      'fin',
      'pausada',
      ...TRIO,
    ],
    negocioId,
    id,
  );
  if (promocion === null) return null;
  const productos = await leerHijas(adaptador, 'promocion_producto', [...HIJA, 'articulo_id', 'cantidad_milesimas'], 'promocion_id = ?', [
    negocioId,
    id,
  ]);
  return { ...promocion, productos };
};

/** El JSON guardado de la bitácora; si no se puede leer se queda el texto y la validación lo rechaza. */
function valoresGuardados(texto: unknown): unknown {
  if (typeof texto !== 'string') return texto;
  try {
    return JSON.parse(texto) as unknown;
  } catch {
    return texto;
  }
}

const armadores: Readonly<Record<EntidadSync, Armador>> = {
  negocio: armarNegocio,
  rol: armarRol,
  usuario: soloRegistro('usuario', columnasSubida('usuario')),
  categoria: soloRegistro('categoria', columnasSubida('categoria')),
  unidad: soloRegistro('unidad', columnasSubida('unidad')),
  articulo: armarArticulo,
  cliente: soloRegistro('cliente', columnasSubida('cliente')),
  sesion_caja: soloRegistro('sesion_caja', columnasSubida('sesion_caja'), (d) => quitarSiNulo(d, 'dejadoCentavos')),
  venta: armarVenta,
  devolucion: armarDevolucion,
  movimiento_inventario: soloRegistro('movimiento_inventario', [...COLUMNAS_INVENTARIO, 'negocio_id']),
  movimiento_efectivo: soloRegistro('movimiento_efectivo', [...COLUMNAS_EFECTIVO, 'negocio_id']),
  movimiento_fiado: soloRegistro('movimiento_fiado', [...COLUMNAS_FIADO, 'negocio_id']),
  categoria_gasto: soloRegistro('categoria_gasto', columnasSubida('categoria_gasto')),
  gasto: armarGasto,
  proveedor: soloRegistro('proveedor', columnasSubida('proveedor')),
  compra: armarCompra,
  abono_proveedor: armarAbonoProveedor,
  movimiento_guardado: soloRegistro('movimiento_guardado', columnasSubida('movimiento_guardado')),
  bitacora_auditoria: soloRegistro('bitacora_auditoria', columnasSubida('bitacora_auditoria'), (d) => ({
    ...d,
    valorAnterior: valoresGuardados(d.valorAnterior),
    valorNuevo: valoresGuardados(d.valorNuevo),
  })),
  lista_precios: soloRegistro('lista_precios', columnasSubida('lista_precios')),
  cotizacion: armarCotizacion,
  promocion: armarPromocion,
};

/**
 * El documento de (`entidad`, `id`) del negocio armado con las filas actuales,
 * o null si el registro ya no existe.
 */
export async function leerDocumentoSync(
  adaptador: AdaptadorNube,
  negocioId: string,
  entidad: EntidadSync,
  id: string,
): Promise<DocumentoArmado | null> {
  const datos = await armadores[entidad](adaptador, negocioId, id);
  return datos === null ? null : { entidad, datos };
}
