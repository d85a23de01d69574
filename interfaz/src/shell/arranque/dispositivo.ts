// Esta computadora tal como la conoce el servicio de cuentas.
import { z } from 'zod';
import { invocar, versionApp } from '../../plataforma';
import type { AdaptadorBase } from '../../plataforma/baseDatos';
import { obtenerIdDispositivo } from '../../modulos/equipo';
import type { Dispositivo } from '../../modulos/nube/contratoApi';

export type Plataforma = Dispositivo['plataforma'];

const plataformas: Readonly<Record<string, Plataforma>> = { windows: 'windows', linux: 'ubuntu', android: 'android' };

export function plataformaDeSistema(sistema: string): Plataforma {
  const p = Object.hasOwn(plataformas, sistema) ? plataformas[sistema] : undefined;
  if (!p) throw new Error(`Sistema no soportado: ${sistema}`);
  return p;
}

export const NOMBRE_SIN_NOMBRE = 'Equipo sin nombre';
const LARGO_NOMBRE = 80;

/** El nombre recortado a 80 caracteres (por puntos de código, sin partir un carácter). */
export function nombreDeEquipo(nombre: string): string {
  const limpio = [...nombre.trim()].slice(0, LARGO_NOMBRE).join('').trim();
  return limpio === '' ? NOMBRE_SIN_NOMBRE : limpio;
}

const esquemaDatosEquipo = z.object({ nombre: z.string(), sistema: z.string() });

export interface FuentesDispositivo {
  datosEquipo: () => Promise<unknown>;
  version: () => Promise<string>;
}

const fuentesHost: FuentesDispositivo = {
  datosEquipo: () => invocar('datos_equipo'),
  version: versionApp,
};

export async function obtenerDispositivo(
  adaptador: Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>,
  fuentes: FuentesDispositivo = fuentesHost,
): Promise<Dispositivo> {
  const [id, datos, version] = await Promise.all([obtenerIdDispositivo(adaptador), fuentes.datosEquipo(), fuentes.version()]);
  const equipo = esquemaDatosEquipo.parse(datos);
  return { id, nombre: nombreDeEquipo(equipo.nombre), plataforma: plataformaDeSistema(equipo.sistema), versionApp: version };
}
