// Servicios que reciben las operaciones de la caja.
import { generarId, reloj, type Dependencias } from '../../nucleo';
import { repositorioUsuarios } from '../usuarios';
import {
  repositorioAperturaCajon,
  repositorioCaja,
  repositorioReglaCorte,
  repositorioVentaSinExistencias,
  type AdaptadorCaja,
  type RepositorioAperturaCajon,
  type RepositorioCaja,
  type RepositorioReglaCorte,
  type RepositorioVentaSinExistencias,
} from './repositorio';

export type DependenciasCaja = Dependencias<RepositorioCaja>;
export type DependenciasPerfilCaja = Dependencias<RepositorioReglaCorte>;
export type DependenciasVentaSinExistencias = Dependencias<RepositorioVentaSinExistencias>;
export type DependenciasAperturaCajon = Dependencias<RepositorioAperturaCajon>;

export function dependenciasCaja(adaptador: AdaptadorCaja): DependenciasCaja {
  return { repositorio: repositorioCaja(adaptador), usuarios: repositorioUsuarios(adaptador), generarId, reloj };
}

/** Las del perfil de caja para la regla de corte. */
export function dependenciasPerfilCaja(adaptador: AdaptadorCaja): DependenciasPerfilCaja {
  return { repositorio: repositorioReglaCorte(adaptador), usuarios: repositorioUsuarios(adaptador), generarId, reloj };
}

/** Las del perfil de caja para la tarjeta de productos sin existencias. */
export function dependenciasVentaSinExistencias(adaptador: AdaptadorCaja): DependenciasVentaSinExistencias {
  return { repositorio: repositorioVentaSinExistencias(adaptador), usuarios: repositorioUsuarios(adaptador), generarId, reloj };
}

export function dependenciasAperturaCajon(adaptador: AdaptadorCaja): DependenciasAperturaCajon {
  return { repositorio: repositorioAperturaCajon(adaptador), usuarios: repositorioUsuarios(adaptador), generarId, reloj };
}
