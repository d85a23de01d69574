// Servicios que recibe el registro de una venta.
import { generarId, reloj, zonaHorariaNegocio, type DependenciasConZona } from '../../../nucleo';
import { repositorioUsuarios } from '../../usuarios';
import { repositorioVenta, type AdaptadorVenta, type RepositorioVenta } from './repositorio';

export type DependenciasVenta = DependenciasConZona<RepositorioVenta>;

export function dependenciasVenta(adaptador: AdaptadorVenta): DependenciasVenta {
  return { repositorio: repositorioVenta(adaptador), usuarios: repositorioUsuarios(adaptador), generarId, reloj, zonaHoraria: zonaHorariaNegocio };
}
