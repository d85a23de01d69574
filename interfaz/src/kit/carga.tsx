import { useCallback, useEffect, useRef, useState } from 'react';
import { AlertaError } from './presentacion';

export interface EstadoDatos<T> {
  /** Nada hasta la primera lectura que salió bien. */
  datos: T | undefined;
  fallo: boolean;
  recargar: () => Promise<void>;
}

export const textoCargando = 'Cargando…';
export const textoFalloCarga = 'No se pudieron leer los datos. Intenta de nuevo.';

/**
 * Lee los datos de una pantalla con `cargador` al abrirla y cada vez que el
 * cargador cambia. Solo cuenta la lectura más reciente: una respuesta que llega
 * tarde (la pantalla ya se fue, el cargador cambió o hubo otra lectura después)
 * se descarta, aunque su fallo sí queda en el registro.
 */
export function cargarDatos<T>(cargador: () => Promise<T>): EstadoDatos<T> {
  const [datos, setDatos] = useState<T | undefined>(undefined);
  const [fallo, setFallo] = useState(false);
  const turno = useRef(0);
  const montado = useRef(true);

  const leer = useCallback(async () => {
    const mio = ++turno.current;
    try {
      const resultado = await cargador();
      if (!montado.current || mio !== turno.current) return;
      setDatos(() => resultado);
      setFallo(false);
    } catch (error) {
      console.error('No se pudieron leer los datos', error);
      if (!montado.current || mio !== turno.current) return;
      setFallo(true);
    }
  }, [cargador]);

  useEffect(() => {
    montado.current = true;
    // Al cambiar el cargador se siguen mostrando los datos anteriores hasta que lleguen los nuevos.
    void leer();
    return () => {
      montado.current = false;
      // El contador cambia a propósito al desmontar: descarta la lectura que siga en vuelo.
      // eslint-disable-next-line react-hooks/exhaustive-deps
      turno.current++;
    };
  }, [leer]);

  return { datos, fallo, recargar: leer };
}

/** Lo que se ve mientras no hay datos: "Cargando…" o el aviso de que no se pudieron leer. */
export function EstadoCarga({ fallo }: { fallo: boolean }) {
  if (fallo) return <AlertaError>{textoFalloCarga}</AlertaError>;
  return (
    <p className="estado-carga" role="status">
      {textoCargando}
    </p>
  );
}
