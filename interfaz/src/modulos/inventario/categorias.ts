// Categorías y unidades: alta, cambio y baja. Cada operación revisa el permiso,
// valida, y escribe un solo lote con su bitácora; lo que no cambia no se escribe.
import { anularEntidad, armarRastro, ErrorDominio, exigirPermiso, type ContextoAccion, type ValorAuditable } from '../../nucleo';
import type { DependenciasCatalogo } from './dependencias';
import { LARGO_ABREVIATURA, LARGO_NOMBRE_CATEGORIA, LARGO_NOMBRE_UNIDAD, validarTextoCatalogo } from './reglas';
import type { Categoria, Unidad } from './tipos';

export const CLAVE_CATEGORIAS = 'inventario.categorias';

const nombreRepetido = () => new ErrorDominio('nombre_repetido', 'Ya existe con ese nombre');
const enUso = () => new ErrorDominio('catalogo_en_uso', 'Todavía tiene productos');

async function exigirCategoriaVigente(negocioId: string, id: string, d: DependenciasCatalogo): Promise<Categoria> {
  const categoria = await d.repositorio.buscarCategoria(negocioId, id);
  if (!categoria || categoria.anuladoEn !== null) throw new ErrorDominio('categoria_no_encontrada', 'Categoría no encontrada');
  return categoria;
}

async function exigirUnidadVigente(negocioId: string, id: string, d: DependenciasCatalogo): Promise<Unidad> {
  const unidad = await d.repositorio.buscarUnidad(negocioId, id);
  if (!unidad || unidad.anuladoEn !== null) throw new ErrorDominio('unidad_no_encontrada', 'Unidad no encontrada');
  return unidad;
}

// ---------------------------------------------------------------- categorías

export async function crearCategoria(entrada: ContextoAccion & { nombre: string }, d: DependenciasCatalogo): Promise<{ id: string }> {
  await exigirPermiso(entrada, d.usuarios, CLAVE_CATEGORIAS);
  const nombre = validarTextoCatalogo(entrada.nombre, LARGO_NOMBRE_CATEGORIA, 'nombre_invalido');
  if (await d.repositorio.existeCategoriaConNombre(entrada.negocioId, nombre)) throw nombreRepetido();
  const id = d.generarId();
  const rastro = armarRastro(entrada, d, {
    accion: 'crear_categoria',
    entidad: 'categoria',
    entidadId: id,
    operacion: 'crear',
    valorNuevo: { nombre },
  });
  await d.repositorio.guardarCategoriaNueva({ id, negocioId: entrada.negocioId, nombre }, rastro);
  return { id };
}

export async function editarCategoria(
  entrada: ContextoAccion & { categoriaId: string; nombre: string },
  d: DependenciasCatalogo,
): Promise<void> {
  await exigirPermiso(entrada, d.usuarios, CLAVE_CATEGORIAS);
  const nombre = validarTextoCatalogo(entrada.nombre, LARGO_NOMBRE_CATEGORIA, 'nombre_invalido');
  const categoria = await exigirCategoriaVigente(entrada.negocioId, entrada.categoriaId, d);
  if (nombre === categoria.nombre) return;
  if (await d.repositorio.existeCategoriaConNombre(entrada.negocioId, nombre, categoria.id)) throw nombreRepetido();
  const rastro = armarRastro(entrada, d, {
    accion: 'editar_categoria',
    entidad: 'categoria',
    entidadId: categoria.id,
    operacion: 'actualizar',
    valorAnterior: { nombre: categoria.nombre },
    valorNuevo: { nombre },
  });
  await d.repositorio.guardarNombreCategoria(entrada.negocioId, categoria.id, nombre, rastro);
}

export async function darDeBajaCategoria(
  entrada: ContextoAccion & { categoriaId: string; motivo: string },
  d: DependenciasCatalogo,
): Promise<void> {
  await anularEntidad(entrada, d, {
    accion: 'anular_categoria',
    entidad: 'categoria',
    exigirPermiso: () => exigirPermiso(entrada, d.usuarios, CLAVE_CATEGORIAS),
    buscarVigente: () => exigirCategoriaVigente(entrada.negocioId, entrada.categoriaId, d),
    revisar: async (categoria) => {
      if ((await d.repositorio.contarArticulosDeCategoria(entrada.negocioId, categoria.id)) > 0) throw enUso();
    },
    valorAnterior: (categoria) => ({ nombre: categoria.nombre }),
    guardar: (a, rastro) => d.repositorio.guardarAnulacionCategoria(a, rastro),
  });
}

// ------------------------------------------------------------------ unidades

export interface DatosUnidad {
  nombre: string;
  abreviatura: string;
  permiteFraccion: boolean;
}

export async function crearUnidad(entrada: ContextoAccion & DatosUnidad, d: DependenciasCatalogo): Promise<{ id: string }> {
  await exigirPermiso(entrada, d.usuarios, CLAVE_CATEGORIAS);
  const nombre = validarTextoCatalogo(entrada.nombre, LARGO_NOMBRE_UNIDAD, 'nombre_invalido');
  const abreviatura = validarTextoCatalogo(entrada.abreviatura, LARGO_ABREVIATURA, 'abreviatura_invalida');
  if (await d.repositorio.existeUnidadConNombre(entrada.negocioId, nombre)) throw nombreRepetido();
  const id = d.generarId();
  const rastro = armarRastro(entrada, d, {
    accion: 'crear_unidad',
    entidad: 'unidad',
    entidadId: id,
    operacion: 'crear',
    valorNuevo: { nombre, abreviatura },
  });
  await d.repositorio.guardarUnidadNueva(
    { id, negocioId: entrada.negocioId, nombre, abreviatura, permiteFraccion: entrada.permiteFraccion === true },
    rastro,
  );
  return { id };
}

export async function editarUnidad(entrada: ContextoAccion & DatosUnidad & { unidadId: string }, d: DependenciasCatalogo): Promise<void> {
  await exigirPermiso(entrada, d.usuarios, CLAVE_CATEGORIAS);
  const nombre = validarTextoCatalogo(entrada.nombre, LARGO_NOMBRE_UNIDAD, 'nombre_invalido');
  const abreviatura = validarTextoCatalogo(entrada.abreviatura, LARGO_ABREVIATURA, 'abreviatura_invalida');
  const permiteFraccion = entrada.permiteFraccion === true;
  const unidad = await exigirUnidadVigente(entrada.negocioId, entrada.unidadId, d);

  const anterior: Record<string, ValorAuditable> = {};
  const nuevo: Record<string, ValorAuditable> = {};
  if (nombre !== unidad.nombre) {
    if (await d.repositorio.existeUnidadConNombre(entrada.negocioId, nombre, unidad.id)) throw nombreRepetido();
    anterior.nombre = unidad.nombre;
    nuevo.nombre = nombre;
  }
  if (abreviatura !== unidad.abreviatura) {
    anterior.abreviatura = unidad.abreviatura;
    nuevo.abreviatura = abreviatura;
  }
  if (permiteFraccion !== unidad.permiteFraccion) {
    // Aunque hoy todas las existencias sean enteras, un producto vigente pudo
    // guardar fracciones en mínimos o empaques: no se corta la unidad debajo.
    if (!permiteFraccion && (await d.repositorio.contarArticulosDeUnidad(entrada.negocioId, unidad.id)) > 0)
      throw new ErrorDominio('unidad_con_fracciones_en_uso', 'Hay productos que se venden en fracciones con esta unidad');
    anterior.permiteFraccion = unidad.permiteFraccion;
    nuevo.permiteFraccion = permiteFraccion;
  }
  if (Object.keys(nuevo).length === 0) return;
  const rastro = armarRastro(entrada, d, {
    accion: 'editar_unidad',
    entidad: 'unidad',
    entidadId: unidad.id,
    operacion: 'actualizar',
    valorAnterior: anterior,
    valorNuevo: nuevo,
  });
  await d.repositorio.guardarCambiosUnidad({ id: unidad.id, negocioId: entrada.negocioId, nombre, abreviatura, permiteFraccion }, rastro);
}

export async function darDeBajaUnidad(entrada: ContextoAccion & { unidadId: string; motivo: string }, d: DependenciasCatalogo): Promise<void> {
  await anularEntidad(entrada, d, {
    accion: 'anular_unidad',
    entidad: 'unidad',
    exigirPermiso: () => exigirPermiso(entrada, d.usuarios, CLAVE_CATEGORIAS),
    buscarVigente: () => exigirUnidadVigente(entrada.negocioId, entrada.unidadId, d),
    revisar: async (unidad) => {
      if ((await d.repositorio.contarArticulosDeUnidad(entrada.negocioId, unidad.id)) > 0) throw enUso();
    },
    valorAnterior: (unidad) => ({ nombre: unidad.nombre }),
    guardar: (a, rastro) => d.repositorio.guardarAnulacionUnidad(a, rastro),
  });
}
