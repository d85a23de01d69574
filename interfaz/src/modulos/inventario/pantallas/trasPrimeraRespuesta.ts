// El host contesta las consultas una tras otra, en el orden en que llegan. Una pantalla que
// además del catálogo lee datos de apoyo los pide cuando el catálogo ya pidió lo suyo: así van
// detrás de él y el host los contesta mientras la interfaz arma los productos.
import type { AdaptadorBase } from '../../../plataforma/baseDatos';
import type { AdaptadorCatalogo } from '../repositorio';

// Con `consultarColumnas` si el original la trae: sin ella el catálogo lee filas en objetos, más lentas.
type AdaptadorPantalla = AdaptadorCatalogo & Partial<Pick<AdaptadorBase, 'consultarColumnas'>>;

export interface AdaptadorConAviso {
  adaptador: AdaptadorPantalla;
  /** Se cumple una vuelta del ciclo después de la primera respuesta (o falla) de una consulta. */
  primeraRespuesta: Promise<void>;
}

export function trasPrimeraRespuesta(adaptador: AdaptadorPantalla): AdaptadorConAviso {
  let avisar: () => void = () => {};
  const primeraRespuesta = new Promise<void>((r) => {
    avisar = r;
  });
  // Una vuelta después: lo que el catálogo pida al recibir esa respuesta ya va por delante.
  const listo = () => setTimeout(avisar, 0);
  const avisando = <T>(r: Promise<T>) => {
    r.then(listo, listo);
    return r;
  };
  const envuelto: AdaptadorPantalla = {
    consultar: (sql, parametros) => avisando(adaptador.consultar(sql, parametros)),
    ejecutarLote: (sentencias) => adaptador.ejecutarLote(sentencias),
  };
  if (adaptador.consultarColumnas) envuelto.consultarColumnas = (sql, parametros) => avisando(adaptador.consultarColumnas!(sql, parametros));
  return { adaptador: envuelto, primeraRespuesta };
}
