import { useEffect, useState } from 'react';
import { Copy, Minus, Square, X } from 'lucide-react';
import { ventanaActual } from '../../plataforma/ventana';
import { operarVentana, textoFalloVentana } from './arrastrar';
import './barraTitulo.css';

/** Los tres botones de la ventana, fuera del orden del tabulador. */
export function BotonesVentana({ chicos = false }: { chicos?: boolean }) {
  // Se supone maximizada hasta leer el estado: la ventana principal arranca así.
  const [maximizada, setMaximizada] = useState(true);

  useEffect(() => {
    let vigente = true;
    const leer = () => {
      let lectura: Promise<boolean>;
      try {
        lectura = ventanaActual().estaMaximizada();
      } catch (error) {
        console.error(textoFalloVentana, error);
        return;
      }
      lectura.then(
        (valor) => {
          if (vigente) setMaximizada(valor);
        },
        (error: unknown) => console.error(textoFalloVentana, error),
      );
    };
    leer();
    window.addEventListener('resize', leer);
    return () => {
      vigente = false;
      window.removeEventListener('resize', leer);
    };
  }, []);

  const textoMaximizar = maximizada ? 'Restaurar el tamaño' : 'Maximizar';
  const clase = ['botones-ventana', chicos && 'botones-ventana-chicos'].filter(Boolean).join(' ');
  return (
    <div className={clase}>
      <button
        type="button"
        tabIndex={-1}
        className="boton-ventana"
        aria-label="Minimizar"
        title="Minimizar"
        onClick={() => operarVentana(() => ventanaActual().minimizar())}
      >
        <Minus size={16} aria-hidden="true" />
      </button>
      <button
        type="button"
        tabIndex={-1}
        className="boton-ventana"
        aria-label={textoMaximizar}
        title={textoMaximizar}
        onClick={() => operarVentana(() => ventanaActual().alternarMaximizar())}
      >
        {maximizada ? <Copy size={14} aria-hidden="true" /> : <Square size={13} aria-hidden="true" />}
      </button>
      <button
        type="button"
        tabIndex={-1}
        className="boton-ventana boton-ventana-cerrar"
        aria-label="Cerrar la ventana"
        title="Cerrar"
        onClick={() => operarVentana(() => ventanaActual().cerrar())}
      >
        <X size={17} aria-hidden="true" />
      </button>
    </div>
  );
}
