import { useEffect, useState } from 'react';
import { marcaAreaArrastre, marcaPantallaAcceso } from '../../kit/marcas';
import { arrastrarVentana } from './arrastrar';
import { BotonesVentana } from './BotonesVentana';
import './barraTitulo.css';

interface EstadoFranja {
  oculta: boolean;
  acceso: boolean;
}

function leerPagina(): EstadoFranja {
  return {
    oculta: document.querySelector(`[${marcaAreaArrastre}]`) !== null,
    acceso: document.querySelector(`[${marcaPantallaAcceso}]`) !== null,
  };
}

/**
 * Franja de título fija arriba de la página, porque las ventanas no tienen marco
 * propio. Se esconde mientras la página tenga la barra superior de la aplicación,
 * que trae su propia zona de arrastre y sus botones.
 */
export function FranjaVentana() {
  const [estado, setEstado] = useState<EstadoFranja>(() => leerPagina());

  useEffect(() => {
    const revisar = () =>
      setEstado((antes) => {
        const ahora = leerPagina();
        return antes.oculta === ahora.oculta && antes.acceso === ahora.acceso ? antes : ahora;
      });
    revisar();
    const observador = new MutationObserver(revisar);
    observador.observe(document.body, {
      childList: true,
      subtree: true,
      attributes: true,
      attributeFilter: [marcaAreaArrastre, marcaPantallaAcceso],
    });
    return () => observador.disconnect();
  }, []);

  return (
    <div
      className={['franja-ventana', estado.acceso && 'franja-ventana-acceso'].filter(Boolean).join(' ')}
      hidden={estado.oculta}
      onMouseDown={arrastrarVentana}
    >
      <BotonesVentana />
    </div>
  );
}
