// Servicios que reciben la cancelación y la devolución de una venta.
import { generarId, reloj, type Dependencias } from '../../nucleo';
import { repositorioUsuarios } from '../usuarios';
import { repositorioDevoluciones, type AdaptadorDevoluciones, type RepositorioDevoluciones } from './repositorio';

export type DependenciasVentasDelDia = Dependencias<RepositorioDevoluciones>;

export function dependenciasVentasDelDia(adaptador: AdaptadorDevoluciones): DependenciasVentasDelDia {
  return { repositorio: repositorioDevoluciones(adaptador), usuarios: repositorioUsuarios(adaptador), generarId, reloj };
}
