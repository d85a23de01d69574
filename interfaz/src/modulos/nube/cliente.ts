// El cliente del servicio de cuentas: JSON sobre HTTPS bajo /api/ de una sola
// dirección, con tiempo límite y revisión de cada respuesta contra el
// contrato. Ninguna llamada lanza: todo termina en un `ResultadoApi` y quien
// llama decide qué hacer.
import type { z } from 'zod';
import { ajustes } from '../../ajustes';
import {
  LIMITE_PAGINA_CAMBIOS,
  esquemaErrorApi,
  respuestas,
  rutasApi,
  type Dispositivo,
  type LoteCambios,
  type MetodoApi,
  type SolicitudRegistro,
} from './contratoApi';

export type ErrorCliente =
  | { tipo: 'sin_conexion' }
  | { tipo: 'inesperado'; estado: number }
  | {
      tipo: 'rechazo';
      estado: number;
      codigo: string;
      mensaje: string;
      campos: Record<string, string[]>;
      reintentarEnSegundos?: number;
    };

/** Los fallos del cliente más el del almacén de la sesión. */
export type FalloNube = ErrorCliente | { tipo: 'almacen' };

export type ResultadoApi<T, E = ErrorCliente> = { ok: true; datos: T } | { ok: false; error: E };

type Respuestas = typeof respuestas;
type Datos<M extends keyof Respuestas> = z.output<Respuestas[M]>;

export interface ClienteApi {
  registrar(solicitud: SolicitudRegistro): Promise<ResultadoApi<Datos<'registrar'>>>;
  verificarCorreo(solicitud: { correo: string; codigo: string }): Promise<ResultadoApi<Datos<'verificarCorreo'>>>;
  reenviarCodigo(solicitud: { correo: string }): Promise<ResultadoApi<Datos<'reenviarCodigo'>>>;
  solicitarRecuperacion(solicitud: { correo: string }): Promise<ResultadoApi<Datos<'solicitarRecuperacion'>>>;
  confirmarRecuperacion(solicitud: {
    correo: string;
    codigo: string;
    contrasenaNueva: string;
  }): Promise<ResultadoApi<Datos<'confirmarRecuperacion'>>>;
  entrarConCodigoTarvio(solicitud: {
    whatsapp: string;
    codigo: string;
    contrasenaNueva: string;
  }): Promise<ResultadoApi<Datos<'entrarConCodigoTarvio'>>>;
  iniciarSesion(solicitud: { correo: string; contrasena: string; dispositivo: Dispositivo }): Promise<ResultadoApi<Datos<'iniciarSesion'>>>;
  renovarSesion(refreshToken: string): Promise<ResultadoApi<Datos<'renovarSesion'>>>;
  cerrarSesion(refreshToken: string): Promise<ResultadoApi<undefined>>;
  consultarEliminacion(token: string): Promise<ResultadoApi<Datos<'consultarEliminacion'>>>;
  solicitarEliminacion(token: string, solicitud: { contrasena: string }): Promise<ResultadoApi<Datos<'solicitarEliminacion'>>>;
  cancelarEliminacion(token: string): Promise<ResultadoApi<Datos<'cancelarEliminacion'>>>;
  cambiarContrasena(
    token: string,
    solicitud: { contrasenaActual: string; contrasenaNueva: string },
  ): Promise<ResultadoApi<Datos<'cambiarContrasena'>>>;
  solicitarCambioCorreo(
    token: string,
    solicitud: { correoNuevo: string; contrasena: string },
  ): Promise<ResultadoApi<Datos<'solicitarCambioCorreo'>>>;
  confirmarCambioCorreo(token: string, solicitud: { codigo: string }): Promise<ResultadoApi<Datos<'confirmarCambioCorreo'>>>;
  consultarConservacion(token: string): Promise<ResultadoApi<Datos<'consultarConservacion'>>>;
  cambiarConservacion(
    token: string,
    solicitud: { aniosConservar: number | null },
  ): Promise<ResultadoApi<Datos<'cambiarConservacion'>>>;
  enviarLoteSync(token: string, lote: LoteCambios): Promise<ResultadoApi<Datos<'enviarLoteSync'>>>;
  descargarCambiosSync(token: string, cursor: number): Promise<ResultadoApi<Datos<'descargarCambiosSync'>>>;
}

export type OperacionFetch = (url: string, opciones: RequestInit) => Promise<Response>;

export interface OpcionesCliente {
  urlBase: string;
  fetch?: OperacionFetch;
  tiempoLimiteMs?: number;
}

export const TIEMPO_LIMITE_MS = 15000;
export const TIEMPO_DESCARGA_MS = 60000;
const TIEMPO_LOTE_MAXIMO_MS = 60000;
const BYTES_POR_SEGUNDO_EXTRA = 10240;

/** Un lote grande tarda más en subir: 1 s más por cada 10 KiB completos, de 15 s a 60 s. */
export function tiempoLimiteLote(bytes: number): number {
  const tiempo = TIEMPO_LIMITE_MS + 1000 * Math.floor(bytes / BYTES_POR_SEGUNDO_EXTRA);
  return Math.min(TIEMPO_LOTE_MAXIMO_MS, Math.max(TIEMPO_LIMITE_MS, tiempo));
}

export function bytesUtf8(texto: string): number {
  return new TextEncoder().encode(texto).length;
}

/** Solo de 1 a 6 dígitos cuentan; una fecha u otra forma se ignora. */
export function leerReintentarEn(valor: string | null): number | undefined {
  const limpio = valor?.trim();
  return limpio !== undefined && /^[0-9]{1,6}$/.test(limpio) ? Number(limpio) : undefined;
}

interface Peticion {
  token?: string;
  cuerpo?: unknown;
  consulta?: string;
  tiempoMs: number;
  /** Sin leer el cuerpo: cualquier 2xx basta. */
  sinCuerpo?: boolean;
}

interface Contestacion {
  estado: number;
  reintentar: string | null;
  /** `undefined` cuando no hay cuerpo o no es JSON. */
  cuerpo: unknown;
}

function leerJson(texto: string): unknown {
  try {
    return JSON.parse(texto) as unknown;
  } catch {
    return undefined;
  }
}

const SIN_CONEXION: ErrorCliente = Object.freeze({ tipo: 'sin_conexion' });

export function crearClienteApi(opciones: OpcionesCliente): ClienteApi {
  const base = opciones.urlBase.replace(/\/+$/, '');
  const pedir: OperacionFetch = opciones.fetch ?? ((url, init) => fetch(url, init));
  const tiempoPorOmision = opciones.tiempoLimiteMs ?? TIEMPO_LIMITE_MS;

  // El reloj corre hasta tener el cuerpo entero: una respuesta que se queda a
  // medias también agota el tiempo, en lugar de dejar la llamada colgada.
  async function enviar(metodo: MetodoApi, peticion: Peticion): Promise<Contestacion | null> {
    const { verbo, ruta } = rutasApi[metodo];
    const controlador = new AbortController();
    const temporizador = setTimeout(() => controlador.abort(), peticion.tiempoMs);
    try {
      const encabezados: Record<string, string> = {};
      if (verbo === 'POST') encabezados['content-type'] = 'application/json';
      if (peticion.token !== undefined) encabezados.authorization = `Bearer ${peticion.token}`;
      const respuesta = await pedir(base + ruta + (peticion.consulta ?? ''), {
        method: verbo,
        headers: encabezados,
        ...(verbo === 'POST' ? { body: JSON.stringify(peticion.cuerpo ?? {}) } : {}),
        signal: controlador.signal,
      });
      let cuerpo: unknown;
      if (peticion.sinCuerpo) void respuesta.body?.cancel().catch(() => undefined);
      else cuerpo = leerJson(await respuesta.text());
      return { estado: respuesta.status, reintentar: respuesta.headers.get('retry-after'), cuerpo };
    } catch {
      return null;
    } finally {
      clearTimeout(temporizador);
    }
  }

  function revisar<M extends keyof Respuestas>(metodo: M, c: Contestacion | null): ResultadoApi<Datos<M>> {
    if (c === null) return { ok: false, error: SIN_CONEXION };
    if (c.estado >= 200 && c.estado < 300) {
      const r = respuestas[metodo].safeParse(c.cuerpo);
      return r.success ? { ok: true, datos: r.data as Datos<M> } : { ok: false, error: { tipo: 'inesperado', estado: c.estado } };
    }
    const e = esquemaErrorApi.safeParse(c.cuerpo);
    if (!e.success) return { ok: false, error: { tipo: 'inesperado', estado: c.estado } };
    const reintentarEnSegundos = leerReintentarEn(c.reintentar);
    return {
      ok: false,
      error: {
        tipo: 'rechazo',
        estado: c.estado,
        codigo: e.data.error,
        mensaje: e.data.mensaje,
        campos: e.data.campos ?? {},
        ...(reintentarEnSegundos === undefined ? {} : { reintentarEnSegundos }),
      },
    };
  }

  async function llamar<M extends keyof Respuestas>(metodo: M, peticion: Partial<Peticion> = {}): Promise<ResultadoApi<Datos<M>>> {
    try {
      return revisar(metodo, await enviar(metodo, { tiempoMs: tiempoPorOmision, ...peticion }));
    } catch {
      return { ok: false, error: SIN_CONEXION };
    }
  }

  return {
    registrar: (cuerpo) => llamar('registrar', { cuerpo }),
    verificarCorreo: (cuerpo) => llamar('verificarCorreo', { cuerpo }),
    reenviarCodigo: (cuerpo) => llamar('reenviarCodigo', { cuerpo }),
    solicitarRecuperacion: (cuerpo) => llamar('solicitarRecuperacion', { cuerpo }),
    confirmarRecuperacion: (cuerpo) => llamar('confirmarRecuperacion', { cuerpo }),
    entrarConCodigoTarvio: (cuerpo) => llamar('entrarConCodigoTarvio', { cuerpo }),
    iniciarSesion: (cuerpo) => llamar('iniciarSesion', { cuerpo }),
    renovarSesion: (refreshToken) => llamar('renovarSesion', { cuerpo: { refreshToken } }),
    async cerrarSesion(refreshToken) {
      try {
        const c = await enviar('cerrarSesion', { cuerpo: { refreshToken }, tiempoMs: tiempoPorOmision, sinCuerpo: true });
        if (c === null) return { ok: false, error: SIN_CONEXION };
        if (c.estado >= 200 && c.estado < 300) return { ok: true, datos: undefined };
        return { ok: false, error: { tipo: 'inesperado', estado: c.estado } };
      } catch {
        return { ok: false, error: SIN_CONEXION };
      }
    },
    consultarEliminacion: (token) => llamar('consultarEliminacion', { token }),
    solicitarEliminacion: (token, cuerpo) => llamar('solicitarEliminacion', { token, cuerpo }),
    cancelarEliminacion: (token) => llamar('cancelarEliminacion', { token, cuerpo: {} }),
    cambiarContrasena: (token, cuerpo) => llamar('cambiarContrasena', { token, cuerpo }),
    solicitarCambioCorreo: (token, cuerpo) => llamar('solicitarCambioCorreo', { token, cuerpo }),
    confirmarCambioCorreo: (token, cuerpo) => llamar('confirmarCambioCorreo', { token, cuerpo }),
    consultarConservacion: (token) => llamar('consultarConservacion', { token }),
    cambiarConservacion: (token, cuerpo) => llamar('cambiarConservacion', { token, cuerpo }),
    enviarLoteSync(token, lote) {
      let tiempoMs: number;
      try {
        tiempoMs = tiempoLimiteLote(bytesUtf8(JSON.stringify(lote)));
      } catch {
        // Un lote que no se puede escribir como JSON tampoco se puede mandar.
        return Promise.resolve({ ok: false, error: SIN_CONEXION });
      }
      return llamar('enviarLoteSync', { token, cuerpo: lote, tiempoMs });
    },
    descargarCambiosSync: (token, cursor) =>
      llamar('descargarCambiosSync', {
        token,
        consulta: `?cursor=${encodeURIComponent(String(cursor))}&limite=${LIMITE_PAGINA_CAMBIOS}`,
        tiempoMs: TIEMPO_DESCARGA_MS,
      }),
  };
}

/** Un ajuste de compilación; vacío, la interfaz no puede arrancar. */
export function exigirAjusteCompilacion(nombre: 'nube' | 'verificacionClaveSitio'): string {
  const valor = ajustes[nombre];
  if (typeof valor !== 'string' || valor.trim() === '') throw new Error(`Falta ${nombre} al compilar Quelma`);
  return valor;
}

/** El cliente de la aplicación, con la dirección del servicio fijada al compilar. */
export function crearClienteNube(opciones: Omit<OpcionesCliente, 'urlBase'> = {}): ClienteApi {
  return crearClienteApi({ ...opciones, urlBase: exigirAjusteCompilacion('nube') });
}

// ---------------------------------------------------------------- textos

export type ContextoErrorNube = 'entrar' | 'otro';

export function textoErrorNube(error: FalloNube, contexto: ContextoErrorNube = 'otro'): string {
  switch (error.tipo) {
    case 'sin_conexion':
      return contexto === 'entrar'
        ? 'No hay internet. Para entrar la primera vez necesitas conexión.'
        : 'No hay internet. Revisa la conexión e intenta de nuevo.';
    case 'rechazo':
      return error.mensaje;
    case 'inesperado':
      return 'Algo salió mal. Intenta de nuevo en unos minutos.';
    case 'almacen':
      return 'No se pudo guardar la sesión en este equipo. Cierra Quelma, ábrelo e intenta de nuevo.';
  }
}

/** El primer texto de cada campo de un rechazo, para ponerlo bajo su campo. */
export function primerErrorPorCampo(error: FalloNube): Record<string, string> {
  const porCampo: Record<string, string> = {};
  if (error.tipo !== 'rechazo') return porCampo;
  for (const [campo, textos] of Object.entries(error.campos)) {
    const primero = textos[0];
    if (primero !== undefined) porCampo[campo] = primero;
  }
  return porCampo;
}
