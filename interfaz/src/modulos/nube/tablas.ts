// La declaración única de cada tabla que viaja a la nube: sus columnas (las
// que se suben y las que se restauran son las mismas),
// cómo se restaura, qué listas arman su documento y las reglas locales que la
// restauración no debe romper. El lector de la subida, el escritor de la
// restauración y la prueba contra el esquema salen de aquí.
import type { ValorSql } from '../../plataforma/baseDatos';
import type { Mutabilidad } from './documentos';

export type ModoRestauracion = 'por_version' | 'si_falta';

/** Una lista del documento: las filas de `tabla` que apuntan al registro. */
export interface ListaDocumento {
  /** El campo del documento que la lleva. */
  campo: string;
  tabla: string;
  /** Columna de la fila hija → columna del registro con la que debe coincidir. */
  enlace: Readonly<Record<string, string>>;
  /** Solo las filas de estos tipos son del documento. */
  tipos?: readonly string[];
  /** Una lista vacía no viaja. */
  vaciaNoViaja?: boolean;
}

export interface TablaSync {
  modo: ModoRestauracion;
  /** Sin las de control, que toda fila lleva. */
  columnas: readonly string[];
  /** Columnas que atan la fila al documento que la contiene: las pone el documento y no viajan. */
  enlaces?: readonly string[];
  /** Grupos que no viajan cuando su primera columna es nula. */
  opcionales?: readonly (readonly string[])[];
  /** Las columnas presentacion_* viajan como el objeto `presentacion`: null si no hay, o ausente. */
  paquete?: { conPrecio: boolean; ausenteSiNo: boolean };
  /** Columnas guardadas como texto JSON que viajan ya leídas. */
  json?: readonly string[];
  /** Lo que se escribe al restaurar cuando el documento no trae la columna. */
  predeterminados?: Readonly<Record<string, ValorSql>>;
  /** Las listas del documento, en el orden en que viajan. */
  listas?: readonly ListaDocumento[];
  /** Largo máximo del nombre y si se compara sin mayúsculas o dentro del mismo artículo. */
  nombre?: { maximo: number; sinMayusculas?: boolean; porArticulo?: boolean };
  codigo?: boolean;
  /** Llave natural y si solo cuenta entre filas no anuladas. */
  llave?: { columnas: readonly string[]; soloVivas: boolean };
  /** En las clases de documento: qué cambia de ellas una vez guardadas. */
  mutabilidad?: Mutabilidad;
  /** Columnas que nunca salen de esta computadora (no viajan ni se restauran). */
  locales?: readonly string[];
}

/** Columnas de control que toda tabla lleva y ningún documento trae como dato. */
export const COLUMNAS_CONTROL: readonly string[] = Object.freeze(['creado_en', 'actualizado_en', 'version']);

/** Las de control que sí viajan con cada fila. */
export const CONTROL_QUE_VIAJA = ['creado_en', 'version'] as const;

/** Columnas 0/1 que viajan como sí/no. */
export const COLUMNAS_SI_NO: ReadonlySet<string> = new Set([
  'vender_sin_existencias',
  'permite_fraccion',
  'publico_general',
  'lleva_iva',
  'tiene_caducidad',
  'se_vende',
  'sale_de_caja',
  'pausada',
]);

/** Las columnas presentacion_* que forman el objeto `presentacion`; el precio solo si lo lleva. */
export const COLUMNAS_PAQUETE = ['presentacion_id', 'presentacion_nombre', 'presentacion_factor_milesimas', 'presentacion_cantidad'] as const;
export const COLUMNA_PRECIO_PAQUETE = 'presentacion_precio_centavos';

const TRIO = ['anulado_en', 'anulado_por', 'motivo_anulacion'] as const;

const lista = (campo: string, tabla: string, enlace: Record<string, string>, extra: Partial<ListaDocumento> = {}): ListaDocumento => ({
  campo,
  tabla,
  enlace,
  ...extra,
});

export const tablas: Readonly<Record<string, TablaSync>> = {
  negocio: {
    modo: 'por_version',
    mutabilidad: 'editable',
    columnas: ['id', 'nombre', 'iva_puntos_base', 'corte_modo', 'corte_dias_maximos', 'rfc', 'direccion', 'telefono', 'mensaje_pie', 'vender_sin_existencias'],
    predeterminados: { vender_sin_existencias: 1 },
  },
  usuario: {
    modo: 'por_version',
    mutabilidad: 'editable',
    columnas: ['id', 'negocio_id', 'nombre', 'rol', 'rol_id', ...TRIO],
    // El PIN y sus intentos son de esta computadora: nunca suben.
    locales: ['hash_pin', 'intentos_pin', 'bloqueado_hasta'],
  },
  rol: {
    modo: 'por_version',
    mutabilidad: 'editable',
    columnas: ['id', 'negocio_id', 'nombre', ...TRIO],
    nombre: { maximo: 60 },
    listas: [lista('permisos', 'permiso_rol', { rol_id: 'id' })],
  },
  permiso_rol: {
    modo: 'por_version',
    columnas: ['id', 'negocio_id', 'rol_id', 'clave', 'nivel'],
    enlaces: ['rol_id'],
    llave: { columnas: ['rol_id', 'clave'], soloVivas: false },
  },
  categoria: {
    modo: 'por_version',
    mutabilidad: 'editable',
    columnas: ['id', 'negocio_id', 'nombre', ...TRIO],
    nombre: { maximo: 80 },
  },
  unidad: {
    modo: 'por_version',
    mutabilidad: 'editable',
    columnas: ['id', 'negocio_id', 'nombre', 'abreviatura', 'permite_fraccion', ...TRIO],
    nombre: { maximo: 40 },
  },
  articulo: {
    modo: 'por_version',
    mutabilidad: 'editable',
    columnas: [
      'id', 'negocio_id', 'nombre', 'codigo', 'categoria_id', 'unidad_id', 'precio_centavos', 'costo_centavos', 'minimo_milesimas',
      'lleva_iva', ...TRIO, 'tiene_caducidad', 'dias_aviso_caducidad',
    ],
    codigo: true,
    predeterminados: { tiene_caducidad: 0 },
    listas: [
      lista('presentaciones', 'presentacion', { articulo_id: 'id' }, { vaciaNoViaja: true }),
      lista('preciosCantidad', 'precio_cantidad', { articulo_id: 'id' }, { vaciaNoViaja: true }),
      lista('preciosLista', 'precio_lista', { articulo_id: 'id' }, { vaciaNoViaja: true }),
    ],
  },
  presentacion: {
    modo: 'por_version',
    columnas: ['id', 'negocio_id', 'articulo_id', 'nombre', 'factor_milesimas', 'codigo', 'precio_centavos', 'costo_centavos', 'se_vende', ...TRIO],
    enlaces: ['articulo_id'],
    nombre: { maximo: 60, porArticulo: true },
    codigo: true,
    predeterminados: { se_vende: 1 },
  },
  precio_cantidad: {
    modo: 'por_version',
    columnas: ['id', 'negocio_id', 'articulo_id', 'desde_milesimas', 'precio_centavos', ...TRIO],
    enlaces: ['articulo_id'],
    llave: { columnas: ['articulo_id', 'desde_milesimas'], soloVivas: true },
  },
  precio_lista: {
    modo: 'por_version',
    columnas: ['id', 'negocio_id', 'articulo_id', 'lista_precios_id', 'precio_centavos', ...TRIO],
    enlaces: ['articulo_id'],
    llave: { columnas: ['lista_precios_id', 'articulo_id'], soloVivas: true },
  },
  cliente: {
    modo: 'por_version',
    mutabilidad: 'editable',
    columnas: ['id', 'negocio_id', 'nombre', 'telefono', 'limite_credito_centavos', 'dias_credito', 'lista_precios_id', ...TRIO],
  },
  lista_precios: {
    modo: 'por_version',
    mutabilidad: 'editable',
    columnas: ['id', 'negocio_id', 'nombre', 'publico_general', ...TRIO],
    nombre: { maximo: 60 },
  },
  promocion: {
    modo: 'por_version',
    mutabilidad: 'editable',
    columnas: [
      'id', 'negocio_id', 'nombre', 'clase', 'alcance', 'articulo_id', 'categoria_id', 'porcentaje_puntos_base', 'precio_centavos',
      'lleva_piezas', 'paga_piezas', 'inicio', 'fin', 'pausada', ...TRIO,
    ],
    listas: [lista('productos', 'promocion_producto', { promocion_id: 'id' })],
  },
  promocion_producto: {
    modo: 'si_falta',
    columnas: ['id', 'negocio_id', 'promocion_id', 'articulo_id', 'cantidad_milesimas'],
    enlaces: ['promocion_id'],
  },
  sesion_caja: {
    modo: 'por_version',
    mutabilidad: 'editable',
    columnas: [
      'id', 'negocio_id', 'dispositivo_id', 'abierta_por', 'abierta_en', 'cerrada_por', 'cerrada_en', 'efectivo_contado_centavos', 'dejado_centavos',
    ],
    opcionales: [['dejado_centavos']],
  },
  movimiento_guardado: {
    modo: 'si_falta',
    mutabilidad: 'inmutable',
    columnas: ['id', 'negocio_id', 'usuario_id', 'monto_centavos', 'tipo', 'sesion_caja_id', 'motivo'],
  },
  venta: {
    modo: 'por_version',
    mutabilidad: 'ampliable',
    columnas: [
      'id', 'negocio_id', 'dispositivo_id', 'usuario_id', 'folio', 'total_centavos', 'cambio_centavos', 'descuento_centavos',
      'redondeo_efectivo_centavos', 'cliente_id', 'sesion_caja_id', 'cotizacion_id', ...TRIO,
    ],
    opcionales: [['cotizacion_id']],
    listas: [
      lista('detalles', 'detalle_venta', { venta_id: 'id' }),
      lista('cobros', 'cobro', { venta_id: 'id' }),
      lista('movimientosInventario', 'movimiento_inventario', { venta_id: 'id' }, { tipos: ['venta', 'anulacion'] }),
      lista('movimientosEfectivo', 'movimiento_efectivo', { venta_id: 'id' }, { tipos: ['venta', 'anulacion'] }),
      lista('movimientosFiado', 'movimiento_fiado', { venta_id: 'id' }, { tipos: ['cargo', 'anulacion'] }),
    ],
  },
  detalle_venta: {
    modo: 'si_falta',
    columnas: [
      'id', 'negocio_id', 'venta_id', 'articulo_id', 'nombre_articulo', 'cantidad_milesimas', 'precio_unitario_centavos', 'importe_centavos',
      'descuento_centavos', 'iva_centavos', 'iva_puntos_base', ...COLUMNAS_PAQUETE, COLUMNA_PRECIO_PAQUETE, 'costo_unitario_centavos',
      'promocion_id', 'ahorro_centavos',
    ],
    enlaces: ['venta_id'],
    paquete: { conPrecio: true, ausenteSiNo: true },
    // Sin promoción el ahorro guardado (0) no viaja.
    opcionales: [['costo_unitario_centavos'], ['promocion_id', 'ahorro_centavos']],
    predeterminados: { ahorro_centavos: 0 },
  },
  cobro: {
    modo: 'si_falta',
    columnas: ['id', 'negocio_id', 'venta_id', 'metodo_pago', 'monto_centavos', 'recibido_centavos'],
    enlaces: ['venta_id'],
  },
  devolucion: {
    modo: 'si_falta',
    mutabilidad: 'inmutable',
    columnas: ['id', 'negocio_id', 'venta_id', 'usuario_id', 'forma', 'monto_centavos', 'motivo'],
    // Los movimientos de una devolución llevan el venta_id de la venta y el creado_en de la devolución.
    listas: [
      lista('detalles', 'devolucion_detalle', { devolucion_id: 'id' }),
      lista('movimientosInventario', 'movimiento_inventario', { venta_id: 'venta_id', creado_en: 'creado_en' }, { tipos: ['devolucion'] }),
      lista('movimientosEfectivo', 'movimiento_efectivo', { venta_id: 'venta_id', creado_en: 'creado_en' }, { tipos: ['devolucion'] }),
      lista('movimientosFiado', 'movimiento_fiado', { venta_id: 'venta_id', creado_en: 'creado_en' }, { tipos: ['ajuste'] }),
    ],
  },
  devolucion_detalle: {
    modo: 'si_falta',
    columnas: ['id', 'negocio_id', 'devolucion_id', 'detalle_venta_id', 'cantidad_milesimas', 'monto_centavos', 'motivo'],
    enlaces: ['devolucion_id'],
  },
  movimiento_inventario: {
    modo: 'si_falta',
    mutabilidad: 'inmutable',
    columnas: ['id', 'articulo_id', 'cantidad_milesimas', 'usuario_id', 'motivo', 'tipo', 'negocio_id', 'venta_id', 'compra_id'],
    enlaces: ['venta_id', 'compra_id'],
  },
  movimiento_efectivo: {
    modo: 'si_falta',
    mutabilidad: 'inmutable',
    columnas: [
      'id', 'sesion_caja_id', 'usuario_id', 'monto_centavos', 'motivo', 'tipo', 'negocio_id', 'venta_id', 'gasto_id', 'compra_id', 'abono_proveedor_id',
    ],
    enlaces: ['venta_id', 'gasto_id', 'compra_id', 'abono_proveedor_id'],
  },
  movimiento_fiado: {
    modo: 'si_falta',
    mutabilidad: 'inmutable',
    columnas: [
      'id', 'cliente_id', 'usuario_id', 'monto_centavos', 'sesion_caja_id', 'motivo', 'forma_pago', 'redondeo_efectivo_centavos', 'anula_id',
      'tipo', 'negocio_id', 'venta_id',
    ],
    enlaces: ['venta_id'],
    llave: { columnas: ['anula_id'], soloVivas: false },
  },
  categoria_gasto: {
    modo: 'por_version',
    mutabilidad: 'editable',
    columnas: ['id', 'negocio_id', 'nombre', ...TRIO],
    nombre: { maximo: 80 },
  },
  gasto: {
    modo: 'por_version',
    mutabilidad: 'editable',
    columnas: ['id', 'negocio_id', 'usuario_id', 'fecha', 'concepto', 'categoria_gasto_id', 'forma_pago', 'monto_centavos', 'sale_de_caja', ...TRIO],
    listas: [lista('movimientosEfectivo', 'movimiento_efectivo', { gasto_id: 'id' })],
  },
  proveedor: {
    modo: 'por_version',
    mutabilidad: 'editable',
    columnas: ['id', 'negocio_id', 'nombre', 'telefono', 'notas', ...TRIO],
    nombre: { maximo: 80, sinMayusculas: true },
  },
  compra: {
    modo: 'por_version',
    mutabilidad: 'editable',
    columnas: ['id', 'negocio_id', 'usuario_id', 'proveedor_id', 'fecha', 'forma_pago', 'sale_de_caja', 'total_centavos', 'nota', ...TRIO],
    listas: [
      lista('renglones', 'renglon_compra', { compra_id: 'id' }),
      lista('movimientosInventario', 'movimiento_inventario', { compra_id: 'id' }),
      lista('movimientosEfectivo', 'movimiento_efectivo', { compra_id: 'id' }),
      lista('movimientosProveedor', 'movimiento_proveedor', { compra_id: 'id' }),
    ],
  },
  renglon_compra: {
    modo: 'por_version',
    columnas: [
      'id', 'negocio_id', 'compra_id', 'articulo_id', 'cantidad_milesimas', ...COLUMNAS_PAQUETE, 'costo_centavos', 'costo_unidad_centavos',
      'importe_centavos', 'caducidad', ...TRIO,
    ],
    enlaces: ['compra_id'],
    paquete: { conPrecio: false, ausenteSiNo: false },
  },
  movimiento_proveedor: {
    modo: 'si_falta',
    columnas: ['id', 'negocio_id', 'proveedor_id', 'usuario_id', 'monto_centavos', 'tipo', 'compra_id', 'abono_proveedor_id', 'motivo'],
    enlaces: ['compra_id', 'abono_proveedor_id'],
  },
  abono_proveedor: {
    modo: 'por_version',
    mutabilidad: 'ampliable',
    columnas: ['id', 'negocio_id', 'proveedor_id', 'usuario_id', 'forma_pago', 'sale_de_caja', 'monto_centavos', 'nota', ...TRIO],
    listas: [
      lista('movimientosProveedor', 'movimiento_proveedor', { abono_proveedor_id: 'id' }),
      lista('movimientosEfectivo', 'movimiento_efectivo', { abono_proveedor_id: 'id' }),
    ],
  },
  cotizacion: {
    modo: 'por_version',
    mutabilidad: 'editable',
    columnas: ['id', 'negocio_id', 'folio', 'usuario_id', 'cliente_id', 'nombre_cliente', 'vigente_hasta', 'nota', 'total_centavos', ...TRIO],
    listas: [lista('renglones', 'renglon_cotizacion', { cotizacion_id: 'id' })],
  },
  renglon_cotizacion: {
    modo: 'por_version',
    columnas: [
      'id', 'negocio_id', 'cotizacion_id', 'articulo_id', 'nombre_articulo', 'cantidad_milesimas', 'precio_unitario_centavos', ...COLUMNAS_PAQUETE,
      COLUMNA_PRECIO_PAQUETE, 'importe_centavos', 'iva_puntos_base', ...TRIO,
    ],
    enlaces: ['cotizacion_id'],
    paquete: { conPrecio: true, ausenteSiNo: false },
  },
  bitacora_auditoria: {
    modo: 'si_falta',
    mutabilidad: 'inmutable',
    columnas: ['id', 'negocio_id', 'usuario_id', 'dispositivo_id', 'accion', 'entidad', 'entidad_id', 'valor_anterior', 'valor_nuevo', 'motivo'],
    json: ['valor_anterior', 'valor_nuevo'],
  },
};

/** El nombre con que viaja una columna: `precio_centavos` → `precioCentavos`. */
export function campoDeColumna(columna: string): string {
  return columna.replace(/_([a-z])/g, (_, letra: string) => letra.toUpperCase());
}

export function tablaSync(tabla: string): TablaSync {
  const t = tablas[tabla];
  if (!t) throw new Error(`Tabla sin declarar: ${tabla}`);
  return t;
}

/** Las columnas que se escriben al restaurar una fila: las declaradas más las de control que viajan. */
export function columnasRestauradas(tabla: string): readonly string[] {
  return [...tablaSync(tabla).columnas, ...CONTROL_QUE_VIAJA];
}

/**
 * Las columnas que lee la subida: sin las que pone el documento que la
 * contiene (ni `negocio_id` si es una lista) y con las de control que viajan.
 */
export function columnasSubida(tabla: string, comoLista = false): readonly string[] {
  const t = tablaSync(tabla);
  const fuera = new Set([...(t.enlaces ?? []), ...(comoLista ? ['negocio_id'] : [])]);
  return [...t.columnas.filter((c) => !fuera.has(c)), ...CONTROL_QUE_VIAJA];
}

/**
 * Los campos que puede traer una fila al viajar: sus columnas de subida en
 * camello, las del paquete juntas en `presentacion` y las listas del documento.
 */
export function camposDocumento(tabla: string, comoLista = false): string[] {
  const t = tablaSync(tabla);
  const paquete = new Set<string>(t.paquete ? [...COLUMNAS_PAQUETE, COLUMNA_PRECIO_PAQUETE] : []);
  return [
    ...columnasSubida(tabla, comoLista)
      .filter((c) => !paquete.has(c))
      .map(campoDeColumna),
    ...(t.paquete ? ['presentacion'] : []),
    ...(t.listas ?? []).map((l) => l.campo),
  ];
}
