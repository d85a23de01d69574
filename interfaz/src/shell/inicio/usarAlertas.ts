// Las alertas del marco: al empezar, cada 5 minutos, en cada navegación y al
// cerrar la terminal (la clave de recarga), y cuando alguien lo pide. Las de
// la recarga y las de cada 5 minutos esperan a que la pantalla termine de leer
// (`esperar`): comparten con ella la conexión del host.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { AdaptadorBase } from '../../plataforma/baseDatos';
import { opcionDisponible, type Menu } from '../marco/modulos';
import { construirAlertas, contarDeInventario, type Alerta } from './alertas';

export const CADA_CUANTO_ALERTAS_MS = 300_000;

export interface AlertasMarco {
  alertas: Alerta[];
  deInventario: number;
  revisar: () => void;
}

const sinEspera = () => Promise.resolve();

export function filtrarAlertas(alertas: readonly Alerta[], menu: Menu): Alerta[] {
  return alertas.filter((a) => opcionDisponible(menu, a.ir.moduloId, a.ir.opcion));
}

export function usarAlertas(
  adaptador: Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>,
  negocioId: string,
  menu: Menu,
  claveRecarga: string | number,
  { esperar = sinEspera, leer = construirAlertas }: { esperar?: () => Promise<void>; leer?: typeof construirAlertas } = {},
): AlertasMarco {
  const [todas, setTodas] = useState<Alerta[]>([]);
  const turno = useRef(0);

  const leerAhora = useCallback(
    (mio: number) => {
      leer(adaptador, negocioId).then(
        (lista) => {
          // Solo la lectura más reciente deja su resultado.
          if (mio === turno.current) setTodas(lista);
        },
        (error: unknown) => console.error('No se pudieron leer las alertas', error),
      );
    },
    [adaptador, negocioId, leer],
  );

  const revisar = useCallback(() => leerAhora(++turno.current), [leerAhora]);

  // Tras la calma de la pantalla, y solo si nadie pidió otra lectura mientras tanto.
  const revisarEnCalma = useCallback(() => {
    const mio = ++turno.current;
    void esperar().then(() => {
      if (mio === turno.current) leerAhora(mio);
    });
  }, [esperar, leerAhora]);

  useEffect(() => {
    revisarEnCalma();
  }, [revisarEnCalma, claveRecarga]);

  useEffect(() => {
    const t = setInterval(revisarEnCalma, CADA_CUANTO_ALERTAS_MS);
    // El contador cambia a propósito al salir: descarta la lectura que siga en vuelo.
    const contador = turno;
    return () => {
      clearInterval(t);
      contador.current++;
    };
  }, [revisarEnCalma]);

  return useMemo(() => {
    const alertas = filtrarAlertas(todas, menu);
    return { alertas, deInventario: contarDeInventario(alertas), revisar };
  }, [todas, menu, revisar]);
}
