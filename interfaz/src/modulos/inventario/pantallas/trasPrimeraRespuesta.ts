// El host contesta las consultas una tras otra, casi siempre en el orden en que llegan. Una
// pantalla que además del catálogo lee datos de apoyo los pide cuando el catálogo ya pidió lo
// suyo: así van detrás de él y el host los contesta mientras la interfaz arma los productos.
import { observarAdaptador, type ConsultasYLotes } from '../../../plataforma/baseDatos';

export interface AdaptadorConAviso {
  /** El mismo adaptador; con `consultarColumnas` si el original la trae (sin ella el catálogo lee filas en objetos, más lentas). */
  adaptador: ConsultasYLotes;
  /** Se cumple una vuelta del ciclo después de la primera respuesta (o falla) de una consulta. */
  primeraRespuesta: Promise<void>;
}

export function trasPrimeraRespuesta(adaptador: ConsultasYLotes): AdaptadorConAviso {
  let avisar: () => void = () => {};
  const primeraRespuesta = new Promise<void>((r) => {
    avisar = r;
  });
  let avisado = false;
  // Una vuelta después: lo que el catálogo pida al recibir esa respuesta ya va por delante.
  const listo = () => {
    if (avisado) return;
    avisado = true;
    setTimeout(avisar, 0);
  };
  return { adaptador: observarAdaptador(adaptador, { consultas: (r) => void r.then(listo, listo) }), primeraRespuesta };
}
