// Errores de negocio y el texto que ve el usuario. Las pantallas nunca
// muestran el mensaje técnico: solo el texto de la tabla por código.

/** Texto que se muestra para cada código de error de negocio. */
export const mensajesError = Object.freeze({
  pin_incorrecto: 'PIN incorrecto. Intenta de nuevo.',
  pin_bloqueado: 'Demasiados intentos. Espera 5 minutos o pídele al dueño que restablezca tu PIN.',
  pin_invalido: 'Usa 4 números que no sean fáciles de adivinar, como 1234 o 7777.',
  nombre_invalido: 'Escribe un nombre más corto.',
  nombre_repetido: 'Ya existe uno con ese nombre.',
  abreviatura_invalida: 'Escribe una abreviatura de hasta 10 letras.',
  precio_invalido: 'Escribe el precio con números, como 18.50.',
  costo_invalido: 'Escribe el costo con números, como 12.00.',
  minimo_invalido: 'Escribe el mínimo con números, como 5.',
  cantidad_invalida: 'Escribe la cantidad con números, como 2 o 1.5.',
  cantidad_fraccion: 'Esa unidad solo acepta cantidades enteras.',
  codigo_invalido: 'Ese código de barras no es válido.',
  lista_no_encontrada: 'Esa lista de precios ya no existe.',
  lista_no_cliente: 'Esa lista de precios es de otro cliente. Elige al cliente otra vez.',
  lista_con_clientes: 'Todavía hay clientes con esta lista. Cámbialos a otra antes de darla de baja.',
  demasiados_escalones: 'Son hasta 3 precios por cantidad.',
  escalon_no_rebaja: 'El precio por cantidad debe ser menor que el precio normal.',
  escalon_repetido: 'Hay dos precios para la misma cantidad.',
  escalon_mas_caro: 'Comprar más no puede salir más caro: revisa los precios por cantidad.',
  precio_lista_repetido: 'Hay dos precios para la misma lista.',
  codigo_repetido: 'Ese código de barras ya es de otro producto.',
  factor_invalido: 'Escribe cuántas piezas trae con números, como 12. Debe ser más de cero.',
  presentacion_no_encontrada: 'Esa presentación ya no existe. Quítala del ticket y búscala otra vez.',
  presentacion_invalida: 'La cantidad no cuadra con los paquetes.',
  presentacion_sin_uso: 'Un empaque que no se vende necesita lo que te cuesta. Escríbelo o márcalo para vender.',
  presentacion_repetida: 'Dos empaques tienen el mismo nombre. Ponles nombres distintos.',
  revisar_campos: 'Revisa lo que está marcado en rojo.',
  devolucion_por_paquete: 'Se vendió por paquete: devuelve paquetes completos.',
  categoria_no_encontrada: 'Esa categoría ya no existe. Elige otra.',
  unidad_no_encontrada: 'Esa unidad ya no existe. Elige otra.',
  producto_no_encontrado: 'Ese producto ya no existe.',
  producto_repetido: 'Un producto se contó dos veces.',
  catalogo_en_uso: 'Todavía tiene productos. Cámbialos antes de darla de baja.',
  unidad_con_fracciones_en_uso: 'Tiene productos que pueden tener fracciones. Cámbialos a otra unidad antes de venderla solo en enteros.',
  iva_invalido: 'Escribe la tasa con números, de 0 a 100, como 16.',
  monto_invalido: 'Escribe el monto con números, como 250.50.',
  caja_cerrada: 'La caja está cerrada. Ábrela primero.',
  corte_requerido: 'Falta hacer el corte de caja para seguir vendiendo.',
  metodo_pago_repetido: 'Ese método de pago ya está en el cobro.',
  cobro_insuficiente: 'Falta dinero para cobrar.',
  transferencia_excede_total: 'La transferencia es mayor que el total.',
  efectivo_sobrante: 'La transferencia ya cubre el total: quita el efectivo.',
  venta_sin_renglones: 'Agrega un producto para cobrar.',
  venta_sin_importe: 'El total de la venta está en cero.',
  importe_fuera_de_rango: 'El importe es demasiado grande.',
  descuento_invalido: 'El descuento debe ser mayor que cero y menor que el total.',
  venta_no_encontrada: 'Esa venta ya no existe.',
  venta_anulada: 'Esa venta ya está cancelada.',
  venta_con_devolucion: 'Esa venta ya tiene devoluciones. Devuelve lo que falta en lugar de cancelarla.',
  devolucion_vacia: 'Elige qué se devuelve.',
  devolucion_excede_pagado: 'Es más de lo que el cliente pagó y aún no se le regresa.',
  devolucion_centavos_efectivo: 'En efectivo no hay monedas para eso. Usa múltiplos de 50 centavos, como 33.50.',
  devolucion_sin_fiado: 'Esa venta no se fió.',
  devolucion_excede_saldo: 'El cliente ya no debe tanto. Regrésalo en efectivo o por transferencia.',
  venta_fiada_con_abonos: 'El cliente ya abonó a esa deuda. Anula primero el abono o haz una devolución.',
  fiado_sin_cliente: 'Elige al cliente para poder fiar.',
  credito_excedido: 'Con esto pasa de su límite de crédito. Tiene que autorizarlo un encargado.',
  cliente_no_encontrado: 'Ese cliente ya no existe.',
  cliente_con_saldo: 'Ese cliente todavía debe. Primero liquida su cuenta.',
  limite_invalido: 'Escribe el límite con números, como 500.',
  dias_credito_invalidos: 'Escribe los días con números, como 15.',
  abono_excede_saldo: 'Eso es más de lo que debe.',
  abono_no_encontrado: 'Ese abono ya no existe.',
  abono_anulado: 'Ese abono ya está anulado.',
  devolucion_sin_efectivo: 'Esa venta no se pagó en efectivo: regrésala por transferencia.',
  devolucion_invalida: 'Ese producto no es de esta venta.',
  devolucion_excede: 'No se puede devolver más de lo vendido.',
  devolucion_sin_importe: 'El importe a devolver está en cero.',
  dias_corte_invalidos: 'Escribe los días con números, de 1 a 30.',
  rfc_invalido: 'Revisa el RFC: son 12 o 13 letras y números, como XAXX010101000. Si no lo usas, déjalo en blanco.',
  sin_existencias: 'No alcanza el inventario para cobrar. Baja la cantidad, quita el producto o captura la compra.',
  nombre_negocio_invalido: 'Escribe el nombre del negocio, de máximo 120 letras.',
  dato_negocio_muy_largo: 'Uno de los datos es demasiado largo. Acórtalo.',
  caja_ya_abierta: 'La caja ya está abierta.',
  efectivo_insuficiente: 'No hay tanto efectivo en la caja.',
  concepto_invalido: 'Escribe el concepto, de máximo 120 letras.',
  fecha_invalida: 'Elige una fecha de hoy o de hasta 31 días atrás.',
  sale_de_caja_invalido: 'Solo lo pagado en efectivo puede salir de la caja.',
  categoria_repetida: 'Ya existe una categoría con ese nombre.',
  gasto_no_encontrado: 'Ese gasto ya no existe.',
  gasto_anulado: 'Ese gasto ya está anulado.',
  proveedor_no_encontrado: 'Ese proveedor ya no existe.',
  proveedor_con_deuda: 'Todavía le debes a ese proveedor. Primero págale lo que le debes.',
  proveedor_requerido: 'A crédito, escribe a quién se le debe.',
  proveedor_fijo: 'En una compra a crédito no se cambia el proveedor. Anúlala y vuelve a capturarla.',
  compra_no_encontrada: 'Esa compra ya no existe.',
  compra_vacia: 'La compra no tiene nada que cueste. Revisa los costos.',
  compra_abonada: 'Ya le abonaste al proveedor y la deuda quedaría en negativo. Anula primero el abono.',
  renglon_no_encontrado: 'Ese producto ya no es de la compra.',
  caducidad_invalida: 'Revisa la fecha de caducidad.',
  nota_invalida: 'La nota es muy larga. Acórtala.',
  abono_excede_deuda: 'Eso es más de lo que le debes.',
  deja_invalido: 'No puedes dejar en la caja más de lo que contaste.',
  guardado_insuficiente: 'No hay tanto dinero guardado.',
  rol_no_encontrado: 'Ese rol ya no existe. Elige otro.',
  rol_con_usuarios: 'Ese rol todavía tiene usuarios. Cámbialos de rol antes de darlo de baja.',
  no_se_cambia_dueno: 'El dueño siempre tiene todos los permisos.',
  clave_no_asignable: 'Esa opción solo la puede usar el dueño.',
  nivel_invalido: 'Ese permiso no es válido.',
  motivo_requerido: 'Escribe el motivo.',
  dueno_sin_pin: 'Primero define tu PIN.',
  sin_permiso: 'No tienes permiso para hacer esto.',
  no_se_anula_dueno: 'El dueño no se puede dar de baja.',
  usuario_no_encontrado: 'Ese usuario ya no existe.',
  cotizacion_vacia: 'Agrega un producto a la cotización.',
  renglon_repetido: 'Ese producto ya está en la lista. Cambia su cantidad en lugar de agregarlo otra vez.',
  vigencia_invalida: 'Elige una fecha límite de hoy a un año.',
  cotizacion_no_encontrada: 'Esa cotización ya no existe.',
  cotizacion_anulada: 'Esa cotización está anulada.',
  cotizacion_vendida: 'Esa cotización ya se vendió.',
  promocion_invalida: 'Revisa los datos de la promoción.',
  promocion_no_rebaja: 'La promoción debe costar menos que el precio normal. Baja el precio.',
  promocion_a_granel: 'Ese producto se vende a granel. Elige uno que se venda por pieza.',
  promocion_no_encontrada: 'Esa promoción ya no existe.',
  promocion_no_se_cambia: 'Eso no se puede cambiar. Anula la promoción y crea otra.',
  fechas_promocion: 'Revisa las fechas: el último día va después del primero y no puede ser antes de hoy.',
} as const);

/** Códigos que tienen texto propio para el usuario. */
export type CodigoConMensaje = keyof typeof mensajesError;

/**
 * Códigos que se lanzan sin texto propio: vigilan estados que los formularios
 * ya impiden, o los muestra su pantalla con una tabla de textos aparte
 * (importación de productos, alta de cuenta).
 */
export type CodigoSinMensaje =
  | 'rebaja_invalida'
  | 'folio_invalido'
  | 'dias_aviso_invalidos'
  | 'importe_invalido'
  | 'telefono_invalido'
  | 'notas_invalidas'
  | 'whatsapp_invalido'
  | 'precio_en_ceros'
  | 'unidad_desconocida'
  | 'iva_desconocido'
  | 'codigo_perdido'
  | 'codigo_de_paquete'
  | 'repetido_en_archivo'
  | 'nombre_de_varios';

export type CodigoError = CodigoConMensaje | CodigoSinMensaje;

export const MENSAJE_GENERICO = 'No se pudo guardar. Intenta de nuevo.';
const LINEA_DIAGNOSTICO = 'Falló una operación de usuarios';

/** Rechazo de una operación de negocio; los llamadores comparan `codigo`. */
export class ErrorDominio extends Error {
  override readonly name = 'ErrorDominio';
  readonly codigo: CodigoError;

  constructor(codigo: CodigoError, mensaje: string) {
    super(mensaje);
    this.codigo = codigo;
  }
}

/** El error de toda revisión de permiso rechazada; no dice qué clave faltó. */
export function errorSinPermiso(): ErrorDominio {
  return new ErrorDominio('sin_permiso', 'No tiene permiso para esta acción');
}

function tieneMensaje(codigo: string): codigo is CodigoConMensaje {
  // Solo propiedades propias: `constructor` o `toString` no son códigos.
  return Object.hasOwn(mensajesError, codigo);
}

/**
 * Texto para el usuario de cualquier valor lanzado. Nunca falla: lo que no es
 * un error de negocio con texto propio deja una línea en el registro y da el
 * texto genérico.
 */
export function mensajeDeError(error: unknown): string {
  if (error instanceof ErrorDominio && typeof error.codigo === 'string' && tieneMensaje(error.codigo)) {
    return mensajesError[error.codigo];
  }
  try {
    console.error(LINEA_DIAGNOSTICO, error);
  } catch {
    // Un registro roto no debe tapar el mensaje al usuario.
  }
  return MENSAJE_GENERICO;
}
