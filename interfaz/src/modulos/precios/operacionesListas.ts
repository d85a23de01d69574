// Casos de uso de las listas de precios: alta, cambio de nombre, baja y el
// precio de un producto en una lista. Cada uno revisa el permiso, valida, arma
// su rastro y escribe un solo lote; lo que no cambia nada no escribe nada.
import { anularEntidad, armarRastro, ErrorDominio, errorSinPermiso, exigirPermiso, puedeHacer, type ContextoAccion } from '../../nucleo';
import { validarPreciosLista } from '../inventario';
import type { DependenciasListasPrecios } from './dependencias';
import { CLAVE_LISTAS_PRECIOS, textoSinPrecio, validarNombreLista } from './reglasListas';
import type { ListaPrecios } from './tipos';

const listaNoEncontrada = () => new ErrorDominio('lista_no_encontrada', 'La lista de precios no existe');

async function exigirListaVigente(d: DependenciasListasPrecios, negocioId: string, id: string): Promise<ListaPrecios> {
  const lista = await d.repositorio.buscarListaPrecios(negocioId, id);
  if (!lista || lista.anuladoEn !== null) throw listaNoEncontrada();
  return lista;
}

const nombreRepetido = () => new ErrorDominio('nombre_repetido', 'Ya hay una lista vigente con ese nombre');

export interface EntradaCrearLista extends ContextoAccion {
  datos: { nombre: string };
}

export async function crearListaPrecios(entrada: EntradaCrearLista, d: DependenciasListasPrecios): Promise<{ id: string }> {
  await exigirPermiso(entrada, d.usuarios, CLAVE_LISTAS_PRECIOS);
  const nombre = validarNombreLista(entrada.datos?.nombre);
  if (await d.repositorio.existeListaConNombre(entrada.negocioId, nombre)) throw nombreRepetido();
  const lista: ListaPrecios = { id: d.generarId(), negocioId: entrada.negocioId, nombre, publicoGeneral: false, anuladoEn: null };
  const rastro = armarRastro(entrada, d, {
    accion: 'crear_lista_precios',
    entidad: 'lista_precios',
    entidadId: lista.id,
    operacion: 'crear',
    valorNuevo: { nombre },
  });
  await d.repositorio.guardarListaNueva(lista, rastro);
  return { id: lista.id };
}

export interface EntradaEditarLista extends ContextoAccion {
  listaPreciosId: string;
  datos: { nombre: string };
}

export async function editarListaPrecios(entrada: EntradaEditarLista, d: DependenciasListasPrecios): Promise<void> {
  await exigirPermiso(entrada, d.usuarios, CLAVE_LISTAS_PRECIOS);
  const lista = await exigirListaVigente(d, entrada.negocioId, entrada.listaPreciosId);
  const nombre = validarNombreLista(entrada.datos?.nombre);
  // Comparación exacta: cambiar solo mayúsculas sí es un cambio.
  if (nombre === lista.nombre) return;
  if (await d.repositorio.existeListaConNombre(entrada.negocioId, nombre, lista.id)) throw nombreRepetido();
  const rastro = armarRastro(entrada, d, {
    accion: 'editar_lista_precios',
    entidad: 'lista_precios',
    entidadId: lista.id,
    operacion: 'actualizar',
    valorAnterior: { nombre: lista.nombre },
    valorNuevo: { nombre },
  });
  await d.repositorio.guardarCambiosLista({ ...lista, nombre, publicoGeneral: false }, rastro);
}

export interface EntradaBajaLista extends ContextoAccion {
  listaPreciosId: string;
  motivo: string;
}

export async function darDeBajaListaPrecios(entrada: EntradaBajaLista, d: DependenciasListasPrecios): Promise<void> {
  await anularEntidad(entrada, d, {
    accion: 'anular_lista_precios',
    entidad: 'lista_precios',
    exigirPermiso: () => exigirPermiso(entrada, d.usuarios, CLAVE_LISTAS_PRECIOS),
    buscarVigente: () => exigirListaVigente(d, entrada.negocioId, entrada.listaPreciosId),
    revisar: async (lista) => {
      if ((await d.repositorio.contarClientesDeLista(entrada.negocioId, lista.id)) > 0)
        throw new ErrorDominio('lista_con_clientes', 'La lista todavía tiene clientes');
    },
    valorAnterior: (lista) => ({ nombre: lista.nombre }),
    guardar: (a, rastro) => d.repositorio.guardarAnulacionLista(a, rastro),
  });
}

export interface EntradaPrecioEnLista extends ContextoAccion {
  listaPreciosId: string;
  articuloId: string;
  /** Null quita el precio del producto en la lista. */
  precioCentavos: number | null;
}

/** Pone, cambia o quita el precio de un producto en una lista. */
export async function cambiarPrecioEnLista(entrada: EntradaPrecioEnLista, d: DependenciasListasPrecios): Promise<void> {
  const permisos = await exigirPermiso(entrada, d.usuarios, CLAVE_LISTAS_PRECIOS);
  if (!puedeHacer(permisos, 'cambiar_precios')) throw errorSinPermiso();
  const pedido = entrada.precioCentavos ?? null;
  if (pedido !== null) validarPreciosLista([{ listaPreciosId: entrada.listaPreciosId, precioCentavos: pedido }]);
  const lista = await exigirListaVigente(d, entrada.negocioId, entrada.listaPreciosId);
  if (!(await d.repositorio.existeArticulo(entrada.negocioId, entrada.articuloId)))
    throw new ErrorDominio('producto_no_encontrado', 'Producto no encontrado');

  const actual = await d.repositorio.buscarPrecioLista(entrada.negocioId, lista.id, entrada.articuloId);
  const antes = actual?.precioCentavos ?? null;
  if (antes === pedido) return;

  const idNuevo = actual ? null : d.generarId();
  const rastro = armarRastro(entrada, d, {
    accion: 'cambiar_precio',
    entidad: 'articulo',
    entidadId: entrada.articuloId,
    operacion: 'actualizar',
    valorAnterior: { lista: lista.nombre, precioCentavos: antes ?? textoSinPrecio },
    valorNuevo: { lista: lista.nombre, precioCentavos: pedido ?? textoSinPrecio },
  });
  const dueno = { negocioId: entrada.negocioId, articuloId: entrada.articuloId };
  if (!actual) {
    await d.repositorio.guardarPrecioLista(
      {
        nuevo: { id: idNuevo as string, ...dueno, listaPreciosId: lista.id, precioCentavos: pedido as number },
        cambiado: null,
        anulado: null,
      },
      rastro,
    );
  } else if (pedido === null) {
    await d.repositorio.guardarPrecioLista({ nuevo: null, cambiado: null, anulado: { id: actual.id, ...dueno } }, rastro);
  } else {
    await d.repositorio.guardarPrecioLista({ nuevo: null, cambiado: { id: actual.id, ...dueno, precioCentavos: pedido }, anulado: null }, rastro);
  }
}
