// Cuadro en línea donde otro usuario con PIN autoriza una acción sensible.
import { useMemo, useRef, useState, useEffect } from 'react';
import { Boton, CampoPin, CampoSelector, ErrorCampo } from '../../../kit';
import { mensajeDeError, type Permisos } from '../../../nucleo';
import { candidatosAutorizacion } from '../autorizacion';
import { dependenciasUsuarios } from '../dependencias';
import { entrarConPin } from '../operaciones';
import type { Contexto } from '../../../contexto';

/** Lo que el cuadro lee del contexto de la pantalla donde aparece. */
export type ContextoAutorizacion = Pick<Contexto, 'adaptador' | 'negocio' | 'usuario' | 'usuarios'>;

export interface Autorizador {
  id: string;
  nombre: string;
}

export interface PropsAutorizacionConPin {
  contexto: ContextoAutorizacion;
  puede: (permisos: Permisos) => boolean;
  /** "dar descuentos", "autorizar crédito", "cancelar ventas". */
  accion: string;
  alAutorizar: (autorizador: Autorizador) => void;
}

const PIN_COMPLETO = /^[0-9]{4}$/;

export function AutorizacionConPin({ contexto, puede, accion, alAutorizar }: PropsAutorizacionConPin) {
  const candidatos = useMemo(() => candidatosAutorizacion(contexto), [contexto]);
  const dependencias = useMemo(() => dependenciasUsuarios(contexto.adaptador), [contexto.adaptador]);
  const [elegido, setElegido] = useState(candidatos[0]?.id ?? '');
  const [pin, setPin] = useState('');
  const [ocupado, setOcupado] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const enCurso = useRef(false);
  const montado = useRef(true);
  useEffect(() => {
    montado.current = true;
    return () => {
      montado.current = false;
    };
  }, []);

  if (candidatos.length === 0) return <p className="autorizacion-pin-vacia">No hay nadie más con PIN que pueda autorizarlo.</p>;

  // Si la lista cambió y el elegido ya no está, vale el primero.
  const usuarioId = candidatos.some((c) => c.id === elegido) ? elegido : (candidatos[0]?.id ?? '');
  const listo = PIN_COMPLETO.test(pin) && !ocupado;

  async function autorizar() {
    if (enCurso.current || !PIN_COMPLETO.test(pin)) return;
    enCurso.current = true;
    setOcupado(true);
    setError(null);
    try {
      const quien = await entrarConPin({ negocioId: contexto.negocio.id, usuarioId, pin }, dependencias);
      const permisos = await dependencias.repositorio.leerPermisos(contexto.negocio.id, quien.id);
      if (puede(permisos)) alAutorizar({ id: quien.id, nombre: quien.nombre });
      else if (montado.current) setError(`${quien.nombre} no tiene permiso de ${accion}.`);
    } catch (e) {
      if (montado.current) setError(mensajeDeError(e));
    } finally {
      enCurso.current = false;
      if (montado.current) {
        setPin('');
        setOcupado(false);
      }
    }
  }

  return (
    <div className="autorizacion-pin">
      <CampoSelector
        etiqueta="Autoriza"
        valor={usuarioId}
        alCambiar={setElegido}
        deshabilitado={ocupado}
        opciones={candidatos.map((c) => ({ valor: c.id, texto: c.nombre }))}
      />
      <CampoPin
        etiqueta="Su PIN"
        ayuda={undefined}
        valor={pin}
        alCambiar={setPin}
        onKeyDown={(e) => {
          if (e.key !== 'Enter') return;
          // Dentro de otro formulario, Enter no debe enviarlo.
          e.preventDefault();
          void autorizar();
        }}
      />
      <ErrorCampo>{error}</ErrorCampo>
      <Boton variante="secundario" disabled={!listo} ocupado={ocupado} onClick={() => void autorizar()}>
        Autorizar
      </Boton>
    </div>
  );
}
