// Servicios que reciben las operaciones de clientes y de su cuenta.
import { generarId, reloj, type Dependencias } from '../../nucleo';
import { repositorioUsuarios } from '../usuarios';
import { repositorioClientes, type AdaptadorClientes, type RepositorioClientes } from './repositorio';

export type DependenciasClientes = Dependencias<RepositorioClientes>;

export function dependenciasClientes(adaptador: AdaptadorClientes): DependenciasClientes {
  return { repositorio: repositorioClientes(adaptador), usuarios: repositorioUsuarios(adaptador), generarId, reloj };
}
