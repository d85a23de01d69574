// Lo que revisa cada paso del registro antes de seguir, con las mismas reglas
// que aplica el servicio: el primer mensaje de cada campo.
import type { z } from 'zod';
import { esquemaSolicitudRegistro, esquemaCorreo, esquemaContrasenaNueva, type Giro } from '../modulos/nube';
import { normalizarWhatsapp } from '../modulos/cuenta/reglas';

export interface ValoresPaso1 {
  nombreNegocio: string;
  giro: Giro | null;
  nombreDueno: string;
  whatsapp: string;
  aceptaRecordatoriosWhatsapp: boolean;
}

export interface ValoresPaso2 {
  correo: string;
  contrasena: string;
  aceptaLegales: boolean;
}

export type ErroresCampos = Partial<Record<string, string>>;

/** Los campos del primer paso: un mensaje del servicio para ellos regresa al paso 1. */
export const camposPaso1 = ['nombreNegocio', 'giro', 'nombreDueno', 'whatsapp'] as const;

export const MENSAJE_WHATSAPP_MEXICO = 'Escribe un número de WhatsApp de México de 10 dígitos.';
export const MENSAJE_LEGALES = 'Para crear tu cuenta falta marcar esta casilla.';

function primerMensaje(esquema: z.ZodType, valor: unknown): string | undefined {
  const r = esquema.safeParse(valor);
  return r.success ? undefined : r.error.issues[0]?.message;
}

const forma = esquemaSolicitudRegistro.shape;

export function revisarPaso1(v: ValoresPaso1): ErroresCampos {
  const errores: ErroresCampos = {};
  const poner = (campo: string, mensaje: string | undefined) => {
    if (mensaje !== undefined) errores[campo] = mensaje;
  };
  poner('nombreNegocio', primerMensaje(forma.nombreNegocio, v.nombreNegocio));
  poner('giro', primerMensaje(forma.giro, v.giro ?? undefined));
  poner('nombreDueno', primerMensaje(forma.nombreDueno, v.nombreDueno));
  poner('whatsapp', primerMensaje(forma.whatsapp, v.whatsapp));
  if (errores.whatsapp === undefined && v.whatsapp.trim() !== '') {
    try {
      normalizarWhatsapp(v.whatsapp);
    } catch {
      errores.whatsapp = MENSAJE_WHATSAPP_MEXICO;
    }
  }
  return errores;
}

export function revisarPaso2(v: ValoresPaso2): ErroresCampos {
  const errores: ErroresCampos = {};
  const correo = primerMensaje(esquemaCorreo, v.correo);
  const contrasena = primerMensaje(esquemaContrasenaNueva, v.contrasena);
  if (correo !== undefined) errores.correo = correo;
  if (contrasena !== undefined) errores.contrasena = contrasena;
  if (!v.aceptaLegales) errores.aceptaLegales = MENSAJE_LEGALES;
  return errores;
}

export const hayErrores = (e: ErroresCampos) => Object.values(e).some((m) => m !== undefined);
