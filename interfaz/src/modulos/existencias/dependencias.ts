// Servicios que reciben las operaciones de existencias.
import { generarId, reloj } from '../../nucleo';
import { repositorioUsuarios } from '../usuarios';
import type { DependenciasExistencias } from './operaciones';
import { repositorioExistencias, type AdaptadorExistencias } from './repositorio';

export function dependenciasExistencias(adaptador: AdaptadorExistencias): DependenciasExistencias {
  return { repositorio: repositorioExistencias(adaptador), usuarios: repositorioUsuarios(adaptador), generarId, reloj };
}
