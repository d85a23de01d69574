// El servicio que hace las copias de la base: una sola a la vez, y quien pide otra
// mientras una corre recibe el resultado de esa.
import { diaLocal } from '../../nucleo';
import type { ComandosCopias } from './comandos';
import { elegirCopiasABorrar, tocaCopia } from './politica';
import type { Copia, EstadoRespaldos, ResultadoCopia } from './tipos';

export type OyenteRespaldos = (estado: EstadoRespaldos) => void;

export interface ServicioRespaldos {
  estado(): EstadoRespaldos;
  suscribir(oyente: OyenteRespaldos): () => void;
  /** Copia solo si ya toca. */
  copiarSiToca(): Promise<ResultadoCopia>;
  copiarAhora(): Promise<ResultadoCopia>;
}

export interface OpcionesServicio {
  comandos: ComandosCopias;
  /** Instante actual en milisegundos. */
  reloj?: () => number;
}

export function crearServicioRespaldos({ comandos, reloj = Date.now }: OpcionesServicio): ServicioRespaldos {
  let estado: EstadoRespaldos = { copiando: false, fallo: false };
  const oyentes = new Set<OyenteRespaldos>();
  let enCurso: Promise<ResultadoCopia> | null = null;

  const cambiar = (nuevo: EstadoRespaldos) => {
    estado = nuevo;
    for (const oyente of [...oyentes]) {
      try {
        oyente(estado);
      } catch (error) {
        console.error('Falló un oyente de las copias', error);
      }
    }
  };

  const limpiar = async () => {
    let copias: Copia[];
    try {
      copias = await comandos.listarCopias();
    } catch (error) {
      console.warn('No se pudieron borrar las copias viejas', error);
      return;
    }
    const hoy = diaLocal(new Date(reloj()));
    // Una fecha que no cabe en Date queda sin día: se conserva.
    const conDia = copias.map((c) => {
      const fecha = new Date(c.creadaEn);
      return { ...c, dia: Number.isNaN(fecha.getTime()) ? '' : diaLocal(fecha) };
    });
    // Una copia que no se puede borrar no detiene la limpieza de las demás.
    for (const nombre of elegirCopiasABorrar(conDia, hoy)) {
      try {
        await comandos.borrarCopia(nombre);
      } catch (error) {
        console.warn('No se pudieron borrar las copias viejas', error);
      }
    }
  };

  const correr = async (revisar: boolean): Promise<ResultadoCopia> => {
    try {
      if (revisar) {
        const [ultima] = await comandos.listarCopias();
        if (!tocaCopia(ultima?.creadaEn ?? null, reloj())) return { tipo: 'no_tocaba' };
      }
      cambiar({ ...estado, copiando: true });
      const copia = await comandos.crearCopia();
      cambiar({ copiando: false, fallo: false });
      await limpiar();
      return { tipo: 'copiada', copia };
    } catch (error) {
      console.error('No se pudo hacer la copia de la base', error);
      cambiar({ copiando: false, fallo: true });
      return { tipo: 'fallo' };
    }
  };

  const unaALaVez = (revisar: boolean): Promise<ResultadoCopia> => {
    if (enCurso) return enCurso;
    const corrida = correr(revisar).finally(() => {
      enCurso = null;
    });
    enCurso = corrida;
    return corrida;
  };

  return {
    estado: () => estado,
    suscribir(oyente) {
      oyentes.add(oyente);
      return () => {
        oyentes.delete(oyente);
      };
    },
    copiarSiToca: () => unaALaVez(true),
    copiarAhora: () => unaALaVez(false),
  };
}

/** Pide una copia ahora y sigue: el resultado lo ve quien escucha al servicio. */
export function pedirCopiaSinEsperar(servicio: ServicioRespaldos): void {
  servicio.copiarAhora().catch((error: unknown) => console.error('No se pudo pedir la copia', error));
}
