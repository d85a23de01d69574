// Productos: validación de sus datos y de sus empaques, y el alta, la edición
// y la baja que usan la importación, el cambio de precios y la lista.
import { anularEntidad, armarRastro, ErrorDominio, esEnteroSeguro, exigirPermiso, puedeHacer, type ContextoAccion, type Permisos, exigirEnteros, largoTexto, validarCantidadDeArticulo } from '../../nucleo';
import type { DependenciasCatalogo } from './dependencias';
import { claveNombrePresentacion, DIAS_AVISO_MAXIMO, DIAS_AVISO_POR_OMISION, esImporteOpcional, LARGO_NOMBRE_ARTICULO, normalizarCodigo, textoCampoArticulo } from './reglas';
import type { RepositorioCatalogo } from './repositorio';
import type { Articulo, DatosArticulo, DatosArticuloValidados, PresentacionValidada, Unidad } from './tipos';

export const CLAVE_PRODUCTOS = 'inventario.productos';

/** Pregunta si un código ya es de otro producto o de un empaque que cuenta. */
export type RevisorCodigo = (codigo: string) => Promise<boolean>;

/** Lo que la validación de un producto lee del catálogo. */
export type LectorCatalogo = Pick<RepositorioCatalogo, 'buscarCategoria' | 'buscarUnidad'>;

export const codigoRepetido = () => new ErrorDominio('codigo_repetido', 'Ese código ya es de otro producto');
export const productoNoEncontrado = () => new ErrorDominio('producto_no_encontrado', 'Producto no encontrado');

export interface ArticuloValidado {
  datos: DatosArticuloValidados;
  /** La unidad elegida, ya vigente, o null. */
  unidad: Unidad | null;
}

/** Como `validarDatosArticulo`, y además devuelve la unidad que leyó. */
export async function validarArticuloConUnidad(
  negocioId: string,
  datos: DatosArticulo,
  repositorio: LectorCatalogo,
  codigoEnUso: RevisorCodigo,
): Promise<ArticuloValidado> {
  const nombre = typeof datos.nombre === 'string' ? datos.nombre.trim() : '';
  if (nombre === '' || largoTexto(nombre) > LARGO_NOMBRE_ARTICULO)
    throw new ErrorDominio('nombre_invalido', 'Nombre de producto inválido');
  const precio = datos.precioCentavos;
  if (!esEnteroSeguro(precio) || precio < 0) throw new ErrorDominio('precio_invalido', `Precio inválido: ${String(precio)}`);
  const costo = datos.costoCentavos ?? null;
  if (!esImporteOpcional(costo)) throw new ErrorDominio('costo_invalido', `Costo inválido: ${String(costo)}`);
  const minimo = datos.minimoMilesimas ?? null;
  if (!esImporteOpcional(minimo)) throw new ErrorDominio('minimo_invalido', `Mínimo inválido: ${String(minimo)}`);

  const tieneCaducidad = datos.tieneCaducidad === true;
  let dias: number | null = null;
  if (tieneCaducidad) {
    const pedido = datos.diasAvisoCaducidad ?? DIAS_AVISO_POR_OMISION;
    if (!esEnteroSeguro(pedido) || pedido < 0 || pedido > DIAS_AVISO_MAXIMO)
      throw new ErrorDominio('dias_aviso_invalidos', `Días de aviso inválidos: ${String(pedido)}`);
    dias = pedido;
  }

  const codigo = normalizarCodigo(datos.codigo);
  if (codigo !== null && (await codigoEnUso(codigo))) throw codigoRepetido();

  const categoriaId = datos.categoriaId ?? null;
  if (categoriaId !== null) {
    const categoria = await repositorio.buscarCategoria(negocioId, categoriaId);
    if (!categoria || categoria.anuladoEn !== null) throw new ErrorDominio('categoria_no_encontrada', 'Categoría no encontrada');
  }
  const unidadId = datos.unidadId ?? null;
  let unidad: Unidad | null = null;
  if (unidadId !== null) {
    unidad = await repositorio.buscarUnidad(negocioId, unidadId);
    if (!unidad || unidad.anuladoEn !== null) throw new ErrorDominio('unidad_no_encontrada', 'Unidad no encontrada');
    exigirEnteros(minimo ?? 0, unidad.permiteFraccion);
  }

  return {
    datos: {
      nombre,
      codigo,
      categoriaId,
      unidadId,
      precioCentavos: precio,
      costoCentavos: costo,
      minimoMilesimas: minimo,
      // Casi todo lleva IVA: solo un "no" explícito lo quita.
      llevaIva: datos.llevaIva !== false,
      tieneCaducidad,
      diasAvisoCaducidad: dias,
    },
    unidad,
  };
}

/** Los datos de un producto revisados en orden: nombre, importes, caducidad, código, categoría y unidad. */
export async function validarDatosArticulo(
  negocioId: string,
  datos: DatosArticulo,
  repositorio: LectorCatalogo,
  codigoEnUso: RevisorCodigo,
): Promise<DatosArticuloValidados> {
  return (await validarArticuloConUnidad(negocioId, datos, repositorio, codigoEnUso)).datos;
}

/** Los empaques de un producto entre sí y contra los códigos de los demás. */
export async function revisarPresentaciones(
  articulo: Pick<DatosArticuloValidados, 'codigo'>,
  presentaciones: readonly PresentacionValidada[],
  codigoEnUso: RevisorCodigo,
): Promise<void> {
  const nombres = new Set<string>();
  for (const p of presentaciones) {
    const clave = claveNombrePresentacion(p.nombre);
    if (nombres.has(clave))
      throw new ErrorDominio('presentacion_repetida', 'Ese producto ya tiene una presentación con ese nombre');
    nombres.add(clave);
  }
  const codigos = new Set<string>();
  if (articulo.codigo !== null) codigos.add(articulo.codigo);
  for (const p of presentaciones) {
    if (p.codigo === null) continue;
    if (codigos.has(p.codigo)) throw codigoRepetido();
    codigos.add(p.codigo);
  }
  for (const p of presentaciones) if (p.codigo !== null && (await codigoEnUso(p.codigo))) throw codigoRepetido();
}

/** Validación de la existencia inicial de un producto nuevo. */
export function validarExistenciaInicial(milesimas: number, unidad: Unidad | null): number {
  if (!esEnteroSeguro(milesimas) || milesimas < 0)
    throw new ErrorDominio('cantidad_invalida', `Existencia inválida: ${String(milesimas)}`);
  validarCantidadDeArticulo(milesimas, unidad);
  return milesimas;
}

const CAMPOS_ARTICULO = [
  'nombre',
  'codigo',
  'categoriaId',
  'unidadId',
  'precioCentavos',
  'costoCentavos',
  'minimoMilesimas',
  'llevaIva',
  'tieneCaducidad',
  'diasAvisoCaducidad',
] as const satisfies readonly (keyof DatosArticuloValidados)[];

export interface DiferenciaArticulo {
  anterior: Record<string, string>;
  nuevo: Record<string, string>;
  cambioPrecio: boolean;
}

/** Los campos que cambian, como texto de bitácora; null si nada cambia. */
export function diferenciaArticulo(guardado: DatosArticuloValidados, datos: DatosArticuloValidados): DiferenciaArticulo | null {
  const anterior: Record<string, string> = {};
  const nuevo: Record<string, string> = {};
  for (const campo of CAMPOS_ARTICULO) {
    if (guardado[campo] === datos[campo]) continue;
    anterior[campo] = textoCampoArticulo(guardado[campo]);
    nuevo[campo] = textoCampoArticulo(datos[campo]);
  }
  if (Object.keys(nuevo).length === 0) return null;
  return { anterior, nuevo, cambioPrecio: guardado.precioCentavos !== datos.precioCentavos };
}

export function exigirCambiarPrecios(permisos: Permisos): void {
  if (!puedeHacer(permisos, 'cambiar_precios')) throw new ErrorDominio('sin_permiso', 'Sin permiso para cambiar precios');
}

export async function buscarArticuloVigente(
  negocioId: string,
  id: string,
  repositorio: Pick<RepositorioCatalogo, 'buscarArticulo'>,
): Promise<Articulo> {
  const articulo = await repositorio.buscarArticulo(negocioId, id);
  if (!articulo || articulo.anuladoEn !== null) throw productoNoEncontrado();
  return articulo;
}

export async function crearArticulo(
  entrada: ContextoAccion & { datos: DatosArticulo; existenciaInicialMilesimas?: number },
  d: DependenciasCatalogo,
): Promise<{ id: string }> {
  await exigirPermiso(entrada, d.usuarios, CLAVE_PRODUCTOS);
  const { negocioId } = entrada;
  const { datos, unidad } = await validarArticuloConUnidad(negocioId, entrada.datos, d.repositorio, (codigo) =>
    d.repositorio.existeCodigo(negocioId, codigo),
  );
  const inicial = validarExistenciaInicial(entrada.existenciaInicialMilesimas ?? 0, unidad);
  const id = d.generarId();
  const movimiento = inicial > 0 ? { id: d.generarId(), articuloId: id, cantidadMilesimas: inicial, usuarioId: entrada.actorId } : null;
  const rastro = armarRastro(entrada, d, {
    accion: 'crear_articulo',
    entidad: 'articulo',
    entidadId: id,
    operacion: 'crear',
    valorNuevo: { nombre: datos.nombre, precioCentavos: String(datos.precioCentavos), llevaIva: String(datos.llevaIva) },
    otrosCambios: movimiento ? [{ entidad: 'movimiento_inventario', entidadId: movimiento.id, operacion: 'crear' }] : [],
  });
  await d.repositorio.guardarArticuloNuevo({ id, negocioId, anuladoEn: null, ...datos }, movimiento, rastro);
  return { id };
}

export async function editarArticulo(
  entrada: ContextoAccion & { articuloId: string; datos: DatosArticulo },
  d: DependenciasCatalogo,
): Promise<void> {
  const permisos = await exigirPermiso(entrada, d.usuarios, CLAVE_PRODUCTOS);
  const { negocioId } = entrada;
  const guardado = await buscarArticuloVigente(negocioId, entrada.articuloId, d.repositorio);
  const datos = await validarDatosArticulo(negocioId, entrada.datos, d.repositorio, (codigo) =>
    d.repositorio.existeCodigo(negocioId, codigo, guardado.id),
  );
  if (datos.precioCentavos !== guardado.precioCentavos) exigirCambiarPrecios(permisos);
  const diferencia = diferenciaArticulo(guardado, datos);
  if (!diferencia) return;
  const rastro = armarRastro(entrada, d, {
    accion: diferencia.cambioPrecio ? 'cambiar_precio' : 'editar_articulo',
    entidad: 'articulo',
    entidadId: guardado.id,
    operacion: 'actualizar',
    valorAnterior: diferencia.anterior,
    valorNuevo: diferencia.nuevo,
  });
  await d.repositorio.guardarCambiosArticulo({ ...guardado, ...datos }, rastro);
}

export async function darDeBajaArticulo(
  entrada: ContextoAccion & { articuloId: string; motivo: string },
  d: DependenciasCatalogo,
): Promise<void> {
  await anularEntidad(entrada, d, {
    accion: 'anular_articulo',
    entidad: 'articulo',
    exigirPermiso: () => exigirPermiso(entrada, d.usuarios, CLAVE_PRODUCTOS),
    buscarVigente: () => buscarArticuloVigente(entrada.negocioId, entrada.articuloId, d.repositorio),
    valorAnterior: (articulo) => ({ nombre: articulo.nombre }),
    guardar: (a, rastro) => d.repositorio.guardarAnulacionArticulo(a, rastro),
  });
}
