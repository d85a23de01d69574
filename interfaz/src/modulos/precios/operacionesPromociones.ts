// Casos de uso de las promociones: crear, editar, pausar o reanudar y anular.
// Cada uno revisa el permiso, valida contra el día de hoy del negocio, arma su
// rastro y escribe un solo lote; lo que no cambia nada no escribe nada.
import { armarRastro, diaEnZona, ErrorDominio, exigirPermiso, type ContextoAccion, type ValorAuditable } from '../../nucleo';
import type { DependenciasPromociones } from './dependencias';
import { CLAVE_PROMOCIONES, claveMiembros, costoSueltoCombo, textoMiembros, validarPromocion } from './reglasPromociones';
import type { ArticuloPromocion, DatosPromocion, Promocion, PromocionValidada } from './tipos';

const noEncontrada = () => new ErrorDominio('promocion_no_encontrada', 'Promoción no encontrada');

/** Lo que la revisión lee del catálogo. */
export interface LectorCatalogoPromociones {
  buscarArticuloPromocion(negocioId: string, id: string): Promise<ArticuloPromocion | null>;
  existeCategoria(negocioId: string, id: string): Promise<boolean>;
}

const productoNoEncontrado = () => new ErrorDominio('producto_no_encontrado', 'Producto no encontrado');
const aGranel = () => new ErrorDominio('promocion_a_granel', 'El producto se vende a granel');
const noRebaja = () => new ErrorDominio('promocion_no_rebaja', 'La promoción no baja el precio');

/** Categoría, producto y miembros deben existir y servir para la clase; un porcentaje no se compara. */
export async function revisarProductosPromocion(
  negocioId: string,
  promocion: PromocionValidada,
  catalogo: LectorCatalogoPromociones,
): Promise<void> {
  if (promocion.categoriaId !== null && !(await catalogo.existeCategoria(negocioId, promocion.categoriaId)))
    throw new ErrorDominio('categoria_no_encontrada', 'Categoría no encontrada');

  if (promocion.articuloId !== null) {
    const articulo = await catalogo.buscarArticuloPromocion(negocioId, promocion.articuloId);
    if (!articulo) throw productoNoEncontrado();
    if (promocion.clase === 'lleva_paga' && articulo.permiteFraccion) throw aGranel();
    if (promocion.clase === 'descuento' && promocion.precioCentavos !== null && promocion.precioCentavos >= articulo.precioCentavos)
      throw noRebaja();
  }

  if (promocion.clase === 'combo') {
    const miembros: { cantidadMilesimas: number; precioCentavos: number }[] = [];
    for (const m of promocion.productos) {
      const articulo = await catalogo.buscarArticuloPromocion(negocioId, m.articuloId);
      if (!articulo) throw productoNoEncontrado();
      if (articulo.permiteFraccion) throw aGranel();
      miembros.push({ cantidadMilesimas: m.cantidadMilesimas, precioCentavos: articulo.precioCentavos });
    }
    if ((promocion.precioCentavos ?? 0) >= costoSueltoCombo(miembros)) throw noRebaja();
  }
}

function hoyDe(d: DependenciasPromociones): string {
  return diaEnZona(d.reloj(), d.zonaHoraria);
}

async function exigirPromocionVigente(d: DependenciasPromociones, negocioId: string, id: string): Promise<Promocion> {
  const promocion = await d.repositorio.buscarPromocion(negocioId, id);
  if (!promocion || promocion.anuladoEn !== null) throw noEncontrada();
  return promocion;
}

/** Los campos que se guardan en la bitácora del alta, en este orden, cuando no son null. */
const CAMPOS_ALTA = [
  'alcance',
  'articuloId',
  'categoriaId',
  'nombre',
  'porcentajePuntosBase',
  'precioCentavos',
  'llevaPiezas',
  'pagaPiezas',
  'inicio',
  'fin',
] as const satisfies readonly (keyof PromocionValidada)[];

/** Los únicos que cambia una edición; clase, alcance, producto, categoría y combo quedan como se crearon. */
const CAMPOS_EDITABLES = ['nombre', 'porcentajePuntosBase', 'precioCentavos', 'llevaPiezas', 'pagaPiezas', 'inicio', 'fin'] as const;

export interface EntradaCrearPromocion extends ContextoAccion {
  datos: DatosPromocion;
}

export async function crearPromocion(entrada: EntradaCrearPromocion, d: DependenciasPromociones): Promise<{ id: string }> {
  await exigirPermiso(entrada, d.usuarios, CLAVE_PROMOCIONES);
  const validada = validarPromocion(entrada.datos, hoyDe(d));
  await revisarProductosPromocion(entrada.negocioId, validada, d.repositorio);

  const promocion: Promocion = {
    ...validada,
    id: d.generarId(),
    negocioId: entrada.negocioId,
    pausada: false,
    anuladoEn: null,
    productos: validada.productos.map((m) => ({ id: d.generarId(), articuloId: m.articuloId, cantidadMilesimas: m.cantidadMilesimas })),
  };
  const valorNuevo: Record<string, ValorAuditable> = { nombre: validada.nombre, clase: validada.clase };
  for (const campo of CAMPOS_ALTA) {
    const valor = validada[campo];
    if (valor !== null) valorNuevo[campo] = valor;
  }
  if (validada.clase === 'combo') valorNuevo.productos = textoMiembros(validada.productos);

  const rastro = armarRastro(entrada, d, {
    accion: 'crear_promocion',
    entidad: 'promocion',
    entidadId: promocion.id,
    operacion: 'crear',
    valorNuevo,
  });
  await d.repositorio.guardarPromocionNueva(promocion, rastro);
  return { id: promocion.id };
}

export interface EntradaEditarPromocion extends ContextoAccion {
  promocionId: string;
  datos: DatosPromocion;
}

const textoCampo = (valor: string | number | null): string => (valor === null ? 'sin valor' : String(valor));

export async function editarPromocion(entrada: EntradaEditarPromocion, d: DependenciasPromociones): Promise<void> {
  await exigirPermiso(entrada, d.usuarios, CLAVE_PROMOCIONES);
  const guardada = await exigirPromocionVigente(d, entrada.negocioId, entrada.promocionId);
  const validada = validarPromocion(entrada.datos, hoyDe(d));

  const mismaForma =
    validada.clase === guardada.clase &&
    validada.alcance === guardada.alcance &&
    validada.articuloId === guardada.articuloId &&
    validada.categoriaId === guardada.categoriaId &&
    claveMiembros(validada.productos) === claveMiembros(guardada.productos);
  if (!mismaForma) throw new ErrorDominio('promocion_no_se_cambia', 'La clase, el alcance y los productos no se cambian');

  const valorAnterior: Record<string, string> = {};
  const valorNuevo: Record<string, string> = {};
  for (const campo of CAMPOS_EDITABLES) {
    if (validada[campo] === guardada[campo]) continue;
    valorAnterior[campo] = textoCampo(guardada[campo]);
    valorNuevo[campo] = textoCampo(validada[campo]);
  }
  if (Object.keys(valorNuevo).length === 0) return;

  await revisarProductosPromocion(entrada.negocioId, validada, d.repositorio);
  const cambiada: Promocion = { ...guardada };
  for (const campo of CAMPOS_EDITABLES) Object.assign(cambiada, { [campo]: validada[campo] });
  const rastro = armarRastro(entrada, d, {
    accion: 'editar_promocion',
    entidad: 'promocion',
    entidadId: guardada.id,
    operacion: 'actualizar',
    valorAnterior,
    valorNuevo,
  });
  await d.repositorio.guardarCambiosPromocion(cambiada, rastro);
}

export interface EntradaPausarPromocion extends ContextoAccion {
  promocionId: string;
  /** Verdadero pausa; falso la reanuda. */
  pausada: boolean;
}

export async function pausarPromocion(entrada: EntradaPausarPromocion, d: DependenciasPromociones): Promise<void> {
  await exigirPermiso(entrada, d.usuarios, CLAVE_PROMOCIONES);
  if (typeof entrada.pausada !== 'boolean') throw new Error(`Pausa no válida: ${String(entrada.pausada)}`);
  const guardada = await exigirPromocionVigente(d, entrada.negocioId, entrada.promocionId);
  if (guardada.pausada === entrada.pausada) return;
  const rastro = armarRastro(entrada, d, {
    accion: entrada.pausada ? 'pausar_promocion' : 'reanudar_promocion',
    entidad: 'promocion',
    entidadId: guardada.id,
    operacion: 'actualizar',
    valorAnterior: { nombre: guardada.nombre },
  });
  await d.repositorio.guardarCambiosPromocion({ ...guardada, pausada: entrada.pausada }, rastro);
}

export interface EntradaAnularPromocion extends ContextoAccion {
  promocionId: string;
  motivo: string;
}

export async function anularPromocion(entrada: EntradaAnularPromocion, d: DependenciasPromociones): Promise<void> {
  await exigirPermiso(entrada, d.usuarios, CLAVE_PROMOCIONES);
  const motivo = typeof entrada.motivo === 'string' ? entrada.motivo.trim() : '';
  if (motivo === '') throw new ErrorDominio('motivo_requerido', 'Falta el motivo para anular');
  const guardada = await exigirPromocionVigente(d, entrada.negocioId, entrada.promocionId);
  const rastro = armarRastro(entrada, d, {
    accion: 'anular_promocion',
    entidad: 'promocion',
    entidadId: guardada.id,
    operacion: 'actualizar',
    valorAnterior: { nombre: guardada.nombre },
    motivo,
  });
  await d.repositorio.guardarAnulacionPromocion(
    { negocioId: entrada.negocioId, id: guardada.id, anuladoEn: rastro.bitacora.creadoEn, anuladoPor: entrada.actorId, motivo },
    rastro,
  );
}
