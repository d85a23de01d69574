// El contrato del servicio de cuentas en la nube: qué manda cada petición y qué
// debe responder. Lo usan el cliente y el servicio falso de las pruebas, así
// los dos lados no pueden discrepar. Las respuestas son abiertas (lo de más se
// tira y los instantes llegan como fechas); las peticiones son cerradas.
import { z } from 'zod';
import { PATRON_ID_PROPIO, idPropio, instante, textoHasta } from './valores';

// ------------------------------------------------------ reglas de petición

export const esquemaCorreo = z
  .string()
  .trim()
  .max(254, { message: 'El correo es demasiado largo.' })
  .pipe(z.email({ message: 'Escribe un correo válido.' }));

/** La contraseña nueva: al crear la cuenta, al recuperarla o al cambiarla. */
export const esquemaContrasenaNueva = z
  .string()
  .min(8, { message: 'La contraseña debe tener al menos 8 caracteres.' })
  .max(128, { message: 'La contraseña es demasiado larga.' });

/** La contraseña de ahora, al entrar, al cambiar el correo o al borrar la cuenta. */
export const esquemaContrasena = z
  .string()
  .min(1, { message: 'Escribe tu contraseña.' })
  .max(128, { message: 'La contraseña es demasiado larga.' });

export const esquemaContrasenaActual = z
  .string()
  .min(1, { message: 'Escribe tu contraseña de ahora.' })
  .max(128, { message: 'La contraseña es demasiado larga.' });

export const esquemaCodigo = z.string().regex(/^[0-9]{6}$/, { message: 'El código tiene 6 números.' });

export const esquemaWhatsapp = z
  .string()
  .trim()
  .min(1, { message: 'Escribe tu WhatsApp.' })
  .max(25, { message: 'Revisa el número de WhatsApp.' });

const MENSAJE_ANIOS = { message: 'Elige de 1 a 10 años.' };
export const esquemaAniosConservar = z.number(MENSAJE_ANIOS).int(MENSAJE_ANIOS).min(1, MENSAJE_ANIOS).max(10, MENSAJE_ANIOS).nullable();

export const esquemaRefreshToken = z.string().min(1).max(200);

export const girosNegocio = ['abarrotes', 'ferreteria', 'materiales', 'forrajera', 'papeleria', 'otro'] as const;
export type Giro = (typeof girosNegocio)[number];

const idDeRegistro = z.string().regex(PATRON_ID_PROPIO, { message: 'El identificador no es válido.' });

/** Lo que manda la página de registro; sus dos ids serán los del negocio y el dueño. */
export const esquemaSolicitudRegistro = z.strictObject({
  negocioId: idDeRegistro,
  usuarioId: idDeRegistro,
  correo: esquemaCorreo,
  contrasena: esquemaContrasenaNueva,
  nombreNegocio: z
    .string()
    .trim()
    .min(1, { message: 'Escribe el nombre de tu negocio.' })
    .max(120, { message: 'El nombre del negocio es demasiado largo.' }),
  nombreDueno: z.string().trim().min(1, { message: 'Escribe tu nombre.' }).max(80, { message: 'Tu nombre es demasiado largo.' }),
  giro: z.enum(girosNegocio, { message: 'Elige el giro de tu negocio.' }),
  whatsapp: z
    .string()
    .trim()
    .min(1, { message: 'Escribe el WhatsApp del negocio.' })
    .max(25, { message: 'Revisa el número de WhatsApp.' }),
  aceptaRecordatoriosWhatsapp: z.boolean(),
  versionLegal: z.iso.date({ message: 'Falta aceptar los términos.' }).optional(),
  tokenTurnstile: z
    .string({ message: 'Falta la verificación anti-robots.' })
    .min(1, { message: 'Falta la verificación anti-robots.' })
    .max(2048, { message: 'Falta la verificación anti-robots.' }),
});

export const plataformasDispositivo = ['windows', 'ubuntu', 'android'] as const;

/** El equipo que pide entrar. */
export const esquemaDispositivo = z.strictObject({
  id: idPropio,
  nombre: z.string().trim().min(1).max(80),
  plataforma: z.enum(plataformasDispositivo),
  versionApp: z.string().trim().min(1).max(40),
});

export const MAXIMO_CAMBIOS_POR_LOTE = 200;

/** Lo que sube un lote: documentos enteros, cada uno con su clase. */
export const esquemaLoteCambios = z.strictObject({
  cambios: z
    .array(z.strictObject({ entidad: textoHasta(40), datos: z.record(z.string(), z.unknown()) }))
    .min(1)
    .max(MAXIMO_CAMBIOS_POR_LOTE),
});

const decimalCorto = z.string().regex(/^[0-9]{1,15}$/);

/** La consulta de una página de cambios: textos decimales de 1 a 15 dígitos. */
export const esquemaConsultaCambios = z.object({
  cursor: decimalCorto.transform(Number).default(0),
  limite: decimalCorto
    .transform(Number)
    .pipe(z.number().int().min(1).max(1000))
    .default(500),
});

export const LIMITE_PAGINA_CAMBIOS = 500;

export const solicitudes = {
  registrar: esquemaSolicitudRegistro,
  verificarCorreo: z.strictObject({ correo: esquemaCorreo, codigo: esquemaCodigo }),
  reenviarCodigo: z.strictObject({ correo: esquemaCorreo }),
  solicitarRecuperacion: z.strictObject({ correo: esquemaCorreo }),
  confirmarRecuperacion: z.strictObject({ correo: esquemaCorreo, codigo: esquemaCodigo, contrasenaNueva: esquemaContrasenaNueva }),
  entrarConCodigoTarvio: z.strictObject({ whatsapp: esquemaWhatsapp, codigo: esquemaCodigo, contrasenaNueva: esquemaContrasenaNueva }),
  iniciarSesion: z.strictObject({ correo: esquemaCorreo, contrasena: esquemaContrasena, dispositivo: esquemaDispositivo }),
  renovarSesion: z.strictObject({ refreshToken: esquemaRefreshToken }),
  cerrarSesion: z.strictObject({ refreshToken: esquemaRefreshToken }),
  solicitarEliminacion: z.strictObject({ contrasena: esquemaContrasena }),
  cancelarEliminacion: z.strictObject({}),
  cambiarContrasena: z.strictObject({ contrasenaActual: esquemaContrasenaActual, contrasenaNueva: esquemaContrasenaNueva }),
  solicitarCambioCorreo: z.strictObject({ correoNuevo: esquemaCorreo, contrasena: esquemaContrasena }),
  confirmarCambioCorreo: z.strictObject({ codigo: esquemaCodigo }),
  cambiarConservacion: z.strictObject({ aniosConservar: esquemaAniosConservar }),
  enviarLoteSync: esquemaLoteCambios,
} as const;

export type SolicitudRegistro = z.input<typeof esquemaSolicitudRegistro>;
export type Dispositivo = z.input<typeof esquemaDispositivo>;
/** El lote que sube el equipo: cada cambio es un documento {entidad, datos}. */
export interface LoteCambios {
  cambios: { entidad: string; datos: unknown }[];
}

// --------------------------------------------------------------- respuestas

/** Un instante del servicio, que llega como fecha. */
const instanteFecha = instante.transform((texto) => new Date(texto));
const textoNoVacio = z.string().min(1);
const enteroNoNegativo = z.number().int().min(0);

export const esquemaErrorApi = z.object({
  error: z.string(),
  mensaje: z.string(),
  campos: z.record(z.string(), z.array(z.string())).optional(),
});
export type ErrorApi = z.output<typeof esquemaErrorApi>;

export const esquemaTokenAcceso = z.object({ token: textoNoVacio, expiraEn: instanteFecha });
export const esquemaTokensSesion = z.object({ acceso: esquemaTokenAcceso, refresh: esquemaTokenAcceso });

export const rolesCuenta = ['dueno', 'supervisor', 'cajero'] as const;

export const esquemaRespuestaInicioSesion = esquemaTokensSesion.extend({
  usuario: z.object({ id: textoNoVacio, nombre: z.string(), rol: z.enum(rolesCuenta) }),
  negocio: z.object({ id: textoNoVacio, nombre: z.string() }),
});

export const estadosResultadoLote = ['guardado', 'ya_estaba', 'obsoleto', 'rechazado'] as const;

export const esquemaRespuestaLote = z.object({
  resultados: z.array(z.object({ indice: z.number().int(), estado: z.enum(estadosResultadoLote), motivo: z.string().optional() })),
  cursor: z.number().int(),
});

export const esquemaPaginaCambios = z.object({
  cambios: z.array(z.object({ cursor: z.number().int(), entidad: z.string(), datos: z.record(z.string(), z.unknown()) })),
  cursor: z.number().int(),
  hayMas: z.boolean(),
  ultimoCursor: z.number().int().optional(),
});

const soloMensaje = z.object({ mensaje: z.string() }).transform((r) => r.mensaje);
const eliminacion = z.object({ programadaPara: instanteFecha.nullable() });
const conservacion = z.object({ aniosConservar: z.number().int().min(1).max(10).nullable() });

export const respuestas = {
  registrar: soloMensaje,
  verificarCorreo: z.object({ verificada: z.literal(true) }),
  reenviarCodigo: soloMensaje,
  solicitarRecuperacion: soloMensaje,
  confirmarRecuperacion: soloMensaje,
  entrarConCodigoTarvio: z.object({ mensaje: z.string(), correo: z.string() }),
  iniciarSesion: esquemaRespuestaInicioSesion,
  renovarSesion: esquemaTokensSesion,
  consultarEliminacion: eliminacion,
  solicitarEliminacion: eliminacion,
  cancelarEliminacion: eliminacion,
  cambiarContrasena: z.object({ sesionesCerradas: enteroNoNegativo }),
  solicitarCambioCorreo: z.object({ correoNuevo: z.string() }),
  confirmarCambioCorreo: z.object({ correo: z.string(), sesionesCerradas: enteroNoNegativo }),
  consultarConservacion: conservacion,
  cambiarConservacion: conservacion,
  enviarLoteSync: esquemaRespuestaLote,
  descargarCambiosSync: esquemaPaginaCambios,
} as const;

export type TokenAcceso = z.output<typeof esquemaTokenAcceso>;
export type TokensSesion = z.output<typeof esquemaTokensSesion>;
export type RespuestaInicioSesion = z.output<typeof esquemaRespuestaInicioSesion>;
export type RespuestaLote = z.output<typeof esquemaRespuestaLote>;
export type PaginaCambios = z.output<typeof esquemaPaginaCambios>;

// ---------------------------------------------------------------- rutas

export type MetodoApi = keyof typeof respuestas | 'cerrarSesion';

export interface RutaApi {
  verbo: 'GET' | 'POST';
  ruta: string;
  /** Si lleva el token de acceso. */
  conAcceso: boolean;
}

export const rutasApi: Readonly<Record<MetodoApi, RutaApi>> = Object.freeze({
  registrar: { verbo: 'POST', ruta: '/api/cuentas', conAcceso: false },
  verificarCorreo: { verbo: 'POST', ruta: '/api/cuentas/verificacion', conAcceso: false },
  reenviarCodigo: { verbo: 'POST', ruta: '/api/cuentas/verificacion/reenvio', conAcceso: false },
  solicitarRecuperacion: { verbo: 'POST', ruta: '/api/cuentas/recuperacion', conAcceso: false },
  confirmarRecuperacion: { verbo: 'POST', ruta: '/api/cuentas/recuperacion/confirmacion', conAcceso: false },
  entrarConCodigoTarvio: { verbo: 'POST', ruta: '/api/cuentas/recuperacion/codigo-tarvio', conAcceso: false },
  iniciarSesion: { verbo: 'POST', ruta: '/api/sesiones', conAcceso: false },
  renovarSesion: { verbo: 'POST', ruta: '/api/sesiones/renovacion', conAcceso: false },
  cerrarSesion: { verbo: 'POST', ruta: '/api/sesiones/cierre', conAcceso: false },
  consultarEliminacion: { verbo: 'GET', ruta: '/api/cuentas/eliminacion', conAcceso: true },
  solicitarEliminacion: { verbo: 'POST', ruta: '/api/cuentas/eliminacion', conAcceso: true },
  cancelarEliminacion: { verbo: 'POST', ruta: '/api/cuentas/eliminacion/cancelacion', conAcceso: true },
  cambiarContrasena: { verbo: 'POST', ruta: '/api/cuentas/contrasena', conAcceso: true },
  solicitarCambioCorreo: { verbo: 'POST', ruta: '/api/cuentas/correo', conAcceso: true },
  confirmarCambioCorreo: { verbo: 'POST', ruta: '/api/cuentas/correo/confirmacion', conAcceso: true },
  consultarConservacion: { verbo: 'GET', ruta: '/api/cuentas/conservacion', conAcceso: true },
  cambiarConservacion: { verbo: 'POST', ruta: '/api/cuentas/conservacion', conAcceso: true },
  enviarLoteSync: { verbo: 'POST', ruta: '/api/sync/lote', conAcceso: true },
  descargarCambiosSync: { verbo: 'GET', ruta: '/api/sync/cambios', conAcceso: true },
});
