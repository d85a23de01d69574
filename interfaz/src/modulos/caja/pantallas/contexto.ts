// Lo que las pantallas de la caja leen del contexto de la aplicación.
import { abrirCajonSinEsperar } from '../../impresion';
import { armarContextoAccion, zonaHorariaNegocio, type ContextoAccion, type Permisos } from '../../../nucleo';
import { dependenciasCaja, type DependenciasCaja } from '../dependencias';
import type { AdaptadorCaja } from '../repositorio';

export interface ContextoPantallasCaja {
  adaptador: AdaptadorCaja;
  negocio: { id: string; nombre: string };
  usuario: { id: string; nombre?: string };
  permisos: Permisos;
  /** El id de esta computadora; sin él se lee el guardado al arrancar. */
  obtenerIdDispositivo?: () => Promise<string>;
  /** Servicios de las operaciones; por omisión los de la base del contexto. */
  dependencias?: DependenciasCaja;
  /** El instante de ahora; por omisión el reloj de la computadora. */
  ahora?: () => Date;
  /** Abre otra opción del menú, si el usuario puede. */
  abrirOpcion?: (modulo: string, opcion: string) => void;
  puedeAbrir?: (modulo: string, opcion: string) => boolean;
  /** Manda el pulso del cajón sin esperar; por omisión el de la impresora de este equipo. */
  abrirCajon?: () => void;
  /** Pide al servicio de respaldos una copia ahora, sin esperarla. */
  pedirCopia?: () => void;
  zonaHoraria?: string;
}

async function idDispositivoGuardado(adaptador: AdaptadorCaja): Promise<string> {
  const [fila] = await adaptador.consultar("SELECT valor FROM ajuste_dispositivo WHERE clave = 'dispositivo_id'", []);
  const valor = fila?.valor;
  if (typeof valor !== 'string' || valor === '') throw new Error('Esta computadora no tiene id guardado');
  return valor;
}

export function contextoAccion(c: ContextoPantallasCaja): Promise<ContextoAccion> {
  return armarContextoAccion(c, c.obtenerIdDispositivo ?? (() => idDispositivoGuardado(c.adaptador)));
}

export function dependenciasDe(c: ContextoPantallasCaja): DependenciasCaja {
  return c.dependencias ?? dependenciasCaja(c.adaptador);
}

export function ahoraDe(c: ContextoPantallasCaja): Date {
  return c.ahora ? c.ahora() : new Date();
}

export function puedeAbrirDe(c: ContextoPantallasCaja, modulo: string, opcion: string): boolean {
  return c.abrirOpcion !== undefined && (c.puedeAbrir?.(modulo, opcion) ?? true);
}

export function pulsoCajon(c: ContextoPantallasCaja): void {
  (c.abrirCajon ?? (() => abrirCajonSinEsperar(c.adaptador)))();
}

export function zonaDe(c: ContextoPantallasCaja): string {
  return c.zonaHoraria ?? zonaHorariaNegocio;
}
