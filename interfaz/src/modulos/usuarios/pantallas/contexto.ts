// Lo que las pantallas de usuarios y roles leen del contexto de la aplicación.
import { armarContextoAccion, type ContextoAccion, type Permisos, type Reloj } from '../../../nucleo';
import { dependenciasUsuarios, type DependenciasUsuarios } from '../dependencias';
import type { AdaptadorUsuarios } from '../repositorio';

export interface ContextoPantallaUsuarios {
  adaptador: AdaptadorUsuarios;
  negocio: { id: string };
  usuario: { id: string };
  /** Los permisos de quien entró. */
  permisos: Permisos;
  /** Avisa al marco que cambiaron los usuarios o los roles. */
  alCambiarUsuarios?: () => void;
  /** El id de esta computadora; sin él se lee el guardado al arrancar. */
  obtenerIdDispositivo?: () => Promise<string>;
  /** Servicios de las operaciones; por omisión los de la base del contexto. */
  dependencias?: DependenciasUsuarios;
  /** El reloj de las operaciones; por omisión el de la computadora. */
  reloj?: Reloj;
}

async function idDispositivoGuardado(adaptador: AdaptadorUsuarios): Promise<string> {
  const [fila] = await adaptador.consultar("SELECT valor FROM ajuste_dispositivo WHERE clave = 'dispositivo_id'");
  const valor = fila?.valor;
  if (typeof valor !== 'string' || valor === '') throw new Error('Esta computadora no tiene id guardado');
  return valor;
}

export function contextoAccion(c: ContextoPantallaUsuarios): Promise<ContextoAccion> {
  return armarContextoAccion(c, c.obtenerIdDispositivo ?? (() => idDispositivoGuardado(c.adaptador)));
}

export function dependencias(c: ContextoPantallaUsuarios): DependenciasUsuarios {
  const base = c.dependencias ?? dependenciasUsuarios(c.adaptador);
  return c.reloj ? { ...base, reloj: c.reloj } : base;
}
