// Las acciones que la bitácora sabe contar: su nombre (el que cada operación
// escribe en `accion`), la frase que se lee después del nombre de la persona y
// su categoría en la pantalla de actividad. Un nombre que no está aquí se lee
// "Hizo un cambio"; por eso hay una prueba que revisa los que usan los módulos.

export const categoriasAccion = ['venta', 'cancelacion', 'caja', 'precio', 'otra'] as const;
export type CategoriaAccion = (typeof categoriasAccion)[number];

interface DefinicionAccion {
  texto: string;
  categoria: CategoriaAccion;
}

const definiciones = {
  crear_usuario: { texto: 'Dio de alta un usuario', categoria: 'otra' },
  definir_pin: { texto: 'Definió un PIN', categoria: 'otra' },
  restablecer_pin: { texto: 'Restableció un PIN', categoria: 'otra' },
  anular_usuario: { texto: 'Dio de baja un usuario', categoria: 'otra' },
  cambiar_rol_usuario: { texto: 'Cambió el rol de un usuario', categoria: 'otra' },
  cambiar_nombre_usuario: { texto: 'Cambió el nombre de un usuario', categoria: 'otra' },
  crear_rol: { texto: 'Creó un rol', categoria: 'otra' },
  editar_rol: { texto: 'Cambió los permisos de un rol', categoria: 'otra' },
  anular_rol: { texto: 'Dio de baja un rol', categoria: 'otra' },
  crear_articulo: { texto: 'Dio de alta un producto', categoria: 'otra' },
  editar_articulo: { texto: 'Editó un producto', categoria: 'otra' },
  cambiar_precio: { texto: 'Cambió un precio', categoria: 'precio' },
  anular_articulo: { texto: 'Dio de baja un producto', categoria: 'otra' },
  crear_presentacion: { texto: 'Agregó una presentación', categoria: 'otra' },
  editar_presentacion: { texto: 'Editó una presentación', categoria: 'otra' },
  anular_presentacion: { texto: 'Dio de baja una presentación', categoria: 'otra' },
  ajustar_inventario: { texto: 'Ajustó el inventario', categoria: 'otra' },
  registrar_merma: { texto: 'Registró una merma', categoria: 'otra' },
  conteo_fisico: { texto: 'Hizo un conteo físico', categoria: 'otra' },
  crear_categoria: { texto: 'Creó una categoría', categoria: 'otra' },
  editar_categoria: { texto: 'Editó una categoría', categoria: 'otra' },
  anular_categoria: { texto: 'Dio de baja una categoría', categoria: 'otra' },
  crear_unidad: { texto: 'Creó una unidad', categoria: 'otra' },
  editar_unidad: { texto: 'Editó una unidad', categoria: 'otra' },
  anular_unidad: { texto: 'Dio de baja una unidad', categoria: 'otra' },
  cambiar_iva: { texto: 'Cambió el IVA', categoria: 'otra' },
  cambiar_regla_corte: { texto: 'Cambió la regla de corte', categoria: 'otra' },
  cambiar_datos_negocio: { texto: 'Cambió los datos del ticket', categoria: 'otra' },
  cambiar_venta_sin_existencias: { texto: 'Cambió la regla del inventario', categoria: 'otra' },
  abrir_caja: { texto: 'Abrió la caja', categoria: 'caja' },
  entrada_efectivo: { texto: 'Registró una entrada de efectivo', categoria: 'caja' },
  salida_efectivo: { texto: 'Registró una salida de efectivo', categoria: 'caja' },
  corte_caja: { texto: 'Hizo el corte', categoria: 'caja' },
  arqueo_caja: { texto: 'Hizo un arqueo', categoria: 'caja' },
  registrar_venta: { texto: 'Vendió', categoria: 'venta' },
  dar_descuento: { texto: 'Dio un descuento', categoria: 'precio' },
  anular_venta: { texto: 'Canceló una venta', categoria: 'cancelacion' },
  devolver_venta: { texto: 'Hizo una devolución', categoria: 'cancelacion' },
  reimprimir_ticket: { texto: 'Reimprimió un ticket', categoria: 'otra' },
  abrir_cajon: { texto: 'Abrió el cajón sin venta', categoria: 'caja' },
  restaurar_copia: { texto: 'Restauró una copia de los datos', categoria: 'otra' },
  crear_cliente: { texto: 'Dio de alta un cliente', categoria: 'otra' },
  editar_cliente: { texto: 'Editó un cliente', categoria: 'otra' },
  anular_cliente: { texto: 'Dio de baja un cliente', categoria: 'otra' },
  registrar_abono: { texto: 'Recibió un abono', categoria: 'venta' },
  anular_abono: { texto: 'Anuló un abono', categoria: 'cancelacion' },
  ajustar_saldo: { texto: 'Ajustó el saldo de un cliente', categoria: 'otra' },
  autorizar_credito: { texto: 'Autorizó fiar de más', categoria: 'venta' },
  crear_categoria_gasto: { texto: 'Creó una categoría de gasto', categoria: 'otra' },
  editar_categoria_gasto: { texto: 'Cambió el nombre de una categoría de gasto', categoria: 'otra' },
  anular_categoria_gasto: { texto: 'Dio de baja una categoría de gasto', categoria: 'otra' },
  registrar_gasto: { texto: 'Registró un gasto', categoria: 'otra' },
  editar_gasto: { texto: 'Editó un gasto', categoria: 'otra' },
  anular_gasto: { texto: 'Anuló un gasto', categoria: 'cancelacion' },
  crear_proveedor: { texto: 'Agregó un proveedor', categoria: 'otra' },
  editar_proveedor: { texto: 'Editó un proveedor', categoria: 'otra' },
  anular_proveedor: { texto: 'Dio de baja un proveedor', categoria: 'otra' },
  registrar_compra: { texto: 'Registró una compra', categoria: 'otra' },
  editar_compra: { texto: 'Editó una compra', categoria: 'otra' },
  anular_compra: { texto: 'Anuló una compra', categoria: 'cancelacion' },
  abonar_proveedor: { texto: 'Abonó a un proveedor', categoria: 'otra' },
  anular_abono_proveedor: { texto: 'Anuló un abono a un proveedor', categoria: 'cancelacion' },
  sacar_guardado: { texto: 'Sacó dinero guardado', categoria: 'caja' },
  agregar_guardado: { texto: 'Agregó dinero guardado', categoria: 'caja' },
  crear_lista_precios: { texto: 'Creó una lista de precios', categoria: 'otra' },
  editar_lista_precios: { texto: 'Editó una lista de precios', categoria: 'otra' },
  anular_lista_precios: { texto: 'Dio de baja una lista de precios', categoria: 'otra' },
  crear_cotizacion: { texto: 'Hizo una cotización', categoria: 'otra' },
  editar_cotizacion: { texto: 'Editó una cotización', categoria: 'otra' },
  renovar_cotizacion: { texto: 'Renovó una cotización', categoria: 'otra' },
  anular_cotizacion: { texto: 'Anuló una cotización', categoria: 'cancelacion' },
  crear_promocion: { texto: 'Creó una promoción', categoria: 'precio' },
  editar_promocion: { texto: 'Cambió una promoción', categoria: 'precio' },
  pausar_promocion: { texto: 'Pausó una promoción', categoria: 'precio' },
  reanudar_promocion: { texto: 'Reanudó una promoción', categoria: 'precio' },
  anular_promocion: { texto: 'Anuló una promoción', categoria: 'precio' },
} as const satisfies Record<string, DefinicionAccion>;

/** Nombre de una acción que la bitácora sabe contar. */
export type AccionAuditoria = keyof typeof definiciones;

/** Todas las acciones, en el orden del catálogo. */
export const accionesAuditoria: readonly AccionAuditoria[] = Object.freeze(Object.keys(definiciones) as AccionAuditoria[]);

/** La frase de cada acción. */
export const textosAccion: Readonly<Record<AccionAuditoria, string>> = Object.freeze(
  Object.fromEntries(accionesAuditoria.map((a) => [a, definiciones[a].texto])) as Record<AccionAuditoria, string>,
);

export const textoAccionDesconocida = 'Hizo un cambio';

// Solo las propias del catálogo: "constructor" o "toString" no son acciones.
export function esAccionAuditoria(accion: string): accion is AccionAuditoria {
  return Object.hasOwn(definiciones, accion);
}

/** La frase de la acción, o "Hizo un cambio" si el catálogo no la tiene. */
export function textoAccion(accion: string): string {
  return esAccionAuditoria(accion) ? definiciones[accion].texto : textoAccionDesconocida;
}

/** La categoría de la acción; `otra` para lo que el catálogo no tiene. */
export function categoriaAccion(accion: string): CategoriaAccion {
  return esAccionAuditoria(accion) ? definiciones[accion].categoria : 'otra';
}

/** Lo que se puede elegir en "Qué actividad ver". */
export type FiltroActividad = 'todo' | Exclude<CategoriaAccion, 'otra'>;

export const filtrosActividad: readonly { valor: FiltroActividad; texto: string }[] = Object.freeze([
  { valor: 'todo', texto: 'Todo' },
  { valor: 'venta', texto: 'Ventas' },
  { valor: 'cancelacion', texto: 'Cancelaciones' },
  { valor: 'caja', texto: 'Caja' },
  { valor: 'precio', texto: 'Precios' },
]);

export function entraEnFiltro(accion: string, filtro: FiltroActividad): boolean {
  return filtro === 'todo' || categoriaAccion(accion) === filtro;
}
