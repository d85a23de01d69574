// La declaración única de cada tabla que viaja a la nube: sus columnas (las
// que se suben y las que se restauran son las mismas), cómo se restaura y las
// reglas locales que la restauración no debe romper. El lector de la subida,
// el escritor de la restauración y la prueba contra el esquema la usan.
import type { Mutabilidad } from './documentos';

export type ModoRestauracion = 'por_version' | 'si_falta';

export interface TablaSync {
  modo: ModoRestauracion;
  columnas: readonly string[];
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

const TRIO = ['anulado_en', 'anulado_por', 'motivo_anulacion'] as const;

export const tablas: Readonly<Record<string, TablaSync>> = {
  negocio: {
    modo: 'por_version',
    mutabilidad: 'editable',
    columnas: ['id', 'nombre', 'iva_puntos_base', 'corte_modo', 'corte_dias_maximos', 'rfc', 'direccion', 'telefono', 'mensaje_pie', 'vender_sin_existencias'],
  },
  usuario: {
    modo: 'por_version',
    mutabilidad: 'editable',
    columnas: ['id', 'negocio_id', 'nombre', 'rol', 'rol_id', ...TRIO],
    // El PIN y sus intentos son de esta computadora: nunca suben.
    locales: ['hash_pin', 'intentos_pin', 'bloqueado_hasta'],
  },
  rol: { modo: 'por_version', mutabilidad: 'editable', columnas: ['id', 'negocio_id', 'nombre', ...TRIO], nombre: { maximo: 60 } },
  permiso_rol: {
    modo: 'por_version',
    columnas: ['id', 'negocio_id', 'rol_id', 'clave', 'nivel'],
    llave: { columnas: ['rol_id', 'clave'], soloVivas: false },
  },
  categoria: { modo: 'por_version', mutabilidad: 'editable', columnas: ['id', 'negocio_id', 'nombre', ...TRIO], nombre: { maximo: 80 } },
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
      'lleva_iva', 'tiene_caducidad', 'dias_aviso_caducidad', ...TRIO,
    ],
    codigo: true,
  },
  presentacion: {
    modo: 'por_version',
    columnas: ['id', 'negocio_id', 'articulo_id', 'nombre', 'factor_milesimas', 'codigo', 'precio_centavos', 'costo_centavos', 'se_vende', ...TRIO],
    nombre: { maximo: 60, porArticulo: true },
    codigo: true,
  },
  precio_cantidad: {
    modo: 'por_version',
    columnas: ['id', 'negocio_id', 'articulo_id', 'desde_milesimas', 'precio_centavos', ...TRIO],
    llave: { columnas: ['articulo_id', 'desde_milesimas'], soloVivas: true },
  },
  precio_lista: {
    modo: 'por_version',
    columnas: ['id', 'negocio_id', 'articulo_id', 'lista_precios_id', 'precio_centavos', ...TRIO],
    llave: { columnas: ['lista_precios_id', 'articulo_id'], soloVivas: true },
  },
  cliente: {
    modo: 'por_version',
    mutabilidad: 'editable',
    columnas: ['id', 'negocio_id', 'nombre', 'telefono', 'limite_credito_centavos', 'dias_credito', 'lista_precios_id', ...TRIO],
  },
  lista_precios: { modo: 'por_version', mutabilidad: 'editable', columnas: ['id', 'negocio_id', 'nombre', 'publico_general', ...TRIO], nombre: { maximo: 60 } },
  promocion: {
    modo: 'por_version',
    mutabilidad: 'editable',
    columnas: [
      'id', 'negocio_id', 'nombre', 'clase', 'alcance', 'articulo_id', 'categoria_id', 'porcentaje_puntos_base', 'precio_centavos',
      'lleva_piezas', 'paga_piezas', 'inicio', 'fin', 'pausada', ...TRIO,
    ],
  },
  promocion_producto: { modo: 'si_falta', columnas: ['id', 'negocio_id', 'promocion_id', 'articulo_id', 'cantidad_milesimas'] },
  sesion_caja: {
    modo: 'por_version',
    mutabilidad: 'editable',
    columnas: [
      'id', 'negocio_id', 'dispositivo_id', 'abierta_por', 'abierta_en', 'cerrada_por', 'cerrada_en', 'efectivo_contado_centavos', 'dejado_centavos',
    ],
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
  },
  detalle_venta: {
    modo: 'si_falta',
    columnas: [
      'id', 'negocio_id', 'venta_id', 'articulo_id', 'nombre_articulo', 'cantidad_milesimas', 'precio_unitario_centavos', 'importe_centavos',
      'descuento_centavos', 'iva_puntos_base', 'iva_centavos', 'presentacion_id', 'presentacion_nombre', 'presentacion_factor_milesimas',
      'presentacion_precio_centavos', 'presentacion_cantidad', 'costo_unitario_centavos', 'promocion_id', 'ahorro_centavos',
    ],
  },
  cobro: { modo: 'si_falta', columnas: ['id', 'negocio_id', 'venta_id', 'metodo_pago', 'monto_centavos', 'recibido_centavos'] },
  devolucion: { modo: 'si_falta', mutabilidad: 'inmutable', columnas: ['id', 'negocio_id', 'venta_id', 'usuario_id', 'forma', 'monto_centavos', 'motivo'] },
  devolucion_detalle: {
    modo: 'si_falta',
    columnas: ['id', 'negocio_id', 'devolucion_id', 'detalle_venta_id', 'cantidad_milesimas', 'monto_centavos', 'motivo'],
  },
  movimiento_inventario: {
    modo: 'si_falta',
    mutabilidad: 'inmutable',
    columnas: ['id', 'negocio_id', 'articulo_id', 'cantidad_milesimas', 'tipo', 'venta_id', 'compra_id', 'usuario_id', 'motivo'],
  },
  movimiento_efectivo: {
    modo: 'si_falta',
    mutabilidad: 'inmutable',
    columnas: [
      'id', 'negocio_id', 'sesion_caja_id', 'usuario_id', 'monto_centavos', 'tipo', 'venta_id', 'gasto_id', 'compra_id', 'abono_proveedor_id', 'motivo',
    ],
  },
  movimiento_fiado: {
    modo: 'si_falta',
    mutabilidad: 'inmutable',
    columnas: [
      'id', 'negocio_id', 'cliente_id', 'usuario_id', 'monto_centavos', 'tipo', 'venta_id', 'sesion_caja_id', 'motivo', 'forma_pago',
      'redondeo_efectivo_centavos', 'anula_id',
    ],
    llave: { columnas: ['anula_id'], soloVivas: false },
  },
  categoria_gasto: { modo: 'por_version', mutabilidad: 'editable', columnas: ['id', 'negocio_id', 'nombre', ...TRIO], nombre: { maximo: 80 } },
  gasto: {
    modo: 'por_version',
    mutabilidad: 'editable',
    columnas: ['id', 'negocio_id', 'usuario_id', 'fecha', 'concepto', 'categoria_gasto_id', 'forma_pago', 'monto_centavos', 'sale_de_caja', ...TRIO],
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
  },
  renglon_compra: {
    modo: 'por_version',
    columnas: [
      'id', 'negocio_id', 'compra_id', 'articulo_id', 'cantidad_milesimas', 'presentacion_id', 'presentacion_nombre', 'presentacion_factor_milesimas',
      'presentacion_cantidad', 'costo_centavos', 'costo_unidad_centavos', 'importe_centavos', 'caducidad', ...TRIO,
    ],
  },
  movimiento_proveedor: {
    modo: 'si_falta',
    columnas: ['id', 'negocio_id', 'proveedor_id', 'usuario_id', 'monto_centavos', 'tipo', 'compra_id', 'abono_proveedor_id', 'motivo'],
  },
  abono_proveedor: {
    modo: 'por_version',
    mutabilidad: 'ampliable',
    columnas: ['id', 'negocio_id', 'proveedor_id', 'usuario_id', 'forma_pago', 'sale_de_caja', 'monto_centavos', 'nota', ...TRIO],
  },
  cotizacion: {
    modo: 'por_version',
    mutabilidad: 'editable',
    columnas: ['id', 'negocio_id', 'folio', 'usuario_id', 'cliente_id', 'nombre_cliente', 'vigente_hasta', 'nota', 'total_centavos', ...TRIO],
  },
  renglon_cotizacion: {
    modo: 'por_version',
    columnas: [
      'id', 'negocio_id', 'cotizacion_id', 'articulo_id', 'nombre_articulo', 'cantidad_milesimas', 'precio_unitario_centavos', 'presentacion_id',
      'presentacion_nombre', 'presentacion_factor_milesimas', 'presentacion_cantidad', 'presentacion_precio_centavos', 'importe_centavos',
      'iva_puntos_base', ...TRIO,
    ],
  },
  bitacora_auditoria: {
    modo: 'si_falta',
    mutabilidad: 'inmutable',
    columnas: ['id', 'negocio_id', 'usuario_id', 'dispositivo_id', 'accion', 'entidad', 'entidad_id', 'valor_anterior', 'valor_nuevo', 'motivo'],
  },
};

/** Las columnas que lee la subida de un registro: las declaradas más las de control que viajan. */
export function columnasSubida(tabla: string): readonly string[] {
  const t = tablas[tabla];
  if (!t) throw new Error(`Tabla sin declarar: ${tabla}`);
  return [...t.columnas, 'creado_en', 'version'];
}
