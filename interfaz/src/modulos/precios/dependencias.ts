// Servicios que reciben las operaciones de listas de precios y de promociones.
import { generarId, reloj, zonaHorariaNegocio, type Dependencias, type DependenciasConZona } from '../../nucleo';
import { repositorioUsuarios } from '../usuarios';
import { repositorioListasPrecios, type AdaptadorPrecios, type RepositorioListasPrecios } from './repositorioListas';
import { repositorioPromociones, type RepositorioPromociones } from './repositorioPromociones';

export type DependenciasListasPrecios = Dependencias<RepositorioListasPrecios>;
export type DependenciasPromociones = DependenciasConZona<RepositorioPromociones>;

export function dependenciasListasPrecios(adaptador: AdaptadorPrecios): DependenciasListasPrecios {
  return { repositorio: repositorioListasPrecios(adaptador), usuarios: repositorioUsuarios(adaptador), generarId, reloj };
}

/** Las promociones deciden por el día calendario del negocio. */
export function dependenciasPromociones(adaptador: AdaptadorPrecios): DependenciasPromociones {
  return {
    repositorio: repositorioPromociones(adaptador),
    usuarios: repositorioUsuarios(adaptador),
    generarId,
    reloj,
    zonaHoraria: zonaHorariaNegocio,
  };
}
