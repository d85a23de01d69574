// La vista web no corre bajo jsdom: este canal toma su lugar para las operaciones de
// la plataforma (diálogos de archivos, abrir un enlace). Anota cada una y contesta
// lo que la prueba le pida; una operación sin respuesta puesta contesta null.
import { globalQuelma } from '../../src/plataforma/canal';

export interface OperacionPlataforma {
  operacion: string;
  args: Record<string, unknown>;
}

export interface PlataformaPrueba {
  /** Las operaciones que pidió la interfaz, en orden. */
  operaciones: OperacionPlataforma[];
  /** Las siguientes llamadas a `operacion` contestan, una por una, estos valores (o fallan con un texto). */
  contestar(operacion: string, ...respuestas: Array<{ ok: unknown } | { error: string }>): void;
  quitar(): void;
}

export function instalarPlataforma(): PlataformaPrueba {
  const operaciones: OperacionPlataforma[] = [];
  const pendientes = new Map<string, Array<{ ok: unknown } | { error: string }>>();
  const g = globalQuelma();
  g.webkit = {
    messageHandlers: {
      quelma: {
        postMessage: async (crudo: unknown) => {
          const m = JSON.parse(crudo as string) as { tipo: string; operacion?: string; args?: Record<string, unknown> };
          if (m.tipo !== 'plataforma' || !m.operacion) return JSON.stringify({ error: 'Solo operaciones de la plataforma' });
          operaciones.push({ operacion: m.operacion, args: m.args ?? {} });
          const respuesta = pendientes.get(m.operacion)?.shift() ?? { ok: null };
          return JSON.stringify(respuesta);
        },
      },
    },
  };
  return {
    operaciones,
    contestar(operacion, ...respuestas) {
      pendientes.set(operacion, [...(pendientes.get(operacion) ?? []), ...respuestas]);
    },
    quitar() {
      delete g.webkit;
    },
  };
}
