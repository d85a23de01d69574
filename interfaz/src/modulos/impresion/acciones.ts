// Imprimir y abrir el cajón desde cualquier pantalla. Nunca lanzan: toda falla es un tipo de
// resultado, así una impresión fallida no deshace la venta, el corte o el abono que ya se guardó.
import { convertirAMapaDeBits, dibujarTicket } from './dibujo';
import type { DocumentoTicket } from './documento';
import { bytesAbrirCajon, bytesTicket } from './escpos';
import { imprimirCrudo, leerCajonDinero, leerImpresoraTickets, type AdaptadorDatos } from './repositorio';

export type ResultadoImpresion = 'impreso' | 'sin_impresora' | 'fallo';
export type ResultadoCajon = 'abierto' | 'sin_cajon' | 'sin_impresora' | 'fallo';

export const textosFalloImpresion: Readonly<Record<Exclude<ResultadoImpresion, 'impreso'>, string>> = Object.freeze({
  sin_impresora: 'No se imprimió. Aún no eliges impresora: ve a Configuración → Impresoras y hardware.',
  fallo: 'No se imprimió. La impresora está apagada, desconectada o sin configurar.',
});

export const textosFalloCajon: Readonly<Record<Exclude<ResultadoCajon, 'abierto'>, string>> = Object.freeze({
  sin_impresora: 'No se abrió el cajón. Aún no eliges impresora: ve a Configuración → Impresoras y hardware.',
  sin_cajon: 'Este equipo no tiene cajón. Actívalo en Configuración → Impresoras y hardware.',
  fallo: 'No se abrió el cajón. La impresora está apagada o desconectada: ábrelo con la llave.',
});

export async function imprimirTicket(
  adaptador: AdaptadorDatos,
  documento: DocumentoTicket,
  opciones: { abrirCajon?: boolean } = {},
): Promise<ResultadoImpresion> {
  try {
    const impresora = await leerImpresoraTickets(adaptador);
    if (!impresora) return 'sin_impresora';
    // Sin cajón configurado el ticket sale igual, sin pulso.
    const cajon = opciones.abrirCajon ? await leerCajonDinero(adaptador) : null;
    const mapa = convertirAMapaDeBits(await dibujarTicket(documento, impresora.anchoPuntos));
    await imprimirCrudo(impresora.nombre, bytesTicket(mapa, cajon?.conector ?? null));
    return 'impreso';
  } catch (error) {
    console.error('No se pudo imprimir', error);
    return 'fallo';
  }
}

export async function abrirCajon(adaptador: AdaptadorDatos): Promise<ResultadoCajon> {
  try {
    const cajon = await leerCajonDinero(adaptador);
    if (!cajon) return 'sin_cajon';
    const impresora = await leerImpresoraTickets(adaptador);
    if (!impresora) return 'sin_impresora';
    await imprimirCrudo(impresora.nombre, bytesAbrirCajon(cajon.conector));
    return 'abierto';
  } catch (error) {
    console.error('No se pudo abrir el cajón', error);
    return 'fallo';
  }
}

/** Manda el pulso y sigue: ni espera ni avisa. */
export function abrirCajonSinEsperar(adaptador: AdaptadorDatos): void {
  void abrirCajon(adaptador);
}

export async function hayCajon(adaptador: AdaptadorDatos): Promise<boolean> {
  try {
    return (await leerCajonDinero(adaptador)) !== null;
  } catch (error) {
    console.error('No se leyó si hay cajón', error);
    return false;
  }
}
