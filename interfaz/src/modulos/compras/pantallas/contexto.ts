// Lo que las pantallas de compras y gastos leen del contexto de la aplicación.
import { armarContextoAccion, zonaHorariaNegocio, type ContextoAccion, type Permisos } from '../../../nucleo';
import { dependenciasGastos, type DependenciasGastos } from '../dependencias';
import type { AdaptadorCompras } from '../repositorioGastos';

export interface ContextoPantallasCompras {
  adaptador: AdaptadorCompras;
  negocio: { id: string; nombre: string };
  usuario: { id: string; nombre?: string };
  permisos: Permisos;
  /** Qué pidió la navegación: abrir el formulario de uno nuevo. */
  intencion?: { tipo: 'nuevo' } | { tipo: 'ver'; id: string } | null;
  /** El id de esta computadora; sin él se lee el guardado al arrancar. */
  obtenerIdDispositivo?: () => Promise<string>;
  /** Servicios de las operaciones; por omisión los de la base del contexto. */
  dependencias?: DependenciasGastos;
  /** Abre el cajón sin esperar; por omisión la impresora configurada. */
  abrirCajon?: () => void;
}

async function idDispositivoGuardado(adaptador: AdaptadorCompras): Promise<string> {
  const [fila] = await adaptador.consultar("SELECT valor FROM ajuste_dispositivo WHERE clave = 'dispositivo_id'");
  const valor = fila?.valor;
  if (typeof valor !== 'string' || valor === '') throw new Error('Esta computadora no tiene id guardado');
  return valor;
}

export function contextoAccion(c: ContextoPantallasCompras): Promise<ContextoAccion> {
  return armarContextoAccion(c, c.obtenerIdDispositivo ?? (() => idDispositivoGuardado(c.adaptador)));
}

export function dependencias(c: ContextoPantallasCompras): DependenciasGastos {
  return c.dependencias ?? dependenciasGastos(c.adaptador);
}

export function zonaDe(c: ContextoPantallasCompras): string {
  return c.dependencias?.zonaHoraria ?? zonaHorariaNegocio;
}

/** El instante de ahora según el reloj de las operaciones. */
export function ahoraDe(c: ContextoPantallasCompras): string {
  return dependencias(c).reloj();
}
