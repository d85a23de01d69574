// Canal con el host en la vista web: un mensaje con respuesta por llamada. Las operaciones de la
// plataforma (ventanas, eventos, diálogos...) viajan por aquí con su propio nombre; el host decide
// con los permisos de la ventana que llama, nunca con lo que diga la página.

export const SIN_HOST = 'El canal con el host no está disponible';

interface ManejadorWebKit {
  postMessage(mensaje: unknown): Promise<unknown>;
}

interface GlobalQuelma {
  webkit?: { messageHandlers?: Record<string, ManejadorWebKit | undefined> };
  __quelmaVentana?: string;
  __quelmaEvento?: (evento: EventoHost) => void;
}

export interface EventoHost {
  evento: string;
  datos: unknown;
  origen: string;
}

export function globalQuelma(): GlobalQuelma {
  return globalThis as unknown as GlobalQuelma;
}

function manejador(): ManejadorWebKit | undefined {
  return globalQuelma().webkit?.messageHandlers?.quelma;
}

/** Manda un mensaje al host y devuelve su valor, o rechaza con el texto plano del error. */
export async function enviar(mensaje: Record<string, unknown>): Promise<unknown> {
  const m = manejador();
  if (!m) throw SIN_HOST;
  let crudo: unknown;
  try {
    crudo = await m.postMessage(JSON.stringify(mensaje));
  } catch (e) {
    throw typeof e === 'string' ? e : e instanceof Error ? e.message : String(e);
  }
  const respuesta = (typeof crudo === 'string' ? JSON.parse(crudo) : crudo) as { ok?: unknown; error?: unknown } | null;
  if (respuesta && typeof respuesta.error === 'string') throw respuesta.error;
  return respuesta?.ok ?? null;
}

/** Una operación de la plataforma por su nombre ("ventana:mostrar", "dialogo:abrir"...). */
export function operacion<T = unknown>(nombre: string, args: Record<string, unknown> = {}): Promise<T> {
  return enviar({ tipo: 'plataforma', operacion: nombre, args }) as Promise<T>;
}
