// Cuándo se sube: una primera vuelta poco después de arrancar, luego cada
// 20 s, más lejos tras cada falla, y pronto cuando hay cambios nuevos. Las
// vueltas nunca se enciman (una bandera), y cada subida dentro de una vuelta
// espera a la anterior.
import type { ResultadoEnvio } from './envio';
import { temporizadoresReales, type Temporizadores } from './sesion';

export interface EstadoSincronizacion {
  ultimo: ResultadoEnvio | null;
  ultimoIntentoEn: string | null;
  fallosSeguidos: number;
  detenido: boolean;
  enviando: boolean;
}

export interface OpcionesProgramador {
  enviar: () => Promise<ResultadoEnvio>;
  alCambiar?: (estado: EstadoSincronizacion) => void;
  primerIntentoMs?: number;
  intervaloMs?: number;
  esperasMs?: readonly number[];
  esperasSinConexionMs?: readonly number[];
  esperaCambioNuevoMs?: number;
  lotesPorVuelta?: number;
  /** Uniforme en [0, 1). */
  azar?: () => number;
  temporizadores?: Temporizadores;
}

export interface ProgramadorSync {
  iniciar(): void;
  detener(): void;
  intentarAhora(): Promise<void>;
  hayCambiosNuevos(): void;
  estado(): EstadoSincronizacion;
}

export const ESPERA_OCUPADO_MAXIMA_MS = 600000;

const FALLAS = new Set<ResultadoEnvio['tipo']>(['sin_conexion', 'error', 'servidor_ocupado']);

function textoDeFalla(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

export function crearProgramadorSync(opciones: OpcionesProgramador): ProgramadorSync {
  const {
    enviar,
    alCambiar,
    primerIntentoMs = 3000,
    intervaloMs = 20000,
    esperasMs = [30000, 60000, 120000, 300000],
    esperasSinConexionMs = [30000, 60000],
    esperaCambioNuevoMs = 2000,
    lotesPorVuelta = 10,
    azar = Math.random,
  } = opciones;
  const reloj = opciones.temporizadores ?? temporizadoresReales;

  const estado: EstadoSincronizacion = { ultimo: null, ultimoIntentoEn: null, fallosSeguidos: 0, detenido: true, enviando: false };
  let temporizador: { marca: unknown; vence: number } | null = null;
  let cambiosDuranteVuelta = false;

  const avisar = () => alCambiar?.({ ...estado });
  const variar = (ms: number) => Math.round(ms * (2 / 3 + azar() * (2 / 3)));

  function cancelar() {
    if (temporizador !== null) reloj.cancelar(temporizador.marca);
    temporizador = null;
  }

  function programar(ms: number) {
    cancelar();
    const marca = reloj.programar(() => {
      temporizador = null;
      void vuelta();
    }, ms);
    temporizador = { marca, vence: reloj.ahora() + ms };
  }

  function siguienteEspera(ultimo: ResultadoEnvio): number {
    if (ultimo.tipo === 'servidor_ocupado') {
      return Math.round(Math.min(ultimo.esperarMs, ESPERA_OCUPADO_MAXIMA_MS) * (1 + azar() / 2));
    }
    if (FALLAS.has(ultimo.tipo)) {
      const lista = ultimo.tipo === 'sin_conexion' ? esperasSinConexionMs : esperasMs;
      const entrada = lista[Math.min(estado.fallosSeguidos - 1, lista.length - 1)] ?? intervaloMs;
      return variar(entrada);
    }
    return variar(intervaloMs);
  }

  function atenderCambios() {
    if (estado.detenido) return;
    if (estado.enviando) {
      cambiosDuranteVuelta = true;
      return;
    }
    // Un servidor ocupado pidió esperar: los cambios nuevos no lo apuran.
    if (estado.ultimo?.tipo === 'servidor_ocupado') return;
    if (temporizador !== null && temporizador.vence <= reloj.ahora() + esperaCambioNuevoMs) return;
    programar(esperaCambioNuevoMs);
  }

  async function vuelta() {
    if (estado.enviando || estado.detenido) return;
    cancelar();
    estado.enviando = true;
    avisar();
    let ultimo: ResultadoEnvio = { tipo: 'sin_pendientes' };
    for (let i = 0; i < lotesPorVuelta; i++) {
      try {
        ultimo = await enviar();
      } catch (error) {
        console.error('Falló el envío al servidor', error);
        ultimo = { tipo: 'error', detalle: textoDeFalla(error) };
      }
      if (estado.detenido || ultimo.tipo !== 'enviado' || !ultimo.hayMas) break;
    }
    if (estado.detenido) {
      estado.enviando = false;
      cambiosDuranteVuelta = false;
      return;
    }
    const fallo = FALLAS.has(ultimo.tipo);
    estado.ultimo = ultimo;
    estado.ultimoIntentoEn = new Date(reloj.ahora()).toISOString();
    estado.fallosSeguidos = fallo ? estado.fallosSeguidos + 1 : 0;
    estado.enviando = false;
    avisar();
    programar(siguienteEspera(ultimo));
    if (cambiosDuranteVuelta) {
      cambiosDuranteVuelta = false;
      atenderCambios();
    }
  }

  return {
    iniciar() {
      estado.detenido = false;
      avisar();
      programar(variar(primerIntentoMs));
    },
    detener() {
      estado.detenido = true;
      estado.enviando = false;
      cancelar();
      avisar();
    },
    async intentarAhora() {
      if (estado.enviando || estado.detenido) return;
      cancelar();
      await vuelta();
    },
    hayCambiosNuevos: atenderCambios,
    estado: () => ({ ...estado }),
  };
}
