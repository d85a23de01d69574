// El host contesta las consultas una tras otra, en el orden en que llegan. Una pantalla que
// además del catálogo lee datos de apoyo los pide cuando el catálogo ya pidió lo suyo: así van
// detrás de él y el host los contesta mientras la interfaz arma los productos.
import type { AdaptadorCatalogo } from '../repositorio';

export interface AdaptadorConAviso {
  adaptador: AdaptadorCatalogo;
  /** Se cumple una vuelta del ciclo después de la primera respuesta (o falla) de una consulta. */
  primeraRespuesta: Promise<void>;
}

export function trasPrimeraRespuesta(adaptador: AdaptadorCatalogo): AdaptadorConAviso {
  let avisar: () => void = () => {};
  const primeraRespuesta = new Promise<void>((r) => {
    avisar = r;
  });
  // Una vuelta después: lo que el catálogo pida al recibir esa respuesta ya va por delante.
  const listo = () => setTimeout(avisar, 0);
  return {
    adaptador: {
      consultar: (sql, parametros) => {
        const r = adaptador.consultar(sql, parametros);
        r.then(listo, listo);
        return r;
      },
      ejecutarLote: (sentencias) => adaptador.ejecutarLote(sentencias),
    },
    primeraRespuesta,
  };
}
