import { createContext, useContext, useEffect, useId, useRef, useState } from 'react';
import type { KeyboardEvent, ReactNode } from 'react';
import { createPortal } from 'react-dom';
import type { LucideIcon } from 'lucide-react';
import { ArrowLeft, TriangleAlert } from 'lucide-react';
import { idAreaPagina, marcaCuerpo, marcaVentanaPagina } from './marcas';
import { enviarConCtrlS, enviarFormularioDe } from './teclas';
import { SinEncabezado } from './encabezado';
import { Boton, BotonChico } from './botones';
import { IconoTono, Tecla } from './presentacion';
import type { Tono } from './tonos';
import './ventana.css';

interface EnlaceVentanaPagina {
  acciones: HTMLElement | null;
  enviar: () => void;
}

// Solo existe dentro de un diálogo de página: ahí los botones del formulario suben a su encabezado.
const ContextoVentanaPagina = createContext<EnlaceVentanaPagina | null>(null);

const controlesEnfocables =
  'a[href], button, input:not([type="hidden"]), select, textarea, [tabindex]:not([tabindex="-1"])';
const camposEnfocables = 'input:not([type="hidden"]), select, textarea';

function habilitado(el: Element): el is HTMLElement {
  return (
    el instanceof HTMLElement &&
    !(el as HTMLInputElement).disabled &&
    el.tabIndex !== -1 &&
    !el.closest('[hidden], [inert]')
  );
}

export interface PropsVentana {
  titulo: ReactNode;
  subtitulo?: ReactNode;
  /** Ancho máximo del diálogo en píxeles. */
  ancho?: number;
  /** Página completa sobre el área de la pantalla en lugar de diálogo modal. */
  pagina?: boolean;
  /** Encabezado centrado, con el icono en una insignia. */
  alCentro?: boolean;
  icono?: LucideIcon;
  tonoIcono?: Tono;
  /** Texto del botón de cierre al pie. */
  cerrar?: string;
  alCerrar: () => void;
  children?: ReactNode;
}

export function Ventana({
  titulo,
  subtitulo,
  ancho = 560,
  pagina = false,
  alCentro = false,
  icono,
  tonoIcono = 'rojo',
  cerrar,
  alCerrar,
  children,
}: PropsVentana) {
  const idTitulo = useId();
  const idSubtitulo = useId();
  const dialogo = useRef<HTMLDivElement>(null);
  // El elemento enfocado antes de abrir: se lee al primer dibujo, antes de que el diálogo tome el foco.
  const [anterior] = useState(() => (document.activeElement instanceof HTMLElement ? document.activeElement : null));
  const [destino] = useState(() => (pagina ? (document.getElementById(idAreaPagina) ?? document.body) : document.body));
  const [acciones, setAcciones] = useState<HTMLElement | null>(null);
  const alCerrarActual = useRef(alCerrar);
  alCerrarActual.current = alCerrar;

  useEffect(() => {
    const raiz = dialogo.current;
    if (raiz && !raiz.contains(document.activeElement)) {
      const cuerpo = raiz.querySelector(`[${marcaCuerpo}]`);
      const campo = Array.from(cuerpo?.querySelectorAll(camposEnfocables) ?? []).find(habilitado);
      (campo ?? raiz).focus();
    }
    return () => {
      if (anterior?.isConnected) anterior.focus();
    };
  }, [anterior]);

  function alPulsar(e: KeyboardEvent<HTMLDivElement>) {
    if (enviarConCtrlS(e)) {
      // Ctrl+S es del diálogo: no llega a la pantalla de atrás.
      e.stopPropagation();
      return;
    }
    if (e.key === 'Escape') {
      if (e.defaultPrevented) return;
      e.preventDefault();
      e.stopPropagation();
      alCerrarActual.current();
      return;
    }
    if (e.key === 'Tab' && !pagina) envolverTabulador(e);
  }

  function envolverTabulador(e: KeyboardEvent<HTMLDivElement>) {
    const raiz = dialogo.current;
    if (!raiz) return;
    const controles = Array.from(raiz.querySelectorAll(controlesEnfocables)).filter(habilitado);
    const primero = controles[0];
    const ultimo = controles[controles.length - 1];
    if (!primero || !ultimo) {
      e.preventDefault();
      return;
    }
    const activo = document.activeElement;
    if (e.shiftKey && (activo === primero || activo === raiz)) {
      e.preventDefault();
      ultimo.focus();
    } else if (!e.shiftKey && (activo === ultimo || activo === raiz)) {
      e.preventDefault();
      primero.focus();
    }
  }

  const propsCuerpo = { [marcaCuerpo]: '' };

  if (pagina) {
    const propsPagina = { [marcaVentanaPagina]: '' };
    const enlace: EnlaceVentanaPagina = { acciones, enviar: () => enviarFormularioDe(dialogo.current) };
    return createPortal(
      <div
        ref={dialogo}
        className="ventana-pagina"
        role="dialog"
        aria-labelledby={idTitulo}
        aria-describedby={subtitulo !== undefined ? idSubtitulo : undefined}
        tabIndex={-1}
        onKeyDown={alPulsar}
        {...propsPagina}
      >
        <header className="ventana-pagina-cabeza">
          <BotonChico icono={ArrowLeft} title="Regresar (Esc)" onClick={() => alCerrarActual.current()}>
            Regresar
          </BotonChico>
          <div className="ventana-pagina-titulos">
            <h1 id={idTitulo}>{titulo}</h1>
            {subtitulo !== undefined && <p id={idSubtitulo}>{subtitulo}</p>}
          </div>
          <div ref={setAcciones} className="ventana-pagina-acciones" />
        </header>
        <div className="ventana-pagina-fondo">
          <div className="ventana-pagina-tarjeta" {...propsCuerpo}>
            <SinEncabezado>
              <ContextoVentanaPagina.Provider value={enlace}>{children}</ContextoVentanaPagina.Provider>
            </SinEncabezado>
          </div>
        </div>
      </div>,
      destino,
    );
  }

  return createPortal(
    <div
      className="ventana-fondo"
      // Un clic en el fondo no saca el foco del diálogo: Esc y el tabulador siguen siendo suyos.
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) e.preventDefault();
      }}
    >
      <div
        ref={dialogo}
        className="ventana-modal ventana-centro"
        role="dialog"
        aria-modal="true"
        aria-labelledby={idTitulo}
        aria-describedby={subtitulo !== undefined ? idSubtitulo : undefined}
        tabIndex={-1}
        style={{ maxWidth: `${ancho}px` }}
        onKeyDown={alPulsar}
      >
        <header className={['ventana-cabeza', alCentro && 'ventana-cabeza-centro'].filter(Boolean).join(' ')}>
          {icono && <IconoTono icono={icono} tono={tonoIcono} grande />}
          <div className="ventana-titulos">
            <h2 id={idTitulo}>{titulo}</h2>
            {subtitulo !== undefined && <p id={idSubtitulo}>{subtitulo}</p>}
          </div>
        </header>
        <div className="ventana-cuerpo desplazamiento-discreto" {...propsCuerpo}>
          <SinEncabezado>
            <ContextoVentanaPagina.Provider value={null}>{children}</ContextoVentanaPagina.Provider>
          </SinEncabezado>
        </div>
        {cerrar !== undefined && (
          <footer className="ventana-pie">
            <BotonChico onClick={() => alCerrarActual.current()}>
              {cerrar}
              <Tecla>Esc</Tecla>
            </BotonChico>
          </footer>
        )}
      </div>
    </div>,
    destino,
  );
}

/** Confirmaciones y cancelaciones: diálogo angosto con la insignia del icono. */
export function VentanaConfirmar({ icono = TriangleAlert, alCentro = true, ...props }: Omit<PropsVentana, 'ancho' | 'pagina'>) {
  return <Ventana {...props} icono={icono} alCentro={alCentro} ancho={480} />;
}

export function BotonesFormulario({
  texto,
  peligro = false,
  ocupado = false,
  deshabilitado = false,
  alCancelar,
}: {
  texto: ReactNode;
  peligro?: boolean;
  ocupado?: boolean;
  deshabilitado?: boolean;
  alCancelar?: () => void;
}) {
  const pagina = useContext(ContextoVentanaPagina);
  if (pagina) {
    if (!pagina.acciones) return null;
    // El botón queda fuera del formulario en el DOM: envía el formulario del cuerpo igual que Ctrl+S.
    return createPortal(
      <>
        {alCancelar && (
          <BotonChico onClick={alCancelar}>
            Cancelar
            <Tecla>Esc</Tecla>
          </BotonChico>
        )}
        <BotonChico
          variante={peligro ? 'peligro' : 'principal'}
          ocupado={ocupado}
          disabled={deshabilitado}
          onClick={() => pagina.enviar()}
        >
          {ocupado ? 'Guardando…' : texto}
          <Tecla>Ctrl S</Tecla>
        </BotonChico>
      </>,
      pagina.acciones,
    );
  }
  return (
    <div className="botones-formulario">
      {alCancelar && (
        <Boton variante="secundario" onClick={alCancelar}>
          Cancelar
        </Boton>
      )}
      <Boton type="submit" variante={peligro ? 'peligro' : 'principal'} ocupado={ocupado} disabled={deshabilitado}>
        {texto}
      </Boton>
    </div>
  );
}

export function Pasos({ pasos, actual }: { pasos: readonly string[]; actual: number }) {
  return (
    <ol className="pasos">
      {pasos.map((paso, i) => {
        const estado = i < actual ? 'hecho' : i === actual ? 'actual' : 'pendiente';
        return (
          <li key={paso} className={`paso paso-${estado}`} aria-current={i === actual ? 'step' : undefined}>
            <span className="paso-marca" aria-hidden="true">
              {i < actual ? '✓' : i + 1}
            </span>
            <span className="paso-texto">{paso}</span>
          </li>
        );
      })}
    </ol>
  );
}
