// Lo que las pantallas de listas de precios y promociones leen del contexto de la aplicación.
import { armarContextoAccion, type ContextoAccion, type Permisos } from '../../../nucleo';
import type { DependenciasListasPrecios, DependenciasPromociones } from '../dependencias';
import type { AdaptadorPrecios } from '../repositorioListas';

export interface ContextoPantallasPrecios {
  adaptador: AdaptadorPrecios;
  negocio: { id: string; nombre?: string };
  usuario: { id: string; nombre?: string };
  permisos: Permisos;
  /** El id de esta computadora; sin él se lee el guardado al arrancar. */
  obtenerIdDispositivo?: () => Promise<string>;
  /** Servicios de las operaciones; por omisión los de la base del contexto. */
  dependenciasListas?: DependenciasListasPrecios;
  dependenciasPromociones?: DependenciasPromociones;
}

async function idDispositivoGuardado(adaptador: AdaptadorPrecios): Promise<string> {
  const [fila] = await adaptador.consultar("SELECT valor FROM ajuste_dispositivo WHERE clave = 'dispositivo_id'");
  const valor = fila?.valor;
  if (typeof valor !== 'string' || valor === '') throw new Error('Esta computadora no tiene id guardado');
  return valor;
}

export function contextoAccion(c: ContextoPantallasPrecios): Promise<ContextoAccion> {
  return armarContextoAccion(c, c.obtenerIdDispositivo ?? (() => idDispositivoGuardado(c.adaptador)));
}
