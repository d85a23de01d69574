// Lo que las pantallas de clientes leen del contexto de la aplicación.
import { armarContextoAccion, zonaHorariaNegocio, type ContextoAccion, type Permisos } from '../../../nucleo';
import { dependenciasClientes, type DependenciasClientes } from '../dependencias';
import type { AdaptadorClientes } from '../repositorio';

export interface ContextoPantallasClientes {
  adaptador: AdaptadorClientes;
  negocio: { id: string; nombre: string };
  usuario: { id: string; nombre?: string };
  permisos: Permisos;
  /** Qué pidió la navegación: abrir el formulario o un cliente. */
  intencion?: { tipo: 'nuevo' } | { tipo: 'ver'; id: string } | null;
  /** Abre otra pantalla con una intención, si el usuario puede. */
  abrirOpcion?: (clave: string, intencion?: { tipo: 'nuevo' } | { tipo: 'ver'; id: string }) => void;
  puedeAbrir?: (clave: string) => boolean;
  /** El id de esta computadora; sin él se lee el guardado al arrancar. */
  obtenerIdDispositivo?: () => Promise<string>;
  /** Servicios de las operaciones; por omisión los de la base del contexto. */
  dependencias?: DependenciasClientes;
  /** El instante de ahora; por omisión el reloj de la computadora. */
  ahora?: () => Date;
  /** Abre un enlace afuera; por omisión el abridor de la plataforma. */
  abrirEnlace?: (url: string) => Promise<void>;
  zonaHoraria?: string;
}

async function idDispositivoGuardado(adaptador: AdaptadorClientes): Promise<string> {
  const [fila] = await adaptador.consultar("SELECT valor FROM ajuste_dispositivo WHERE clave = 'dispositivo_id'");
  const valor = fila?.valor;
  if (typeof valor !== 'string' || valor === '') throw new Error('Esta computadora no tiene id guardado');
  return valor;
}

export function contextoAccion(c: ContextoPantallasClientes): Promise<ContextoAccion> {
  return armarContextoAccion(c, c.obtenerIdDispositivo ?? (() => idDispositivoGuardado(c.adaptador)));
}

export function dependencias(c: ContextoPantallasClientes): DependenciasClientes {
  return c.dependencias ?? dependenciasClientes(c.adaptador);
}

export function ahoraDe(c: ContextoPantallasClientes): Date {
  return c.ahora ? c.ahora() : new Date();
}

export function zonaDe(c: ContextoPantallasClientes): string {
  return c.zonaHoraria ?? zonaHorariaNegocio;
}
