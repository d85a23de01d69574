// Servicios que reciben las operaciones de gastos.
import { generarId, reloj, zonaHorariaNegocio, type DependenciasConZona } from '../../nucleo';
import { repositorioUsuarios } from '../usuarios';
import { repositorioGastos, type AdaptadorCompras, type RepositorioGastos } from './repositorioGastos';

export type DependenciasGastos = DependenciasConZona<RepositorioGastos>;

export function dependenciasGastos(adaptador: AdaptadorCompras): DependenciasGastos {
  return {
    repositorio: repositorioGastos(adaptador),
    usuarios: repositorioUsuarios(adaptador),
    generarId,
    reloj,
    zonaHoraria: zonaHorariaNegocio,
  };
}
