import { useEffect, useState } from 'react';
import { createPortal } from 'react-dom';
import { CircleCheck, X } from 'lucide-react';
import { idAvisosRapidos, marcaSinFlechas } from './marcas';
import './avisoRapido.css';

/** Tiempo que un aviso rápido se queda a la vista desde que cambió su texto. */
export const duracionAvisoRapido = 8000;

function contenedorAvisos(): HTMLElement {
  const existente = document.getElementById(idAvisosRapidos);
  if (existente) return existente;
  const nuevo = document.createElement('div');
  nuevo.id = idAvisosRapidos;
  document.body.appendChild(nuevo);
  return nuevo;
}

/**
 * Aviso breve de que algo salió bien. Se esconde 8 s después del último cambio
 * de texto; un texto nuevo lo vuelve a mostrar. Con `fijo` es un recuadro verde
 * en su lugar, sin tiempo ni botón.
 */
export function AvisoRapido({ texto, fijo = false }: { texto: string | null | undefined; fijo?: boolean }) {
  const [oculto, setOculto] = useState<string | null>(null);

  useEffect(() => {
    if (fijo || !texto) return;
    setOculto(null);
    const espera = setTimeout(() => setOculto(texto), duracionAvisoRapido);
    return () => clearTimeout(espera);
  }, [texto, fijo]);

  if (!texto) return null;
  if (fijo) {
    return (
      <div className="aviso-fijo" role="status">
        <CircleCheck size={18} aria-hidden="true" />
        <span>{texto}</span>
      </div>
    );
  }
  if (oculto === texto) return null;
  const propsQuitar = { [marcaSinFlechas]: '' };
  return createPortal(
    <div className="aviso-rapido ventana-centro" role="status">
      <CircleCheck className="aviso-rapido-icono" size={18} aria-hidden="true" />
      <span className="aviso-rapido-texto">{texto}</span>
      <button
        type="button"
        className="aviso-rapido-quitar"
        aria-label="Quitar aviso"
        title="Quitar aviso"
        onClick={() => setOculto(texto)}
        {...propsQuitar}
      >
        <X size={16} aria-hidden="true" />
      </button>
    </div>,
    contenedorAvisos(),
  );
}
