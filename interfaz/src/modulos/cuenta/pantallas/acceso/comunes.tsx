// Piezas que comparten los estados de la pantalla de acceso y las pantallas de la cuenta.
import { createContext, useCallback, useEffect, useRef, useState, type ComponentProps } from 'react';
import { Campo } from '../../../../kit';
import { escuchar, versionApp } from '../../../../plataforma';
import { abrirVentanaRegistro } from '../../ventanaRegistro';

/** Solo dígitos y a lo más 6 (se dejan escribir 12 caracteres antes de filtrar, para pegar "123 456"). */
export function soloCodigo(texto: string): string {
  return texto.replace(/\D/g, '').slice(0, 6);
}

export function CampoCodigo(props: Omit<ComponentProps<typeof Campo>, 'value' | 'onChange'> & { valor: string; alCambiar: (v: string) => void }) {
  const { valor, alCambiar, ...resto } = props;
  return (
    <Campo
      {...resto}
      className="campo-codigo"
      inputMode="numeric"
      autoComplete="one-time-code"
      maxLength={12}
      value={valor}
      onChange={(e) => alCambiar(soloCodigo(e.target.value))}
    />
  );
}

/** Cuenta hacia atrás de segundo en segundo y se detiene en 0. */
export function usarCuentaRegresiva(inicial: number): [number, (segundos: number) => void] {
  const [restante, setRestante] = useState(inicial);
  useEffect(() => {
    if (restante <= 0) return;
    const reloj = setTimeout(() => setRestante((s) => Math.max(0, s - 1)), 1000);
    return () => clearTimeout(reloj);
  }, [restante]);
  return [restante, setRestante];
}

export const textoReenviar = (restante: number) => (restante > 0 ? `Mandar otro código en ${restante} s` : 'Mandar otro código');

/** Evita un segundo envío mientras corre el primero. */
export function usarOcupado(): [boolean, <T>(accion: () => Promise<T>) => Promise<T | undefined>] {
  const [ocupado, setOcupado] = useState(false);
  const corriendo = useRef(false);
  const vivo = useRef(true);
  useEffect(
    () => () => {
      vivo.current = false;
    },
    [],
  );
  const correr = useCallback(async <T,>(accion: () => Promise<T>) => {
    if (corriendo.current) return undefined;
    corriendo.current = true;
    setOcupado(true);
    try {
      return await accion();
    } finally {
      corriendo.current = false;
      if (vivo.current) setOcupado(false);
    }
  }, []);
  return [ocupado, correr];
}

/** Lo que la pantalla de acceso pide a la plataforma; las pruebas ponen el suyo. */
export interface PlataformaAcceso {
  abrirRegistro: () => Promise<void>;
  /** Escucha `registro-enviado`; da la función que deja de escuchar. */
  escucharRegistroEnviado: (manejador: (datos: unknown, origen: string) => void) => Promise<() => void>;
  version: () => Promise<string>;
}

export const plataformaAccesoReal: PlataformaAcceso = {
  abrirRegistro: () => abrirVentanaRegistro(),
  escucharRegistroEnviado: (m) => escuchar('registro-enviado', (datos, evento) => m(datos, evento.origen)),
  version: versionApp,
};

export const ContextoPlataformaAcceso = createContext<PlataformaAcceso>(plataformaAccesoReal);
