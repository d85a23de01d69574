// Único punto por el que la interfaz llama al host. Los errores del host
// llegan como texto plano y la promesa se rechaza con ese mismo texto.
import { enviar } from './canal';

export type Argumentos = Record<string, unknown>;

/** Lleva una llamada al host y devuelve su respuesta JSON o rechaza con el texto del error. */
export type Transporte = (nombre: string, args: Argumentos) => Promise<unknown>;

/** Transporte de la vista web: un mensaje con respuesta por cada llamada. */
export const transporteWebView: Transporte = (nombre, args) => enviar({ tipo: 'comando', nombre, args });

let transporte: Transporte = transporteWebView;

/** Las pruebas conectan aquí el ejecutable de comandos del host. */
export function establecerTransporte(nuevo: Transporte): void {
  transporte = nuevo;
}

export function invocar<T = unknown>(nombre: string, args: Argumentos = {}): Promise<T> {
  return transporte(nombre, args) as Promise<T>;
}
