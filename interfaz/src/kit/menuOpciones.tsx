import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { KeyboardEvent } from 'react';
import { createPortal, flushSync } from 'react-dom';
import './menuOpciones.css';

export interface OpcionMenu {
  texto: string;
  alPulsar: () => void;
  deshabilitada?: boolean;
  /** En rojo. */
  peligro?: boolean;
}

const altoEntrada = 42;
const altoExtra = 14;
const separacion = 4;
const margenArriba = 8;

interface Posicion {
  top: number;
  right: number;
}

/** Debajo del botón y alineado a su derecha; arriba cuando abajo no caben las entradas. */
export function posicionMenu(boton: DOMRect, entradas: number, altoVentana: number, anchoVentana: number): Posicion {
  const alto = altoEntrada * entradas + altoExtra;
  const right = anchoVentana - boton.right;
  if (boton.bottom + separacion + alto <= altoVentana) return { top: boton.bottom + separacion, right };
  return { top: Math.max(margenArriba, boton.top - separacion - alto), right };
}

// Los tres puntos en un solo trazo y no en tres círculos: va en cada fila de las listas largas.
function IconoPuntos() {
  return (
    <svg width="18" height="18" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      <path d="M5 11a1 1 0 1 0 0 2a1 1 0 1 0 0-2M12 11a1 1 0 1 0 0 2a1 1 0 1 0 0-2M19 11a1 1 0 1 0 0 2a1 1 0 1 0 0-2" />
    </svg>
  );
}

/** Botón "Opciones" que abre un menú de acciones; las entradas falsas se omiten. */
export function MenuOpciones({ etiqueta, opciones }: { etiqueta: string; opciones: readonly (OpcionMenu | false | null | undefined)[] }) {
  const entradas = opciones.filter((o): o is OpcionMenu => Boolean(o));
  const [abierto, setAbierto] = useState(false);
  const [posicion, setPosicion] = useState<Posicion | null>(null);
  const boton = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    if (!abierto || !boton.current) return;
    setPosicion(posicionMenu(boton.current.getBoundingClientRect(), entradas.length, window.innerHeight, window.innerWidth));
  }, [abierto, entradas.length]);

  useEffect(() => {
    if (!abierto) return;
    const primera = menu.current?.querySelector<HTMLButtonElement>('button:not(:disabled)');
    primera?.focus();
  }, [abierto, posicion]);

  useEffect(() => {
    if (!abierto) return;
    const alPresionar = (e: PointerEvent) => {
      const objetivo = e.target as Node | null;
      if (objetivo && (menu.current?.contains(objetivo) || boton.current?.contains(objetivo))) return;
      setAbierto(false);
    };
    const alDesplazar = () => setAbierto(false);
    document.addEventListener('pointerdown', alPresionar, true);
    window.addEventListener('scroll', alDesplazar, true);
    return () => {
      document.removeEventListener('pointerdown', alPresionar, true);
      window.removeEventListener('scroll', alDesplazar, true);
    };
  }, [abierto]);

  if (entradas.length === 0) return null;

  function cerrarYVolver() {
    setAbierto(false);
    boton.current?.focus();
  }

  function alPulsarMenu(e: KeyboardEvent<HTMLDivElement>) {
    const botones = Array.from(menu.current?.querySelectorAll<HTMLButtonElement>('button:not(:disabled)') ?? []);
    if (e.key === 'Escape') {
      // Esc cierra solo el menú, no el diálogo donde esté.
      e.preventDefault();
      e.stopPropagation();
      cerrarYVolver();
      return;
    }
    if (e.key === 'Tab') {
      setAbierto(false);
      return;
    }
    if (e.key !== 'ArrowDown' && e.key !== 'ArrowUp') return;
    e.preventDefault();
    if (botones.length === 0) return;
    const actual = botones.indexOf(document.activeElement as HTMLButtonElement);
    const paso = e.key === 'ArrowDown' ? 1 : -1;
    const siguiente = actual === -1 ? 0 : (actual + paso + botones.length) % botones.length;
    botones[siguiente]?.focus();
  }

  function elegir(opcion: OpcionMenu) {
    // Primero se cierra de verdad y el foco vuelve al botón; así un diálogo que abra la entrada regresa el foco ahí.
    flushSync(() => setAbierto(false));
    boton.current?.focus();
    opcion.alPulsar();
  }

  return (
    <>
      <button
        ref={boton}
        type="button"
        className="menu-opciones-boton"
        title="Opciones"
        aria-label={etiqueta}
        aria-haspopup="menu"
        aria-expanded={abierto}
        onClick={() => setAbierto((a) => !a)}
      >
        <IconoPuntos />
      </button>
      {abierto &&
        createPortal(
          <div
            ref={menu}
            role="menu"
            aria-label={etiqueta}
            className="menu-opciones vidrio-claro panel-bajar"
            style={posicion ? { top: posicion.top, right: posicion.right } : { visibility: 'hidden' }}
            onKeyDown={alPulsarMenu}
          >
            {entradas.map((o) => (
              <button
                key={o.texto}
                type="button"
                role="menuitem"
                className={['menu-opciones-entrada', o.peligro && 'menu-opciones-peligro'].filter(Boolean).join(' ')}
                disabled={o.deshabilitada}
                onClick={() => elegir(o)}
              >
                {o.texto}
              </button>
            ))}
          </div>,
          document.body,
        )}
    </>
  );
}
