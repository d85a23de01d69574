// Las consultas de la pantalla abierta pasan por aquí. El host contesta una consulta tras otra
// en una sola conexión: lo que el marco lee por su cuenta (las alertas) mientras la pantalla
// carga retrasa la lectura de la pantalla, así que el marco espera a que la pantalla se calme.
import { observarAdaptador, type ConsultasYLotes } from '../../plataforma/baseDatos';

/** Sin consultas de la pantalla en curso durante este tiempo, la pantalla ya cargó y se pintó. */
export const QUIETO_MS = 150;
/** Una pantalla que no deja de consultar no detiene al marco más que esto. */
export const ESPERA_MAXIMA_MS = 2000;

export interface LecturasPantalla {
  /** El mismo adaptador, con sus consultas y lotes contados. */
  envolver<A extends ConsultasYLotes>(adaptador: A): A;
  /** Se cumple cuando la pantalla lleva `QUIETO_MS` sin consultas en curso, o a los `ESPERA_MAXIMA_MS`. */
  calma(): Promise<void>;
}

export function lecturasPantalla(ahora: () => number = () => performance.now()): LecturasPantalla {
  let enCurso = 0;
  let ultimoMovimiento = -Infinity;

  const seguir = (promesa: Promise<unknown>) => {
    enCurso++;
    ultimoMovimiento = ahora();
    const fin = () => {
      enCurso--;
      ultimoMovimiento = ahora();
    };
    promesa.then(fin, fin);
  };

  return {
    envolver: (adaptador) => observarAdaptador(adaptador, { consultas: seguir, lotes: seguir }),
    calma() {
      const limite = ahora() + ESPERA_MAXIMA_MS;
      return new Promise<void>((listo) => {
        const revisar = () => {
          const t = ahora();
          const quieta = enCurso === 0 ? ultimoMovimiento + QUIETO_MS - t : QUIETO_MS;
          if (quieta <= 0 || t >= limite) listo();
          else setTimeout(revisar, Math.min(quieta, limite - t));
        };
        // Siempre tras una vuelta del ciclo: la pantalla recién montada aún no pide sus datos.
        setTimeout(revisar, 0);
      });
    },
  };
}
