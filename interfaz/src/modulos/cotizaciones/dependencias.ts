// Servicios que reciben las operaciones de cotizaciones.
import { generarId, reloj, zonaHorariaNegocio, type DependenciasConZona } from '../../nucleo';
import { repositorioUsuarios } from '../usuarios';
import { repositorioCotizaciones, type AdaptadorCotizaciones, type RepositorioCotizaciones } from './repositorio';

export type DependenciasCotizaciones = DependenciasConZona<RepositorioCotizaciones>;

export function dependenciasCotizaciones(adaptador: AdaptadorCotizaciones): DependenciasCotizaciones {
  return { repositorio: repositorioCotizaciones(adaptador), usuarios: repositorioUsuarios(adaptador), generarId, reloj, zonaHoraria: zonaHorariaNegocio };
}
