import { useCallback, useEffect, useRef, useState } from 'react';
import type { FormEvent } from 'react';
import { mensajeDeError } from '../nucleo';

export interface EstadoFormulario {
  error: string | null;
  ocupado: boolean;
  enviar: (evento?: FormEvent | Event) => Promise<void>;
}

/**
 * Envío de un formulario: marca `ocupado` mientras corre la acción y deja en
 * `error` el mensaje para el usuario cuando falla. Un envío que llega mientras
 * otro sigue en curso (Ctrl+S o Enter con el botón ya deshabilitado) se ignora,
 * para que un cobro o un gasto nunca se guarde dos veces.
 */
export function envioFormulario(accion: () => unknown): EstadoFormulario {
  const [error, setError] = useState<string | null>(null);
  const [ocupado, setOcupado] = useState(false);
  // El candado es una referencia y no estado: dos envíos en el mismo instante
  // verían el mismo `ocupado` falso antes de que React vuelva a dibujar.
  const enCurso = useRef(false);
  const montado = useRef(true);
  const accionActual = useRef(accion);
  accionActual.current = accion;

  useEffect(() => {
    montado.current = true;
    return () => {
      montado.current = false;
    };
  }, []);

  const enviar = useCallback(async (evento?: FormEvent | Event) => {
    evento?.preventDefault();
    if (enCurso.current) return;
    enCurso.current = true;
    setOcupado(true);
    setError(null);
    try {
      await accionActual.current();
    } catch (e) {
      const texto = mensajeDeError(e);
      if (montado.current) setError(texto);
    } finally {
      enCurso.current = false;
      if (montado.current) setOcupado(false);
    }
  }, []);

  return { error, ocupado, enviar };
}
