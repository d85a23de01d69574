// Servicio de actualizaciones: cuándo revisar, una revisión a la vez, y el orden de la instalación
// (descargar con la firma verificada por el host, preparar el equipo, instalar y reiniciar).
import {
  buscarActualizacion,
  descargarActualizacion,
  instalarActualizacion,
  type ProgresoDescarga,
} from '../../plataforma/actualizador';

export type MotivoErrorActualizacion = 'buscar' | 'descargar' | 'firma' | 'respaldo' | 'instalar';

export type EstadoActualizacion =
  | { tipo: 'sin_revisar' }
  | { tipo: 'buscando' }
  | { tipo: 'al_dia'; revisadoEn: Date }
  | { tipo: 'disponible'; version: string; notas: string | null; fecha: string | null }
  | { tipo: 'descargando'; version: string; descargado: number; total: number | null }
  | { tipo: 'instalando'; version: string }
  | { tipo: 'error'; motivo: 'buscar' }
  | { tipo: 'error'; motivo: Exclude<MotivoErrorActualizacion, 'buscar'>; version: string };

export interface Actualizacion {
  version: string;
  notas: string | null;
  fecha: string | null;
  descargar(alProgresar: ProgresoDescarga): Promise<void>;
  instalar(): Promise<void>;
}

export interface ActualizadorNativo {
  buscar(): Promise<Actualizacion | null>;
}

export const ESPERA_BUSCAR_MS = 30_000;
export const ESPERA_DESCARGA_MS = 600_000;

function conEspera<T>(promesa: Promise<T>, ms: number, texto: string): Promise<T> {
  return new Promise<T>((resolver, rechazar) => {
    const t = setTimeout(() => rechazar(texto), ms);
    promesa.then(
      (v) => {
        clearTimeout(t);
        resolver(v);
      },
      (e: unknown) => {
        clearTimeout(t);
        rechazar(e);
      },
    );
  });
}

/** Sobre el actualizador de la plataforma, con los tiempos máximos de la revisión y la descarga. */
export const actualizadorNativo: ActualizadorNativo = {
  async buscar() {
    const encontrada = await conEspera(buscarActualizacion(), ESPERA_BUSCAR_MS, 'La revisión tardó demasiado');
    if (!encontrada) return null;
    const notas = encontrada.notas?.trim() ?? '';
    return {
      version: encontrada.version,
      notas: notas === '' ? null : notas,
      fecha: encontrada.fecha,
      descargar: (alProgresar) =>
        conEspera(descargarActualizacion(alProgresar), ESPERA_DESCARGA_MS, 'La descarga tardó demasiado'),
      instalar: () => instalarActualizacion(),
    };
  },
};

export type ResultadoActualizar = 'sin_version' | 'fallo' | 'instalada';

export interface ServicioActualizaciones {
  estado(): EstadoActualizacion;
  suscribir(f: (estado: EstadoActualizacion) => void): () => void;
  buscar(): Promise<void>;
  actualizar(opciones: { antesDeInstalar: () => Promise<void> }): Promise<ResultadoActualizar>;
  iniciar(): void;
  detener(): void;
}

export interface OpcionesServicio {
  actualizador: ActualizadorNativo;
  reiniciar: () => Promise<void>;
  reloj?: () => Date;
  primeraMs?: number;
  cadaMs?: number;
  registrar?: (mensaje: string, error: unknown) => void;
}

export function crearServicioActualizaciones({
  actualizador,
  reiniciar,
  reloj = () => new Date(),
  primeraMs = 60_000,
  cadaMs = 21_600_000,
  registrar = (mensaje, error) => console.error(mensaje, error),
}: OpcionesServicio): ServicioActualizaciones {
  let estado: EstadoActualizacion = { tipo: 'sin_revisar' };
  let encontrada: Actualizacion | null = null;
  let revision: Promise<void> | null = null;
  let instalando = false;
  let iniciado = false;
  let detenido = false;
  let temporizador: ReturnType<typeof setTimeout> | null = null;
  const suscriptores = new Set<(e: EstadoActualizacion) => void>();

  function fijar(nuevo: EstadoActualizacion): void {
    estado = nuevo;
    for (const f of [...suscriptores]) f(nuevo);
  }

  async function revisar(): Promise<void> {
    const antes = estado;
    fijar({ tipo: 'buscando' });
    try {
      const a = await actualizador.buscar();
      if (!a) {
        encontrada = null;
        fijar({ tipo: 'al_dia', revisadoEn: reloj() });
      } else {
        encontrada = a;
        fijar({ tipo: 'disponible', version: a.version, notas: a.notas, fecha: a.fecha });
      }
    } catch (e) {
      registrar('No se pudo revisar si hay versión nueva', e);
      // Lo ya encontrado se sigue ofreciendo aunque esta revisión falle.
      if (antes.tipo === 'disponible' && encontrada) fijar(antes);
      else fijar({ tipo: 'error', motivo: 'buscar' });
    }
  }

  function buscar(): Promise<void> {
    if (instalando) return Promise.resolve();
    if (!revision) revision = revisar().finally(() => (revision = null));
    return revision;
  }

  function programar(ms: number): void {
    if (detenido) return;
    temporizador = setTimeout(() => {
      temporizador = null;
      void buscar().finally(() => programar(cadaMs));
    }, ms);
  }

  async function actualizar({ antesDeInstalar }: { antesDeInstalar: () => Promise<void> }): Promise<ResultadoActualizar> {
    if (instalando || revision || estado.tipo !== 'disponible' || !encontrada) return 'sin_version';
    const a = encontrada;
    const version = a.version;
    instalando = true;
    try {
      let descargado = 0;
      let total: number | null = null;
      fijar({ tipo: 'descargando', version, descargado, total });
      try {
        await a.descargar((bytes, t) => {
          descargado += bytes;
          total = t;
          fijar({ tipo: 'descargando', version, descargado, total });
        });
      } catch (e) {
        registrar('No se pudo descargar la actualización', e);
        const firma = /signature/i.test(typeof e === 'string' ? e : e instanceof Error ? e.message : String(e));
        fijar({ tipo: 'error', motivo: firma ? 'firma' : 'descargar', version });
        return 'fallo';
      }
      fijar({ tipo: 'instalando', version });
      try {
        await antesDeInstalar();
      } catch (e) {
        registrar('No se pudo preparar el equipo para actualizar', e);
        fijar({ tipo: 'error', motivo: 'respaldo', version });
        return 'fallo';
      }
      try {
        await a.instalar();
      } catch (e) {
        registrar('No se pudo instalar la actualización', e);
        fijar({ tipo: 'error', motivo: 'instalar', version });
        // La base ya se cerró: reiniciar la vuelve a abrir.
        await reiniciarSinFallar();
        return 'fallo';
      }
      await reiniciarSinFallar();
      return 'instalada';
    } finally {
      instalando = false;
    }
  }

  async function reiniciarSinFallar(): Promise<void> {
    try {
      await reiniciar();
    } catch (e) {
      registrar('No se pudo reiniciar Quelma', e);
    }
  }

  return {
    estado: () => estado,
    suscribir(f) {
      suscriptores.add(f);
      return () => suscriptores.delete(f);
    },
    buscar,
    actualizar,
    iniciar() {
      if (iniciado) return;
      iniciado = true;
      programar(primeraMs);
    },
    detener() {
      detenido = true;
      if (temporizador) clearTimeout(temporizador);
      temporizador = null;
    },
  };
}

export interface AvisoSistema {
  tono: 'aviso';
  titulo: string;
  detalle: string;
  accion: 'actualizar';
}

export function avisoActualizacion(
  estado: EstadoActualizacion,
  { puedeActualizar }: { puedeActualizar: boolean },
): AvisoSistema | null {
  if (!puedeActualizar || estado.tipo !== 'disponible') return null;
  return {
    tono: 'aviso',
    titulo: 'Hay una versión nueva',
    detalle: `Quelma ${estado.version} está lista para instalar.`,
    accion: 'actualizar',
  };
}

export function permiteActualizar({ pendientes }: { pendientes: number | null | undefined }): {
  permite: boolean;
  mensaje: string | null;
} {
  if (pendientes === null || pendientes === undefined) return { permite: false, mensaje: 'Revisando los cambios sin subir…' };
  if (pendientes > 0)
    return {
      permite: false,
      mensaje: `Hay ${pendientes} cambio${pendientes === 1 ? '' : 's'} sin subir a la nube. Conéctate a internet y espera a que se suban.`,
    };
  return { permite: true, mensaje: null };
}

export const textosErrorActualizacion: Record<MotivoErrorActualizacion, string> = {
  buscar: 'No se pudo revisar si hay una versión nueva. Revisa tu conexión a internet e intenta de nuevo.',
  descargar: 'No se pudo descargar la versión nueva. Revisa tu conexión a internet e intenta de nuevo.',
  firma: 'La descarga no tiene la firma de Tarvio Design y no se instaló. Escríbenos por WhatsApp.',
  respaldo:
    'No se pudo hacer el respaldo antes de actualizar, así que no se instaló nada. Revisa que haya espacio en el disco.',
  instalar: 'No se pudo instalar la versión nueva. Tus datos están bien. Intenta de nuevo más tarde.',
};
