// Dónde está el usuario y de dónde viene. La historia guarda a lo más 30
// destinos; cada navegación sube `visita`, y con ella se rehace la pantalla.
import type { Intencion } from '../../contexto';

export const LIMITE_HISTORIA = 30;

export interface Lugar {
  moduloId: string;
  opcion: string;
}

export interface Destino extends Lugar {
  intencion?: Intencion;
  visita: number;
}

export interface EstadoNavegacion {
  destino: Destino;
  anteriores: readonly Lugar[];
}

export function navegacionInicial(lugar: Lugar): EstadoNavegacion {
  return { destino: { moduloId: lugar.moduloId, opcion: lugar.opcion, visita: 0 }, anteriores: [] };
}

const mismoLugar = (a: Lugar, b: Lugar) => a.moduloId === b.moduloId && a.opcion === b.opcion;

export function navegar(estado: EstadoNavegacion, a: Lugar & { intencion?: Intencion }): EstadoNavegacion {
  const { destino } = estado;
  const nuevo: Destino = {
    moduloId: a.moduloId,
    opcion: a.opcion,
    ...(a.intencion ? { intencion: a.intencion } : {}),
    visita: destino.visita + 1,
  };
  if (mismoLugar(destino, a)) return { destino: nuevo, anteriores: estado.anteriores };
  const anteriores = [...estado.anteriores, { moduloId: destino.moduloId, opcion: destino.opcion }].slice(-LIMITE_HISTORIA);
  return { destino: nuevo, anteriores };
}

/** Vuelve al último lugar; sin historia no cambia nada. La intención no se conserva. */
export function regresar(estado: EstadoNavegacion): EstadoNavegacion {
  const ultimo = estado.anteriores.at(-1);
  if (!ultimo) return estado;
  return {
    destino: { moduloId: ultimo.moduloId, opcion: ultimo.opcion, visita: estado.destino.visita + 1 },
    anteriores: estado.anteriores.slice(0, -1),
  };
}

/** Recargar es navegar al mismo lugar: la historia no cambia. */
export function recargar(estado: EstadoNavegacion): EstadoNavegacion {
  return navegar(estado, { moduloId: estado.destino.moduloId, opcion: estado.destino.opcion });
}
