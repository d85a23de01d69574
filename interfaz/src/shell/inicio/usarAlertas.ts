// Las alertas del marco: al empezar, cada 5 minutos, en cada navegación y al
// cerrar la terminal (la clave de recarga), y cuando alguien lo pide.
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

export function filtrarAlertas(alertas: readonly Alerta[], menu: Menu): Alerta[] {
  return alertas.filter((a) => opcionDisponible(menu, a.ir.moduloId, a.ir.opcion));
}

export function usarAlertas(
  adaptador: Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>,
  negocioId: string,
  menu: Menu,
  claveRecarga: string | number,
  leer: typeof construirAlertas = construirAlertas,
): AlertasMarco {
  const [todas, setTodas] = useState<Alerta[]>([]);
  const turno = useRef(0);

  const revisar = useCallback(() => {
    const mio = ++turno.current;
    leer(adaptador, negocioId).then(
      (lista) => {
        // Solo la lectura más reciente deja su resultado.
        if (mio === turno.current) setTodas(lista);
      },
      (error: unknown) => console.error('No se pudieron leer las alertas', error),
    );
  }, [adaptador, negocioId, leer]);

  useEffect(() => {
    revisar();
  }, [revisar, claveRecarga]);

  useEffect(() => {
    const t = setInterval(revisar, CADA_CUANTO_ALERTAS_MS);
    // El contador cambia a propósito al salir: descarta la lectura que siga en vuelo.
    const contador = turno;
    return () => {
      clearInterval(t);
      contador.current++;
    };
  }, [revisar]);

  return useMemo(() => {
    const alertas = filtrarAlertas(todas, menu);
    return { alertas, deInventario: contarDeInventario(alertas), revisar };
  }, [todas, menu, revisar]);
}
