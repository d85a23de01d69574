// Las revisiones antes de cerrar la sesión local: el corte pendiente de quien
// abrió la caja por turno y la falta de PIN.
import { useCallback, useState } from 'react';
import type { Contexto } from '../../contexto';
import { debeCortarAlSalir, leerReglaCorte, leerSesionAbierta } from '../../modulos/caja';

export type AvisoSalida = 'corte' | 'sin_pin' | null;

export const TEXTOS_SALIDA = {
  corte:
    'Tu caja sigue abierta. Si ya terminaste tu turno, haz tu corte en Caja → Corte de caja. Si no, los demás no podrán vender.',
  sin_pin:
    'No tienes PIN. Para volver a entrar vas a necesitar internet, tu correo y tu contraseña. Con un PIN entras rápido y sin internet.',
} as const;

export interface Salida {
  aviso: AvisoSalida;
  revisando: boolean;
  pedirSalir: () => Promise<void>;
  volver: () => void;
  salir: () => void;
}

type ContextoSalida = Pick<Contexto, 'adaptador' | 'negocio' | 'usuario' | 'usuarios' | 'alCambiarUsuario'>;

export function usarSalida(contexto: ContextoSalida): Salida {
  const [aviso, setAviso] = useState<AvisoSalida>(null);
  const [revisando, setRevisando] = useState(false);
  const { adaptador, alCambiarUsuario, usuarios } = contexto;
  const negocioId = contexto.negocio.id;
  const usuarioId = contexto.usuario.id;

  const revisarPin = useCallback(() => {
    const tienePin = usuarios.find((u) => u.id === usuarioId)?.tienePin ?? false;
    if (tienePin) alCambiarUsuario();
    else setAviso('sin_pin');
  }, [usuarios, usuarioId, alCambiarUsuario]);

  const pedirSalir = useCallback(async () => {
    setRevisando(true);
    let corte = false;
    try {
      const [regla, sesion] = await Promise.all([leerReglaCorte(adaptador, negocioId), leerSesionAbierta(adaptador, negocioId)]);
      corte = debeCortarAlSalir(regla, sesion, usuarioId);
    } catch (error) {
      // Sin poder leer la caja no se detiene la salida.
      console.error('No se pudo revisar la caja antes de salir', error);
    } finally {
      setRevisando(false);
    }
    if (corte) setAviso('corte');
    else revisarPin();
  }, [adaptador, negocioId, usuarioId, revisarPin]);

  const volver = useCallback(() => setAviso(null), []);

  const salir = useCallback(() => {
    if (aviso === 'corte') {
      setAviso(null);
      revisarPin();
    } else {
      setAviso(null);
      alCambiarUsuario();
    }
  }, [aviso, revisarPin, alCambiarUsuario]);

  return { aviso, revisando, pedirSalir, volver, salir };
}
