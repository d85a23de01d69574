// Lo que estas pantallas leen del contexto de la aplicación.
import type { Permisos } from '../../../nucleo';
import type { AdaptadorDatos } from '../repositorio';
import type { ContextoImpresion } from './usarImpresion';

export interface ResultadoCajonAMano {
  error: boolean;
  texto: string;
}

export interface ContextoPantallasImpresion extends ContextoImpresion {
  adaptador: AdaptadorDatos;
  negocio: { id: string; nombre: string };
  usuario: { id: string; nombre: string };
  permisos: Permisos;
  /** El shell vuelve a leer usuarios y negocio (el nombre nuevo se ve en todas partes). */
  alCambiarUsuarios?: () => unknown;
  /** El id de esta computadora; sin él se lee el guardado al arrancar. */
  obtenerIdDispositivo?: () => Promise<string>;
  /** Apertura del cajón a mano con su bitácora; sin ella, la de la caja. */
  abrirCajonAMano?: (motivo: 'prueba', sesionCajaId: null) => Promise<ResultadoCajonAMano>;
}

/** Texto de un error del host (texto plano) o de la interfaz. */
export function textoDeError(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

export async function idDispositivo(contexto: ContextoPantallasImpresion): Promise<string> {
  if (contexto.obtenerIdDispositivo) return contexto.obtenerIdDispositivo();
  const filas = await contexto.adaptador.consultar("SELECT valor FROM ajuste_dispositivo WHERE clave = 'dispositivo_id'");
  const valor = filas[0]?.valor;
  if (typeof valor !== 'string' || valor === '') throw new Error('No se pudo guardar el id del equipo');
  return valor;
}
