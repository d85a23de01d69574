// Cómo se escribe cada documento bajado de la nube en las tablas del negocio:
// qué columnas, con qué regla de escritura y con qué guardas para no romper las
// reglas locales (nombres repetidos, códigos ocupados, llaves naturales).
import type { Sentencia, ValorSql } from '../../plataforma/baseDatos';

type Modo = 'por_version' | 'si_falta';

interface Tabla {
  modo: Modo;
  columnas: readonly string[];
  /** Largo máximo del nombre y si se compara sin mayúsculas o dentro del mismo artículo. */
  nombre?: { maximo: number; sinMayusculas?: boolean; porArticulo?: boolean };
  codigo?: boolean;
  /** Llave natural y si solo cuenta entre filas no anuladas. */
  llave?: { columnas: readonly string[]; soloVivas: boolean };
  /** Columnas que nunca salen de esta computadora (no viajan ni se restauran). */
  locales?: readonly string[];
}

/** Columnas de control que toda tabla lleva y ningún documento trae como dato. */
export const COLUMNAS_CONTROL: readonly string[] = Object.freeze(['creado_en', 'actualizado_en', 'version']);

const TRIO = ['anulado_en', 'anulado_por', 'motivo_anulacion'] as const;

export const tablas: Readonly<Record<string, Tabla>> = {
  negocio: {
    modo: 'por_version',
    columnas: ['id', 'nombre', 'iva_puntos_base', 'corte_modo', 'corte_dias_maximos', 'rfc', 'direccion', 'telefono', 'mensaje_pie', 'vender_sin_existencias'],
  },
  usuario: {
    modo: 'por_version',
    columnas: ['id', 'negocio_id', 'nombre', 'rol', 'rol_id', ...TRIO],
    // El PIN y sus intentos son de esta computadora: nunca suben.
    locales: ['hash_pin', 'intentos_pin', 'bloqueado_hasta'],
  },
  rol: { modo: 'por_version', columnas: ['id', 'negocio_id', 'nombre', ...TRIO], nombre: { maximo: 60 } },
  permiso_rol: {
    modo: 'por_version',
    columnas: ['id', 'negocio_id', 'rol_id', 'clave', 'nivel'],
    llave: { columnas: ['rol_id', 'clave'], soloVivas: false },
  },
  categoria: { modo: 'por_version', columnas: ['id', 'negocio_id', 'nombre', ...TRIO], nombre: { maximo: 80 } },
  unidad: {
    modo: 'por_version',
    columnas: ['id', 'negocio_id', 'nombre', 'abreviatura', 'permite_fraccion', ...TRIO],
    nombre: { maximo: 40 },
  },
  articulo: {
    modo: 'por_version',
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
    columnas: ['id', 'negocio_id', 'nombre', 'telefono', 'limite_credito_centavos', 'dias_credito', 'lista_precios_id', ...TRIO],
  },
  lista_precios: { modo: 'por_version', columnas: ['id', 'negocio_id', 'nombre', 'publico_general', ...TRIO], nombre: { maximo: 60 } },
  promocion: {
    modo: 'por_version',
    columnas: [
      'id', 'negocio_id', 'nombre', 'clase', 'alcance', 'articulo_id', 'categoria_id', 'porcentaje_puntos_base', 'precio_centavos',
      'lleva_piezas', 'paga_piezas', 'inicio', 'fin', 'pausada', ...TRIO,
    ],
  },
  promocion_producto: { modo: 'si_falta', columnas: ['id', 'negocio_id', 'promocion_id', 'articulo_id', 'cantidad_milesimas'] },
  sesion_caja: {
    modo: 'por_version',
    columnas: [
      'id', 'negocio_id', 'dispositivo_id', 'abierta_por', 'abierta_en', 'cerrada_por', 'cerrada_en', 'efectivo_contado_centavos', 'dejado_centavos',
    ],
  },
  movimiento_guardado: {
    modo: 'si_falta',
    columnas: ['id', 'negocio_id', 'usuario_id', 'monto_centavos', 'tipo', 'sesion_caja_id', 'motivo'],
  },
  venta: {
    modo: 'por_version',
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
  devolucion: { modo: 'si_falta', columnas: ['id', 'negocio_id', 'venta_id', 'usuario_id', 'forma', 'monto_centavos', 'motivo'] },
  devolucion_detalle: {
    modo: 'si_falta',
    columnas: ['id', 'negocio_id', 'devolucion_id', 'detalle_venta_id', 'cantidad_milesimas', 'monto_centavos', 'motivo'],
  },
  movimiento_inventario: {
    modo: 'si_falta',
    columnas: ['id', 'negocio_id', 'articulo_id', 'cantidad_milesimas', 'tipo', 'venta_id', 'compra_id', 'usuario_id', 'motivo'],
  },
  movimiento_efectivo: {
    modo: 'si_falta',
    columnas: [
      'id', 'negocio_id', 'sesion_caja_id', 'usuario_id', 'monto_centavos', 'tipo', 'venta_id', 'gasto_id', 'compra_id', 'abono_proveedor_id', 'motivo',
    ],
  },
  movimiento_fiado: {
    modo: 'si_falta',
    columnas: [
      'id', 'negocio_id', 'cliente_id', 'usuario_id', 'monto_centavos', 'tipo', 'venta_id', 'sesion_caja_id', 'motivo', 'forma_pago',
      'redondeo_efectivo_centavos', 'anula_id',
    ],
    llave: { columnas: ['anula_id'], soloVivas: false },
  },
  categoria_gasto: { modo: 'por_version', columnas: ['id', 'negocio_id', 'nombre', ...TRIO], nombre: { maximo: 80 } },
  gasto: {
    modo: 'por_version',
    columnas: ['id', 'negocio_id', 'usuario_id', 'fecha', 'concepto', 'categoria_gasto_id', 'forma_pago', 'monto_centavos', 'sale_de_caja', ...TRIO],
  },
  proveedor: {
    modo: 'por_version',
    columnas: ['id', 'negocio_id', 'nombre', 'telefono', 'notas', ...TRIO],
    nombre: { maximo: 80, sinMayusculas: true },
  },
  compra: {
    modo: 'por_version',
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
    columnas: ['id', 'negocio_id', 'proveedor_id', 'usuario_id', 'forma_pago', 'sale_de_caja', 'monto_centavos', 'nota', ...TRIO],
  },
  cotizacion: {
    modo: 'por_version',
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
    columnas: ['id', 'negocio_id', 'usuario_id', 'dispositivo_id', 'accion', 'entidad', 'entidad_id', 'valor_anterior', 'valor_nuevo', 'motivo'],
  },
};

type Datos = Record<string, unknown>;

const aCamello = (columna: string) => columna.replace(/_([a-z])/g, (_, letra: string) => letra.toUpperCase());

function convertir(valor: unknown): ValorSql {
  if (valor === undefined || valor === null) return null;
  if (valor === true) return 1;
  if (valor === false) return 0;
  if (typeof valor === 'number' || typeof valor === 'string') return valor;
  return JSON.stringify(valor);
}

const lista = (datos: Datos, campo: string): Datos[] => {
  const v = datos[campo];
  return Array.isArray(v) ? (v as Datos[]) : [];
};

// El paquete viaja como objeto y se guarda en las columnas presentacion_*.
function aplanarPaquete(fila: Datos): Datos {
  const p = fila.presentacion as Datos | null | undefined;
  const { presentacion: _omitido, ...resto } = fila;
  if (p == null) return resto;
  return {
    ...resto,
    presentacionId: p.id,
    presentacionNombre: p.nombre,
    presentacionFactorMilesimas: p.factorMilesimas,
    presentacionCantidad: p.cantidad,
    presentacionPrecioCentavos: p.precioCentavos,
  };
}

const PREDETERMINADOS: Readonly<Record<string, Record<string, ValorSql>>> = {
  negocio: { vender_sin_existencias: 1 },
  articulo: { tiene_caducidad: 0 },
  presentacion: { se_vende: 1 },
  detalle_venta: { ahorro_centavos: 0 },
};

/** El sufijo de un nombre que choca con otro vivo: cabe en el máximo con los 4 últimos caracteres del id. */
export function nombreRepetido(nombre: string, id: string, maximo: number): string {
  const sufijo = ` (repetido ${[...id].slice(-4).join('')})`;
  return [...nombre].slice(0, Math.max(0, maximo - sufijo.length)).join('') + sufijo;
}

/** Una fila: los valores fijos mandan; lo demás sale del campo del mismo nombre en camello. */
export function sentenciaFila(tabla: string, fila: Datos, fijos: Record<string, ValorSql>): Sentencia {
  const t = tablas[tabla];
  if (!t) throw new Error(`Tabla sin reglas de restauración: ${tabla}`);
  const columnas = [...t.columnas, 'creado_en', 'version'];
  const valores = columnas.map((c): ValorSql => {
    if (c in fijos) return fijos[c] ?? null;
    const v = convertir(fila[aCamello(c)]);
    return v === null ? (PREDETERMINADOS[tabla]?.[c] ?? null) : v;
  });
  const valor = (c: string) => valores[columnas.indexOf(c)] ?? null;
  const id = valor('id');
  const negocioId = tabla === 'negocio' ? id : valor('negocio_id');
  const viva = !t.columnas.includes('anulado_en') || valor('anulado_en') === null;

  // Las guardas se evalúan dentro de la sentencia, contra lo que ya hay escrito.
  const expresiones: string[] = [];
  const parametros: ValorSql[] = [];
  for (const c of columnas) {
    const v = valor(c);
    if (c === 'nombre' && t.nombre && viva && typeof v === 'string') {
      const comparar = t.nombre.sinMayusculas ? 'nombre = ? COLLATE NOCASE' : 'nombre = ?';
      const mismoArticulo = t.nombre.porArticulo ? ' AND articulo_id IS ?' : '';
      expresiones.push(
        `CASE WHEN EXISTS (SELECT 1 FROM ${tabla} WHERE negocio_id = ? AND id <> ? AND anulado_en IS NULL AND ${comparar}${mismoArticulo}) THEN ? ELSE ? END`,
      );
      parametros.push(negocioId, id, v, ...(t.nombre.porArticulo ? [valor('articulo_id')] : []), nombreRepetido(v, String(id), t.nombre.maximo), v);
    } else if (c === 'codigo' && t.codigo && viva && v !== null) {
      expresiones.push(
        `CASE WHEN EXISTS (SELECT 1 FROM ${tabla} WHERE negocio_id = ? AND id <> ? AND anulado_en IS NULL AND codigo = ?) THEN NULL ELSE ? END`,
      );
      parametros.push(negocioId, id, v, v);
    } else {
      expresiones.push('?');
      parametros.push(v);
    }
  }

  let condicion = '1';
  if (t.llave && t.llave.columnas.every((c) => valor(c) !== null) && (!t.llave.soloVivas || viva)) {
    const iguales = t.llave.columnas.map((c) => `${c} = ?`).join(' AND ');
    condicion = `NOT EXISTS (SELECT 1 FROM ${tabla} WHERE negocio_id = ? AND id <> ?${t.llave.soloVivas ? ' AND anulado_en IS NULL' : ''} AND ${iguales})`;
    parametros.push(negocioId, id, ...t.llave.columnas.map(valor));
  }

  const alChocar =
    t.modo === 'si_falta'
      ? 'DO NOTHING'
      : `DO UPDATE SET ${columnas
          .filter((c) => c !== 'id')
          .map((c) => `${c} = excluded.${c}`)
          .join(', ')} WHERE excluded.version > ${tabla}.version`;
  return {
    sql: `INSERT INTO ${tabla} (${columnas.join(', ')}) SELECT ${expresiones.join(', ')} WHERE ${condicion} ON CONFLICT (id) ${alChocar}`,
    parametros,
  };
}

/** Las sentencias de un documento: su fila y después las de sus listas. */
export function sentenciasDocumento(entidad: string, datos: Datos, negocioId: string): Sentencia[] {
  const n = { negocio_id: negocioId };
  const id = convertir(datos.id);
  const hijas = (tabla: string, campo: string, fijos: Record<string, ValorSql>, armar: (f: Datos) => Datos = (f) => f) =>
    lista(datos, campo).map((f) => sentenciaFila(tabla, armar(f), { ...n, ...fijos }));
  const movimientos = (fijos: Record<string, ValorSql>) => [
    ...hijas('movimiento_inventario', 'movimientosInventario', fijos),
    ...hijas('movimiento_efectivo', 'movimientosEfectivo', fijos),
    ...hijas('movimiento_fiado', 'movimientosFiado', fijos),
  ];
  switch (entidad) {
    case 'negocio':
      return [sentenciaFila('negocio', datos, { id: negocioId })];
    case 'rol':
      return [sentenciaFila('rol', datos, n), ...hijas('permiso_rol', 'permisos', { rol_id: id })];
    case 'articulo':
      return [
        sentenciaFila('articulo', datos, n),
        ...hijas('presentacion', 'presentaciones', { articulo_id: id }),
        ...hijas('precio_cantidad', 'preciosCantidad', { articulo_id: id }),
        ...hijas('precio_lista', 'preciosLista', { articulo_id: id }),
      ];
    case 'promocion':
      return [sentenciaFila('promocion', datos, n), ...hijas('promocion_producto', 'productos', { promocion_id: id })];
    case 'venta':
      return [
        sentenciaFila('venta', datos, n),
        ...hijas('detalle_venta', 'detalles', { venta_id: id }, aplanarPaquete),
        ...hijas('cobro', 'cobros', { venta_id: id }),
        ...movimientos({ venta_id: id }),
      ];
    case 'devolucion':
      return [
        sentenciaFila('devolucion', datos, n),
        ...hijas('devolucion_detalle', 'detalles', { devolucion_id: id }),
        ...movimientos({ venta_id: convertir(datos.ventaId) }),
      ];
    case 'gasto':
      return [sentenciaFila('gasto', datos, n), ...hijas('movimiento_efectivo', 'movimientosEfectivo', { gasto_id: id })];
    case 'compra':
      return [
        sentenciaFila('compra', datos, n),
        ...hijas('renglon_compra', 'renglones', { compra_id: id }, aplanarPaquete),
        ...hijas('movimiento_inventario', 'movimientosInventario', { compra_id: id }),
        ...hijas('movimiento_efectivo', 'movimientosEfectivo', { compra_id: id }),
        ...hijas('movimiento_proveedor', 'movimientosProveedor', { compra_id: id }),
      ];
    case 'cotizacion':
      return [sentenciaFila('cotizacion', datos, n), ...hijas('renglon_cotizacion', 'renglones', { cotizacion_id: id }, aplanarPaquete)];
    case 'abono_proveedor':
      return [
        sentenciaFila('abono_proveedor', datos, n),
        ...hijas('movimiento_proveedor', 'movimientosProveedor', { abono_proveedor_id: id }),
        ...hijas('movimiento_efectivo', 'movimientosEfectivo', { abono_proveedor_id: id }),
      ];
    default:
      return [sentenciaFila(entidad, datos, n)];
  }
}
