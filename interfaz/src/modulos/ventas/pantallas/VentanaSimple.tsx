// El marco de los diálogos de la venta: modal sobre toda la ventana, con las
// flechas moviendo el foco entre botones y campos, y un Enter que se repite
// por tener la tecla sostenida no cuenta.
import { useEffect, useId, useRef } from 'react';
import type { KeyboardEvent, ReactNode } from 'react';
import { createPortal } from 'react-dom';
import type { LucideIcon } from 'lucide-react';
import { BotonChico, IconoTono, marcaSinFlechas, Tecla, type Tono } from '../../../kit';
import { vecinoEnDireccion, type Direccion } from '../terminal/teclas';

const enfocables = 'button, input:not([type="hidden"]), select, textarea';

function habilitado(el: Element): el is HTMLElement {
  return el instanceof HTMLElement && !(el as HTMLButtonElement).disabled && !el.closest('[hidden], [inert]') && !el.hasAttribute(marcaSinFlechas);
}

function esCampoTexto(el: Element | null): boolean {
  return el instanceof HTMLTextAreaElement || (el instanceof HTMLInputElement && !['checkbox', 'radio', 'button', 'submit'].includes(el.type));
}

/** Mueve el foco al vecino en esa dirección dentro del contenedor; dice si lo movió. */
export function moverFocoConFlecha(contenedor: HTMLElement, direccion: Direccion): boolean {
  const activo = document.activeElement;
  if (!(activo instanceof HTMLElement) || !contenedor.contains(activo)) return false;
  const lista = Array.from(contenedor.querySelectorAll(enfocables)).filter(habilitado);
  const cajas = lista.map((el) => el.getBoundingClientRect());
  const actual = activo.getBoundingClientRect();
  const i = vecinoEnDireccion(actual, cajas, direccion);
  const destino = i === null ? undefined : lista[i];
  if (!destino || destino === activo) return false;
  destino.focus();
  return true;
}

export interface PropsVentanaSimple {
  titulo: ReactNode;
  subtitulo?: ReactNode;
  icono?: LucideIcon;
  tonoIcono?: Tono;
  /** Ancho máximo en píxeles; por omisión 512. */
  ancho?: number;
  /** Sin cierre: ni botón ni Esc (mientras se cobra). */
  sinCerrar?: boolean;
  /** Con Esc, pero sin el botón "Cerrar". */
  sinBotonCerrar?: boolean;
  alCerrar: () => void;
  children?: ReactNode;
}

export function VentanaSimple({ titulo, subtitulo, icono, tonoIcono = 'azul', ancho = 512, sinCerrar = false, sinBotonCerrar = false, alCerrar, children }: PropsVentanaSimple) {
  const idTitulo = useId();
  const caja = useRef<HTMLDivElement>(null);
  const alCerrarActual = useRef(alCerrar);
  alCerrarActual.current = alCerrar;
  const sinCerrarActual = useRef(sinCerrar);
  sinCerrarActual.current = sinCerrar;

  useEffect(() => {
    const raiz = caja.current;
    if (raiz && !raiz.contains(document.activeElement)) {
      const primero = Array.from(raiz.querySelectorAll(enfocables)).find(habilitado);
      (primero ?? raiz).focus();
    }
  }, []);

  function alPulsar(e: KeyboardEvent<HTMLDivElement>) {
    if (e.key === 'Enter' && e.repeat) {
      // Tecla sostenida: nunca un segundo envío.
      e.preventDefault();
      e.stopPropagation();
      return;
    }
    if (e.key === 'Escape') {
      if (e.defaultPrevented) return;
      e.preventDefault();
      e.stopPropagation();
      if (!sinCerrarActual.current) alCerrarActual.current();
      return;
    }
    if (e.key === 'ArrowUp' || e.key === 'ArrowDown' || e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
      if (e.defaultPrevented) return;
      if (esCampoTexto(document.activeElement) && (e.key === 'ArrowLeft' || e.key === 'ArrowRight')) return;
      if (document.activeElement instanceof HTMLSelectElement) return;
      const raiz = caja.current;
      if (raiz && moverFocoConFlecha(raiz, e.key)) {
        e.preventDefault();
        e.stopPropagation();
      }
    }
  }

  return createPortal(
    <div className="venta-fondo" onMouseDown={(e) => e.target === e.currentTarget && e.preventDefault()}>
      <div
        ref={caja}
        className="venta-dialogo"
        role="dialog"
        aria-modal="true"
        aria-labelledby={idTitulo}
        tabIndex={-1}
        style={{ maxWidth: `${ancho}px` }}
        onKeyDownCapture={(e) => {
          if (e.key === 'Enter' && e.repeat) {
            e.preventDefault();
            e.stopPropagation();
          }
        }}
        onKeyDown={alPulsar}
      >
        <header className="venta-dialogo-cabeza">
          {icono && <IconoTono icono={icono} tono={tonoIcono} grande />}
          <div>
            <h2 id={idTitulo}>{titulo}</h2>
            {subtitulo !== undefined && <p className="venta-dialogo-subtitulo">{subtitulo}</p>}
          </div>
          {!sinCerrar && !sinBotonCerrar && (
            <BotonChico className="venta-dialogo-cerrar" onClick={() => alCerrarActual.current()}>
              Cerrar
              <Tecla>Esc</Tecla>
            </BotonChico>
          )}
        </header>
        <div className="venta-dialogo-cuerpo">{children}</div>
      </div>
    </div>,
    document.body,
  );
}
