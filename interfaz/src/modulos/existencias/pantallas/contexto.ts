// Lo que las pantallas de existencias leen del contexto de la aplicación.
import { armarContextoAccion, formatearCantidad, reloj as relojSistema, type ContextoAccion, type Permisos, type Reloj } from '../../../nucleo';
import { dependenciasExistencias } from '../dependencias';
import type { DependenciasExistencias } from '../operaciones';
import type { AdaptadorExistencias } from '../repositorio';

/** Lo que una navegación pide a la pantalla abierta. */
export type IntencionPantalla = { tipo: 'nuevo' } | { tipo: 'ver'; id: string };

export interface ContextoExistencias {
  adaptador: AdaptadorExistencias;
  negocio: { id: string };
  usuario: { id: string };
  permisos: Permisos;
  intencion?: IntencionPantalla | null;
  abrirOpcion?: (modulo: string, opcion: string, intencion?: IntencionPantalla) => void;
  puedeAbrir?: (modulo: string, opcion: string) => boolean;
  /** El id de esta computadora; sin él se lee el guardado al arrancar. */
  obtenerIdDispositivo?: () => Promise<string>;
  /** Servicios de las operaciones; por omisión los de la base del contexto. */
  dependencias?: DependenciasExistencias;
  /** El instante actual; por omisión el del sistema. */
  reloj?: Reloj;
}

async function idDispositivoGuardado(adaptador: AdaptadorExistencias): Promise<string> {
  const [fila] = await adaptador.consultar("SELECT valor FROM ajuste_dispositivo WHERE clave = 'dispositivo_id'");
  const valor = fila?.valor;
  if (typeof valor !== 'string' || valor === '') throw new Error('Esta computadora no tiene id guardado');
  return valor;
}

export function contextoAccion(c: ContextoExistencias): Promise<ContextoAccion> {
  return armarContextoAccion(c, c.obtenerIdDispositivo ?? (() => idDispositivoGuardado(c.adaptador)));
}

export function dependenciasDe(c: ContextoExistencias): DependenciasExistencias {
  return c.dependencias ?? dependenciasExistencias(c.adaptador);
}

export function ahoraDe(c: ContextoExistencias): string {
  return (c.reloj ?? relojSistema)();
}

/** "3.5 kg", o solo el número para un producto sin unidad. */
export function textoCantidadUnidad(milesimas: number, abreviatura: string | null): string {
  const numero = formatearCantidad(milesimas);
  return abreviatura ? `${numero} ${abreviatura}` : numero;
}
