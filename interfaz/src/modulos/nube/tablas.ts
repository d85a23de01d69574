// La declaración única de cada tabla que viaja a la nube: sus columnas (las
// que se suben y las que se restauran son las mismas) con la clase de valor de
// cada una, cómo se restaura, qué listas arman su documento y las reglas
// locales que la restauración no debe romper. El contrato de cada documento,
// el lector de la subida, el escritor de la restauración y la prueba contra el
// esquema salen de aquí.
import type { ValorSql } from '../../plataforma/baseDatos';
import { LARGOS_NEGOCIO } from '../impresion';

export type ModoRestauracion = 'por_version' | 'si_falta';

/** Qué cambia de una clase de documento una vez guardada. */
export type Mutabilidad = 'editable' | 'ampliable' | 'inmutable';

/** La clase de valor con que viaja una columna. */
export type ClaseCampo =
  /** Id hecho en el equipo. */
  | { clase: 'id' }
  /** Id de otro registro. */
  | { clase: 'referencia' }
  | { clase: 'instante' }
  | { clase: 'fecha' }
  /** Texto de a lo más `maximo` caracteres. */
  | { clase: 'texto'; maximo: number }
  /** De 1 a `maximo` caracteres ya recortado. */
  | { clase: 'nombre'; maximo: number }
  /** Texto que no puede quedar en blanco, con su mensaje. */
  | { clase: 'conContenido'; maximo: number; falta: string }
  /** Nombre interno: minúsculas y guion bajo. */
  | { clase: 'interno' }
  | {
      clase: 'entero' | 'centavos' | 'milesimas' | 'puntosBase';
      minimo?: number;
      maximo?: number;
      noCero?: boolean;
      /** Milésimas de piezas enteras. */
      piezasEnteras?: boolean;
    }
  | { clase: 'siNo' }
  | { clase: 'opcion'; valores: readonly [string, ...string[]] }
  /** Los valores de la bitácora: campo → texto. */
  | { clase: 'valores' };

export type Campo = ClaseCampo & {
  /** Puede viajar nulo. */
  nulo?: boolean;
  /** Puede no viajar. */
  puedeFaltar?: boolean;
};

/** Una lista del documento: las filas de `tabla` que apuntan al registro. */
export interface ListaDocumento {
  /** El campo del documento que la lleva. */
  campo: string;
  tabla: string;
  /** Columna de la fila hija → columna del registro con la que debe coincidir. */
  enlace: Readonly<Record<string, string>>;
  /** Los tipos de fila que admite la lista. */
  tipos?: readonly [string, ...string[]];
  /**
   * La lista lleva solo las filas de sus tipos: con el mismo enlace, las de
   * otros tipos son de otro documento (la venta y sus devoluciones).
   */
  separaPorTipo?: boolean;
  /** Una lista vacía no viaja. */
  vaciaNoViaja?: boolean;
  /** Cuántas filas puede llevar. */
  minimo?: number;
  maximo?: number;
}

interface DeclaracionTabla {
  modo: ModoRestauracion;
  /** Sin las de control, que toda fila lleva; en el orden en que viajan. */
  campos: Readonly<Record<string, Campo>>;
  /** Columnas que atan la fila al documento que la contiene: las pone el documento y no viajan. */
  enlaces?: readonly string[];
  /** Grupos que no viajan cuando su primera columna es nula. */
  opcionales?: readonly (readonly string[])[];
  /**
   * Las columnas presentacion_* viajan como el objeto `presentacion` (nulo si
   * no hay, o ausente si `ausenteSiNo`); el precio solo si lo lleva.
   */
  paquete?: { conPrecio: boolean; ausenteSiNo: boolean };
  /** Columnas guardadas como texto JSON que viajan ya leídas. */
  json?: readonly string[];
  /** Lo que se escribe al restaurar cuando el documento no trae la columna. */
  predeterminados?: Readonly<Record<string, ValorSql>>;
  /** Las listas del documento, en el orden en que viajan. */
  listas?: readonly ListaDocumento[];
  /** El nombre no se repite entre las filas vivas: si se compara sin mayúsculas o dentro del mismo artículo. */
  nombreUnico?: { sinMayusculas?: boolean; porArticulo?: boolean };
  codigo?: boolean;
  /** Llave natural y si solo cuenta entre filas no anuladas. */
  llave?: { columnas: readonly string[]; soloVivas: boolean };
  /** En las clases de documento: qué cambia de ellas una vez guardadas. */
  mutabilidad?: Mutabilidad;
  /** Los tipos con que una fila de movimientos viaja como documento propio. */
  tiposSueltos?: readonly [string, ...string[]];
  /** Columnas que nunca salen de esta computadora (no viajan ni se restauran). */
  locales?: readonly string[];
}

export interface TablaSync extends Omit<DeclaracionTabla, 'nombreUnico'> {
  /** Las columnas de `campos`, en su orden. */
  columnas: readonly string[];
  /** Largo máximo del nombre y si se compara sin mayúsculas o dentro del mismo artículo. */
  nombre?: { maximo: number; sinMayusculas?: boolean; porArticulo?: boolean };
}

/** Columnas de control que toda tabla lleva y ningún documento trae como dato. */
export const COLUMNAS_CONTROL: readonly string[] = Object.freeze(['creado_en', 'actualizado_en', 'version']);

/** Las de control que sí viajan con cada fila. */
export const CONTROL_QUE_VIAJA = ['creado_en', 'version'] as const;

/** Las columnas presentacion_* que forman el objeto `presentacion`; el precio solo si lo lleva. */
export const COLUMNAS_PAQUETE = ['presentacion_id', 'presentacion_nombre', 'presentacion_factor_milesimas', 'presentacion_cantidad'] as const;
export const COLUMNA_PRECIO_PAQUETE = 'presentacion_precio_centavos';

// ------------------------------------------------------------ clases de valor

const id: Campo = { clase: 'id' };
const ref: Campo = { clase: 'referencia' };
const instante: Campo = { clase: 'instante' };
const fecha: Campo = { clase: 'fecha' };
const siNo: Campo = { clase: 'siNo' };
const interno: Campo = { clase: 'interno' };
const valores: Campo = { clase: 'valores' };
const texto = (maximo: number): Campo => ({ clase: 'texto', maximo });
const TEXTO_LARGO = 2000;
const textoLibre = texto(TEXTO_LARGO);
const nombre = (maximo: number): Campo => ({ clase: 'nombre', maximo });
const conContenido = (maximo: number, falta: string): Campo => ({ clase: 'conContenido', maximo, falta });
const entero = (minimo?: number, maximo?: number): Campo => ({ clase: 'entero', minimo, maximo });
const centavos = (minimo?: number): Campo => ({ clase: 'centavos', minimo });
const centavosNoCero: Campo = { clase: 'centavos', noCero: true };
const milesimas = (minimo?: number, maximo?: number): Campo => ({ clase: 'milesimas', minimo, maximo });
const puntosBase = (minimo: number, maximo: number): Campo => ({ clase: 'puntosBase', minimo, maximo });
const opcion = (...opciones: [string, ...string[]]): Campo => ({ clase: 'opcion', valores: opciones });
const nulo = (c: Campo): Campo => ({ ...c, nulo: true });
const puedeFaltar = (c: Campo): Campo => ({ ...c, puedeFaltar: true });
const nuloOFalta = (c: Campo): Campo => ({ ...c, nulo: true, puedeFaltar: true });

/** El factor más grande de un empaque. */
const FACTOR_MAXIMO = 1000000000;
const factor = milesimas(1, FACTOR_MAXIMO);

const TRIO = { anulado_en: nulo(instante), anulado_por: nulo(ref), motivo_anulacion: nulo(textoLibre) } as const;

/** El paquete de un renglón: su id, nombre, factor y cuántos; el precio va aparte. */
const PAQUETE = {
  presentacion_id: ref,
  presentacion_nombre: nombre(60),
  presentacion_factor_milesimas: factor,
  presentacion_cantidad: entero(1),
} as const satisfies Record<(typeof COLUMNAS_PAQUETE)[number], Campo>;

// Todos los tipos que conoce cada tabla de movimientos.
const TIPOS_INVENTARIO = opcion('entrada_inicial', 'venta', 'compra', 'ajuste', 'merma', 'conteo', 'devolucion', 'anulacion');
const TIPOS_EFECTIVO = opcion('apertura', 'venta', 'abono', 'entrada', 'salida', 'devolucion', 'anulacion');
const TIPOS_FIADO = opcion('cargo', 'abono', 'ajuste', 'anulacion');
const TIPOS_PROVEEDOR = opcion('cargo', 'abono', 'ajuste', 'anulacion');

const lista = (campo: string, tabla: string, enlace: Record<string, string>, extra: Partial<ListaDocumento> = {}): ListaDocumento => ({
  campo,
  tabla,
  enlace,
  ...extra,
});

const declaraciones: Readonly<Record<string, DeclaracionTabla>> = {
  negocio: {
    modo: 'por_version',
    mutabilidad: 'editable',
    campos: {
      id,
      nombre: nombre(120),
      iva_puntos_base: puntosBase(0, 10000),
      corte_modo: opcion('libre', 'por_turno'),
      corte_dias_maximos: nulo(entero(1, 30)),
      rfc: nuloOFalta(texto(LARGOS_NEGOCIO.rfc)),
      direccion: nuloOFalta(texto(LARGOS_NEGOCIO.direccion)),
      telefono: nuloOFalta(texto(LARGOS_NEGOCIO.telefono)),
      mensaje_pie: nuloOFalta(texto(LARGOS_NEGOCIO.mensajePie)),
      vender_sin_existencias: puedeFaltar(siNo),
    },
    predeterminados: { vender_sin_existencias: 1 },
  },
  usuario: {
    modo: 'por_version',
    mutabilidad: 'editable',
    campos: { id, negocio_id: ref, nombre: nombre(80), rol: opcion('dueno', 'supervisor', 'cajero'), rol_id: nulo(ref), ...TRIO },
    // El PIN y sus intentos son de esta computadora: nunca suben.
    locales: ['hash_pin', 'intentos_pin', 'bloqueado_hasta'],
  },
  rol: {
    modo: 'por_version',
    mutabilidad: 'editable',
    campos: { id, negocio_id: ref, nombre: nombre(60), ...TRIO },
    nombreUnico: {},
    listas: [lista('permisos', 'permiso_rol', { rol_id: 'id' })],
  },
  permiso_rol: {
    modo: 'por_version',
    campos: {
      id,
      negocio_id: ref,
      rol_id: ref,
      clave: conContenido(100, 'Falta la clave'),
      nivel: opcion('sin_acceso', 'lectura', 'escritura'),
    },
    enlaces: ['rol_id'],
    llave: { columnas: ['rol_id', 'clave'], soloVivas: false },
  },
  categoria: {
    modo: 'por_version',
    mutabilidad: 'editable',
    campos: { id, negocio_id: ref, nombre: nombre(80), ...TRIO },
    nombreUnico: {},
  },
  unidad: {
    modo: 'por_version',
    mutabilidad: 'editable',
    campos: { id, negocio_id: ref, nombre: nombre(40), abreviatura: nombre(10), permite_fraccion: siNo, ...TRIO },
    nombreUnico: {},
  },
  articulo: {
    modo: 'por_version',
    mutabilidad: 'editable',
    campos: {
      id,
      negocio_id: ref,
      nombre: conContenido(TEXTO_LARGO, 'Falta el nombre'),
      codigo: nulo(textoLibre),
      categoria_id: nulo(ref),
      unidad_id: nulo(ref),
      precio_centavos: centavos(0),
      costo_centavos: nulo(centavos(0)),
      minimo_milesimas: nulo(milesimas(0)),
      lleva_iva: siNo,
      ...TRIO,
      tiene_caducidad: puedeFaltar(siNo),
      dias_aviso_caducidad: nuloOFalta(entero(0, 365)),
    },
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
    campos: {
      id,
      negocio_id: ref,
      articulo_id: ref,
      nombre: nombre(60),
      factor_milesimas: factor,
      codigo: nulo(textoLibre),
      precio_centavos: nulo(centavos(1)),
      costo_centavos: nuloOFalta(centavos(0)),
      se_vende: puedeFaltar(siNo),
      ...TRIO,
    },
    enlaces: ['articulo_id'],
    nombreUnico: { porArticulo: true },
    codigo: true,
    predeterminados: { se_vende: 1 },
  },
  precio_cantidad: {
    modo: 'por_version',
    campos: { id, negocio_id: ref, articulo_id: ref, desde_milesimas: factor, precio_centavos: centavos(1), ...TRIO },
    enlaces: ['articulo_id'],
    llave: { columnas: ['articulo_id', 'desde_milesimas'], soloVivas: true },
  },
  precio_lista: {
    modo: 'por_version',
    campos: { id, negocio_id: ref, articulo_id: ref, lista_precios_id: ref, precio_centavos: centavos(1), ...TRIO },
    enlaces: ['articulo_id'],
    llave: { columnas: ['lista_precios_id', 'articulo_id'], soloVivas: true },
  },
  cliente: {
    modo: 'por_version',
    mutabilidad: 'editable',
    campos: {
      id,
      negocio_id: ref,
      nombre: nombre(120),
      telefono: nulo(textoLibre),
      limite_credito_centavos: centavos(0),
      dias_credito: nulo(entero(0)),
      lista_precios_id: nuloOFalta(ref),
      ...TRIO,
    },
  },
  lista_precios: {
    modo: 'por_version',
    mutabilidad: 'editable',
    campos: { id, negocio_id: ref, nombre: nombre(60), publico_general: siNo, ...TRIO },
    nombreUnico: {},
  },
  promocion: {
    modo: 'por_version',
    mutabilidad: 'editable',
    campos: {
      id,
      negocio_id: ref,
      nombre: nombre(60),
      clase: opcion('descuento', 'lleva_paga', 'combo'),
      alcance: nulo(opcion('articulo', 'categoria', 'todo')),
      articulo_id: nulo(ref),
      categoria_id: nulo(ref),
      porcentaje_puntos_base: nulo(puntosBase(1, 9900)),
      precio_centavos: nulo(centavos(1)),
      lleva_piezas: nulo(entero(2, 100)),
      paga_piezas: nulo(entero(1)),
      inicio: fecha,
      fin: nulo(fecha),
      pausada: siNo,
      ...TRIO,
    },
    listas: [lista('productos', 'promocion_producto', { promocion_id: 'id' }, { maximo: 10 })],
  },
  promocion_producto: {
    modo: 'si_falta',
    campos: {
      id,
      negocio_id: ref,
      promocion_id: ref,
      articulo_id: ref,
      cantidad_milesimas: { clase: 'milesimas', minimo: 1000, maximo: 999000, piezasEnteras: true },
    },
    enlaces: ['promocion_id'],
  },
  sesion_caja: {
    modo: 'por_version',
    mutabilidad: 'editable',
    campos: {
      id,
      negocio_id: ref,
      dispositivo_id: ref,
      abierta_por: ref,
      abierta_en: instante,
      cerrada_por: nulo(ref),
      cerrada_en: nulo(instante),
      efectivo_contado_centavos: nulo(centavos(0)),
      dejado_centavos: nuloOFalta(centavos(0)),
    },
    opcionales: [['dejado_centavos']],
  },
  movimiento_guardado: {
    modo: 'si_falta',
    mutabilidad: 'inmutable',
    campos: {
      id,
      negocio_id: ref,
      usuario_id: ref,
      monto_centavos: centavosNoCero,
      tipo: opcion('corte', 'apertura', 'sacar', 'agregar'),
      sesion_caja_id: nulo(ref),
      motivo: nulo(textoLibre),
    },
  },
  venta: {
    modo: 'por_version',
    mutabilidad: 'ampliable',
    campos: {
      id,
      negocio_id: ref,
      dispositivo_id: ref,
      usuario_id: ref,
      folio: entero(1),
      total_centavos: centavos(1),
      cambio_centavos: centavos(0),
      descuento_centavos: centavos(0),
      redondeo_efectivo_centavos: centavos(0),
      cliente_id: nulo(ref),
      sesion_caja_id: nulo(ref),
      cotizacion_id: puedeFaltar(ref),
      ...TRIO,
    },
    opcionales: [['cotizacion_id']],
    listas: [
      lista('detalles', 'detalle_venta', { venta_id: 'id' }),
      lista('cobros', 'cobro', { venta_id: 'id' }),
      lista('movimientosInventario', 'movimiento_inventario', { venta_id: 'id' }, { tipos: ['venta', 'anulacion'], separaPorTipo: true }),
      lista('movimientosEfectivo', 'movimiento_efectivo', { venta_id: 'id' }, { tipos: ['venta', 'anulacion'], separaPorTipo: true }),
      lista('movimientosFiado', 'movimiento_fiado', { venta_id: 'id' }, { tipos: ['cargo', 'anulacion'], separaPorTipo: true }),
    ],
  },
  detalle_venta: {
    modo: 'si_falta',
    campos: {
      id,
      negocio_id: ref,
      venta_id: ref,
      articulo_id: ref,
      nombre_articulo: nulo(textoLibre),
      cantidad_milesimas: milesimas(1),
      precio_unitario_centavos: centavos(0),
      importe_centavos: centavos(0),
      descuento_centavos: centavos(0),
      iva_centavos: centavos(0),
      iva_puntos_base: puntosBase(0, 10000),
      ...PAQUETE,
      [COLUMNA_PRECIO_PAQUETE]: nulo(centavos(1)),
      costo_unitario_centavos: nuloOFalta(centavos(0)),
      promocion_id: puedeFaltar(ref),
      ahorro_centavos: puedeFaltar(centavos(1)),
    },
    enlaces: ['venta_id'],
    paquete: { conPrecio: true, ausenteSiNo: true },
    // Sin promoción el ahorro guardado (0) no viaja.
    opcionales: [['costo_unitario_centavos'], ['promocion_id', 'ahorro_centavos']],
    predeterminados: { ahorro_centavos: 0 },
    // Copia del instante de su venta vigente que ponen los disparadores para los reportes.
    locales: ['venta_vigente_en'],
  },
  cobro: {
    modo: 'si_falta',
    campos: {
      id,
      negocio_id: ref,
      venta_id: ref,
      metodo_pago: opcion('efectivo', 'transferencia', 'fiado'),
      monto_centavos: centavos(1),
      recibido_centavos: centavos(0),
    },
    enlaces: ['venta_id'],
  },
  devolucion: {
    modo: 'si_falta',
    mutabilidad: 'inmutable',
    campos: {
      id,
      negocio_id: ref,
      venta_id: ref,
      usuario_id: ref,
      forma: opcion('efectivo', 'transferencia', 'fiado'),
      monto_centavos: centavos(1),
      motivo: conContenido(TEXTO_LARGO, 'Falta el motivo'),
    },
    // Los movimientos de una devolución llevan el venta_id de la venta y el creado_en de la devolución.
    listas: [
      lista('detalles', 'devolucion_detalle', { devolucion_id: 'id' }),
      lista('movimientosInventario', 'movimiento_inventario', { venta_id: 'venta_id', creado_en: 'creado_en' }, { tipos: ['devolucion'], separaPorTipo: true }),
      lista('movimientosEfectivo', 'movimiento_efectivo', { venta_id: 'venta_id', creado_en: 'creado_en' }, { tipos: ['devolucion'], separaPorTipo: true }),
      lista('movimientosFiado', 'movimiento_fiado', { venta_id: 'venta_id', creado_en: 'creado_en' }, { tipos: ['ajuste'], separaPorTipo: true }),
    ],
  },
  devolucion_detalle: {
    modo: 'si_falta',
    campos: {
      id,
      negocio_id: ref,
      devolucion_id: ref,
      detalle_venta_id: ref,
      cantidad_milesimas: milesimas(1),
      monto_centavos: centavos(0),
      motivo: nulo(textoLibre),
    },
    enlaces: ['devolucion_id'],
  },
  movimiento_inventario: {
    modo: 'si_falta',
    mutabilidad: 'inmutable',
    campos: {
      id,
      articulo_id: ref,
      cantidad_milesimas: { clase: 'milesimas', noCero: true },
      usuario_id: nulo(ref),
      motivo: nulo(textoLibre),
      tipo: TIPOS_INVENTARIO,
      negocio_id: ref,
      venta_id: ref,
      compra_id: ref,
    },
    enlaces: ['venta_id', 'compra_id'],
    tiposSueltos: ['entrada_inicial', 'compra', 'ajuste', 'merma', 'conteo'],
  },
  movimiento_efectivo: {
    modo: 'si_falta',
    mutabilidad: 'inmutable',
    campos: {
      id,
      sesion_caja_id: ref,
      usuario_id: ref,
      monto_centavos: centavosNoCero,
      motivo: nulo(textoLibre),
      tipo: TIPOS_EFECTIVO,
      negocio_id: ref,
      venta_id: ref,
      gasto_id: ref,
      compra_id: ref,
      abono_proveedor_id: ref,
    },
    enlaces: ['venta_id', 'gasto_id', 'compra_id', 'abono_proveedor_id'],
    tiposSueltos: ['apertura', 'abono', 'entrada', 'salida', 'anulacion'],
  },
  movimiento_fiado: {
    modo: 'si_falta',
    mutabilidad: 'inmutable',
    campos: {
      id,
      cliente_id: ref,
      usuario_id: ref,
      monto_centavos: centavosNoCero,
      sesion_caja_id: nulo(ref),
      motivo: nulo(textoLibre),
      forma_pago: nulo(opcion('efectivo', 'transferencia')),
      redondeo_efectivo_centavos: centavos(0),
      anula_id: nulo(ref),
      tipo: TIPOS_FIADO,
      negocio_id: ref,
      venta_id: ref,
    },
    enlaces: ['venta_id'],
    llave: { columnas: ['anula_id'], soloVivas: false },
    tiposSueltos: ['abono', 'ajuste', 'anulacion'],
  },
  categoria_gasto: {
    modo: 'por_version',
    mutabilidad: 'editable',
    campos: { id, negocio_id: ref, nombre: nombre(80), ...TRIO },
    nombreUnico: {},
  },
  gasto: {
    modo: 'por_version',
    mutabilidad: 'editable',
    campos: {
      id,
      negocio_id: ref,
      usuario_id: ref,
      fecha,
      concepto: nombre(120),
      categoria_gasto_id: ref,
      forma_pago: opcion('efectivo', 'transferencia'),
      monto_centavos: centavos(1),
      sale_de_caja: siNo,
      ...TRIO,
    },
    listas: [lista('movimientosEfectivo', 'movimiento_efectivo', { gasto_id: 'id' }, { tipos: ['salida', 'entrada'] })],
  },
  proveedor: {
    modo: 'por_version',
    mutabilidad: 'editable',
    campos: { id, negocio_id: ref, nombre: nombre(80), telefono: nulo(texto(30)), notas: nulo(texto(500)), ...TRIO },
    nombreUnico: { sinMayusculas: true },
  },
  compra: {
    modo: 'por_version',
    mutabilidad: 'editable',
    campos: {
      id,
      negocio_id: ref,
      usuario_id: ref,
      proveedor_id: nulo(ref),
      fecha,
      forma_pago: opcion('efectivo', 'transferencia', 'credito'),
      sale_de_caja: siNo,
      total_centavos: centavos(1),
      nota: nulo(texto(200)),
      ...TRIO,
    },
    listas: [
      lista('renglones', 'renglon_compra', { compra_id: 'id' }, { minimo: 1 }),
      lista('movimientosInventario', 'movimiento_inventario', { compra_id: 'id' }, { tipos: ['compra'] }),
      lista('movimientosEfectivo', 'movimiento_efectivo', { compra_id: 'id' }, { tipos: ['salida', 'entrada'] }),
      lista('movimientosProveedor', 'movimiento_proveedor', { compra_id: 'id' }, { tipos: ['cargo', 'ajuste', 'anulacion'] }),
    ],
  },
  renglon_compra: {
    modo: 'por_version',
    campos: {
      id,
      negocio_id: ref,
      compra_id: ref,
      articulo_id: ref,
      cantidad_milesimas: milesimas(1),
      ...PAQUETE,
      costo_centavos: centavos(0),
      costo_unidad_centavos: centavos(0),
      importe_centavos: centavos(0),
      caducidad: nulo(fecha),
      ...TRIO,
    },
    enlaces: ['compra_id'],
    paquete: { conPrecio: false, ausenteSiNo: false },
  },
  movimiento_proveedor: {
    modo: 'si_falta',
    campos: {
      id,
      negocio_id: ref,
      proveedor_id: ref,
      usuario_id: ref,
      monto_centavos: centavosNoCero,
      tipo: TIPOS_PROVEEDOR,
      compra_id: ref,
      abono_proveedor_id: ref,
      motivo: nulo(textoLibre),
    },
    enlaces: ['compra_id', 'abono_proveedor_id'],
  },
  abono_proveedor: {
    modo: 'por_version',
    mutabilidad: 'ampliable',
    campos: {
      id,
      negocio_id: ref,
      proveedor_id: ref,
      usuario_id: ref,
      forma_pago: opcion('efectivo', 'transferencia'),
      sale_de_caja: siNo,
      monto_centavos: centavos(1),
      nota: nulo(texto(200)),
      ...TRIO,
    },
    listas: [
      lista('movimientosProveedor', 'movimiento_proveedor', { abono_proveedor_id: 'id' }, { tipos: ['abono', 'anulacion'] }),
      lista('movimientosEfectivo', 'movimiento_efectivo', { abono_proveedor_id: 'id' }, { tipos: ['salida', 'entrada'] }),
    ],
  },
  cotizacion: {
    modo: 'por_version',
    mutabilidad: 'editable',
    campos: {
      id,
      negocio_id: ref,
      folio: entero(1),
      usuario_id: ref,
      cliente_id: nulo(ref),
      nombre_cliente: nulo(nombre(80)),
      vigente_hasta: fecha,
      nota: nulo(texto(200)),
      total_centavos: centavos(1),
      ...TRIO,
    },
    listas: [lista('renglones', 'renglon_cotizacion', { cotizacion_id: 'id' }, { minimo: 1 })],
  },
  renglon_cotizacion: {
    modo: 'por_version',
    campos: {
      id,
      negocio_id: ref,
      cotizacion_id: ref,
      articulo_id: ref,
      nombre_articulo: textoLibre,
      cantidad_milesimas: milesimas(1),
      precio_unitario_centavos: centavos(0),
      ...PAQUETE,
      [COLUMNA_PRECIO_PAQUETE]: nulo(centavos(0)),
      importe_centavos: centavos(0),
      iva_puntos_base: puntosBase(0, 10000),
      ...TRIO,
    },
    enlaces: ['cotizacion_id'],
    paquete: { conPrecio: true, ausenteSiNo: false },
  },
  bitacora_auditoria: {
    modo: 'si_falta',
    mutabilidad: 'inmutable',
    campos: {
      id,
      negocio_id: ref,
      usuario_id: nulo(ref),
      dispositivo_id: nulo(ref),
      accion: interno,
      entidad: interno,
      entidad_id: nulo(ref),
      valor_anterior: nulo(valores),
      valor_nuevo: nulo(valores),
      motivo: nulo(textoLibre),
    },
    json: ['valor_anterior', 'valor_nuevo'],
  },
};

function declarar(tabla: string, d: DeclaracionTabla): TablaSync {
  const { nombreUnico, ...resto } = d;
  const columnas = Object.keys(d.campos);
  let nombreTabla: TablaSync['nombre'];
  if (nombreUnico) {
    const campo = d.campos.nombre;
    if (campo?.clase !== 'nombre') throw new Error(`${tabla}: un nombre único necesita su columna nombre`);
    nombreTabla = { maximo: campo.maximo, ...nombreUnico };
  }
  return { ...resto, columnas, ...(nombreTabla ? { nombre: nombreTabla } : {}) };
}

export const tablas: Readonly<Record<string, TablaSync>> = Object.freeze(
  Object.fromEntries(Object.entries(declaraciones).map(([tabla, d]) => [tabla, declarar(tabla, d)])),
);

/** Columnas 0/1 que viajan como sí/no. */
export const COLUMNAS_SI_NO: ReadonlySet<string> = new Set(
  Object.values(tablas).flatMap((t) => Object.entries(t.campos).filter(([, c]) => c.clase === 'siNo').map(([columna]) => columna)),
);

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
