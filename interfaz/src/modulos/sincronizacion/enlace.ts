// Lo que la aplicación mantiene vivo mientras corre: el resumen de la cola
// cada 5 s (si subió el número de pendientes, la próxima vuelta se adelanta)
// y, con la sesión del mismo negocio, el programador de subidas.
import type { AdaptadorBase } from '../../plataforma/baseDatos';
import type { ClienteApi } from '../nube';
import { crearLectorCola, leerResumenCola, type ResumenCola } from './repositorio';
import { enviarLote } from './envio';
import { crearProgramadorSync, type EstadoSincronizacion, type OpcionesProgramador, type ProgramadorSync } from './programador';
import { llamarConAcceso, temporizadoresReales, type GestorSesion, type Temporizadores } from './sesion';

export const INTERVALO_RESUMEN_MS = 5000;
export const ENTRE_DISPAROS_MS = 15000;

export type EscucharVentana = (evento: 'online' | 'focus', accion: () => void) => () => void;

const escucharVentanaReal: EscucharVentana = (evento, accion) => {
  if (typeof window === 'undefined') return () => undefined;
  window.addEventListener(evento, accion);
  return () => window.removeEventListener(evento, accion);
};

export interface OpcionesEnlace {
  adaptador: Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>;
  gestor: Pick<GestorSesion, 'obtenerAcceso'>;
  cliente: Pick<ClienteApi, 'enviarLoteSync'>;
  /** El negocio de la base local; null sin base. */
  negocioEquipoId: string | null;
  /** El negocio de la sesión cuando el equipo está preparado para él; si no, null. */
  negocioId: string | null;
  alCambiar: (cambio: { resumen: ResumenCola | null; estado: EstadoSincronizacion | null }) => void;
  temporizadores?: Temporizadores;
  escucharVentana?: EscucharVentana;
  programador?: Omit<OpcionesProgramador, 'enviar' | 'alCambiar' | 'temporizadores'>;
}

export interface EnlaceSincronizacion {
  resumen(): ResumenCola | null;
  estado(): EstadoSincronizacion | null;
  /** null sin negocio de sesión. */
  enviarAhora: (() => Promise<void>) | null;
  detener(): void;
}

export function crearEnlaceSincronizacion(opciones: OpcionesEnlace): EnlaceSincronizacion {
  const { adaptador, gestor, cliente, negocioEquipoId, negocioId, alCambiar } = opciones;
  const reloj = opciones.temporizadores ?? temporizadoresReales;
  const escuchar = opciones.escucharVentana ?? escucharVentanaReal;

  let resumen: ResumenCola | null = null;
  let estado: EstadoSincronizacion | null = null;
  let leyendo = false;
  let detenido = false;
  let temporizador: unknown = null;
  let programador: ProgramadorSync | null = null;
  const quitar: (() => void)[] = [];

  const avisar = () => alCambiar({ resumen, estado });

  async function leerResumen() {
    if (negocioEquipoId === null || leyendo || detenido) return;
    leyendo = true;
    try {
      const nuevo = await leerResumenCola(adaptador, negocioEquipoId);
      if (detenido) return;
      const anterior = resumen;
      resumen = nuevo;
      avisar();
      if (anterior !== null && nuevo.pendientes > anterior.pendientes) programador?.hayCambiosNuevos();
    } catch (error) {
      console.error('No se pudo leer la cola de cambios', error);
    } finally {
      leyendo = false;
    }
  }

  function cadaIntervalo() {
    temporizador = reloj.programar(() => {
      void leerResumen();
      cadaIntervalo();
    }, INTERVALO_RESUMEN_MS);
  }

  if (negocioId !== null) {
    const cola = crearLectorCola(adaptador, negocioId);
    const ahoraIso = () => new Date(reloj.ahora()).toISOString();
    const p = crearProgramadorSync({
      ...opciones.programador,
      temporizadores: reloj,
      enviar: () =>
        enviarLote({
          cola,
          canal: (cambios) => llamarConAcceso(gestor, (token) => cliente.enviarLoteSync(token, { cambios })),
          reloj: ahoraIso,
        }),
      alCambiar: (nuevo) => {
        if (detenido) return;
        estado = nuevo;
        avisar();
        if (!nuevo.enviando) void leerResumen();
      },
    });
    programador = p;
    let ultimoDisparo: number | null = null;
    const disparar = () => {
      const ahora = reloj.ahora();
      if (ultimoDisparo !== null && ahora - ultimoDisparo < ENTRE_DISPAROS_MS) return;
      ultimoDisparo = ahora;
      void p.intentarAhora();
    };
    quitar.push(escuchar('online', disparar), escuchar('focus', disparar));
    p.iniciar();
  }

  if (negocioEquipoId !== null) {
    void leerResumen();
    cadaIntervalo();
  }

  return {
    resumen: () => resumen,
    estado: () => estado,
    enviarAhora: programador === null ? null : () => programador?.intentarAhora() ?? Promise.resolve(),
    detener() {
      detenido = true;
      if (temporizador !== null) reloj.cancelar(temporizador);
      temporizador = null;
      for (const q of quitar.splice(0)) q();
      programador?.detener();
    },
  };
}
