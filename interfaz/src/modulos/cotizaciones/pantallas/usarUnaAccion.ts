// Imprimir, guardar el PDF y renovar comparten un solo candado: mientras corre
// una, las otras no arrancan (un doble clic o Imprimir a media renovación no
// dejan dos trabajos encimados).
import { useCallback, useRef, useState } from 'react';

export interface UnaAccion<N extends string> {
  /** La que corre, o null. */
  enCurso: N | null;
  /** Corre `accion` si no hay otra; si la hay, no hace nada. */
  correr: (nombre: N, accion: () => Promise<void>) => Promise<void>;
}

export function usarUnaAccion<N extends string>(): UnaAccion<N> {
  const [enCurso, setEnCurso] = useState<N | null>(null);
  // El candado es una referencia: dos clics en el mismo instante ven el mismo estado.
  const candado = useRef(false);
  const correr = useCallback(async (nombre: N, accion: () => Promise<void>) => {
    if (candado.current) return;
    candado.current = true;
    setEnCurso(nombre);
    try {
      await accion();
    } finally {
      candado.current = false;
      setEnCurso(null);
    }
  }, []);
  return { enCurso, correr };
}
