// Único punto por el que la interfaz llama al host. Los errores del host
// llegan como texto plano y la promesa se rechaza con ese mismo texto.

export type Argumentos = Record<string, unknown>;

/** Lleva una llamada al host y devuelve su respuesta JSON o rechaza con el texto del error. */
export type Transporte = (nombre: string, args: Argumentos) => Promise<unknown>;

interface RespuestaHost {
  ok?: unknown;
  error?: string;
}

interface ManejadorWebKit {
  postMessage(mensaje: unknown): Promise<unknown>;
}

function manejadorWebView(): ManejadorWebKit | undefined {
  const w = globalThis as unknown as { webkit?: { messageHandlers?: Record<string, ManejadorWebKit> } };
  return w.webkit?.messageHandlers?.quelma;
}

/** Transporte de la vista web: un mensaje con respuesta por cada llamada. */
export const transporteWebView: Transporte = async (nombre, args) => {
  const manejador = manejadorWebView();
  if (!manejador) throw 'El canal con el host no está disponible';
  const crudo = await manejador.postMessage({ tipo: 'comando', nombre, args });
  const respuesta = (typeof crudo === 'string' ? JSON.parse(crudo) : crudo) as RespuestaHost;
  if (respuesta && typeof respuesta.error === 'string') throw respuesta.error;
  return respuesta?.ok ?? null;
};

let transporte: Transporte = transporteWebView;

/** Las pruebas conectan aquí el ejecutable de comandos del host. */
export function establecerTransporte(nuevo: Transporte): void {
  transporte = nuevo;
}

export function invocar<T = unknown>(nombre: string, args: Argumentos = {}): Promise<T> {
  return transporte(nombre, args) as Promise<T>;
}
