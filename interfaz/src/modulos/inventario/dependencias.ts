// Servicios que reciben las operaciones del catálogo.
import { generarId, reloj, type Dependencias } from '../../nucleo';
import { repositorioUsuarios } from '../usuarios';
import { repositorioCatalogo, repositorioProducto, type AdaptadorCatalogo, type RepositorioCatalogo, type RepositorioProducto } from './repositorio';

export type DependenciasCatalogo = Dependencias<RepositorioCatalogo>;
export type DependenciasProducto = Dependencias<RepositorioProducto>;

/** Las de categorías, unidades y el alta, edición y baja de productos. */
export function dependenciasCatalogo(adaptador: AdaptadorCatalogo): DependenciasCatalogo {
  return { repositorio: repositorioCatalogo(adaptador), usuarios: repositorioUsuarios(adaptador), generarId, reloj };
}

/** Las del editor de productos. */
export function dependenciasProducto(adaptador: AdaptadorCatalogo): DependenciasProducto {
  return { repositorio: repositorioProducto(adaptador), usuarios: repositorioUsuarios(adaptador), generarId, reloj };
}
