import { createContext, useCallback, useContext, useEffect, useMemo, useState } from 'react';
import type { ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { Plus } from 'lucide-react';
import { marcaAccionesPantalla } from './marcas';
import { BotonChico } from './botones';
import './encabezado.css';

export interface TextosPantalla {
  titulo?: string | undefined;
  detalle?: string | undefined;
  arriba?: string | undefined;
}

interface EnlaceEncabezado {
  acciones: HTMLElement | null;
  fijarTextos: (textos: TextosPantalla | null) => void;
  registrarAcciones: () => () => void;
}

const ContextoEncabezado = createContext<EnlaceEncabezado | null>(null);

/**
 * Encabezado de la pantalla: línea pequeña, título y, a la derecha, las acciones que la pantalla ponga.
 * Dentro de otro encabezado (una pantalla que trae el suyo dentro del marco) no dibuja un segundo
 * título: pone el suyo en el de afuera, y sus acciones van allá.
 */
export function EncabezadoPantalla({ titulo, children }: { titulo: string; children?: ReactNode }) {
  const exterior = useContext(ContextoEncabezado);
  if (exterior)
    return (
      <TituloEnEncabezado titulo={titulo} exterior={exterior}>
        {children}
      </TituloEnEncabezado>
    );
  return <EncabezadoPropio titulo={titulo}>{children}</EncabezadoPropio>;
}

// Los textos que fije la pantalla de adentro se juntan con su título antes de ir al encabezado de afuera.
function TituloEnEncabezado({ titulo, exterior, children }: { titulo: string; exterior: EnlaceEncabezado; children?: ReactNode }) {
  const [propios, setPropios] = useState<TextosPantalla | null>(null);
  const fijarExterior = exterior.fijarTextos;
  useEffect(() => {
    fijarExterior({ ...propios, titulo: propios?.titulo || titulo });
    return () => fijarExterior(null);
  }, [fijarExterior, titulo, propios]);
  const enlace = useMemo<EnlaceEncabezado>(() => ({ ...exterior, fijarTextos: setPropios }), [exterior]);
  return <ContextoEncabezado.Provider value={enlace}>{children}</ContextoEncabezado.Provider>;
}

function EncabezadoPropio({ titulo, children }: { titulo: string; children?: ReactNode }) {
  const [textos, setTextos] = useState<TextosPantalla | null>(null);
  const [acciones, setAcciones] = useState<HTMLElement | null>(null);
  const [cuantas, setCuantas] = useState(0);

  const registrarAcciones = useCallback(() => {
    setCuantas((n) => n + 1);
    return () => setCuantas((n) => n - 1);
  }, []);

  const enlace = useMemo<EnlaceEncabezado>(
    () => ({ acciones, fijarTextos: setTextos, registrarAcciones }),
    [acciones, registrarAcciones],
  );

  const linea = [textos?.arriba, textos?.detalle].filter((t) => t).join(' · ');
  const propsAcciones = { [marcaAccionesPantalla]: '' };
  return (
    <ContextoEncabezado.Provider value={enlace}>
      <header className="encabezado-pantalla">
        <div className="encabezado-pantalla-textos">
          {linea && <p className="encabezado-pantalla-linea">{linea}</p>}
          <h1 className="encabezado-pantalla-titulo">{textos?.titulo || titulo}</h1>
        </div>
        <div ref={setAcciones} className="encabezado-pantalla-acciones" hidden={cuantas === 0} {...propsAcciones} />
      </header>
      {children}
    </ContextoEncabezado.Provider>
  );
}

/** Pone sus botones en el encabezado; fuera de un encabezado (en un diálogo), en una fila a la derecha. */
export function AccionesPantalla({ children }: { children?: ReactNode }) {
  const enlace = useContext(ContextoEncabezado);
  const registrar = enlace?.registrarAcciones;
  useEffect(() => registrar?.(), [registrar]);
  if (!enlace) return <div className="acciones-en-linea">{children}</div>;
  if (!enlace.acciones) return null;
  return createPortal(children, enlace.acciones);
}

/** Mientras la pantalla se ve, el encabezado muestra estos textos; al irse vuelven los de siempre. */
export function fijarTextosPantalla({ titulo, detalle, arriba }: TextosPantalla): void {
  const fijar = useContext(ContextoEncabezado)?.fijarTextos;
  useEffect(() => {
    if (!fijar) return;
    fijar({ titulo, detalle, arriba });
    return () => fijar(null);
  }, [fijar, titulo, detalle, arriba]);
}

/** Corta el enlace con el encabezado de la pantalla (lo usan los diálogos). */
export function SinEncabezado({ children }: { children?: ReactNode }) {
  return <ContextoEncabezado.Provider value={null}>{children}</ContextoEncabezado.Provider>;
}

export function BotonNuevo({ children, onClick, disabled }: { children?: ReactNode; onClick?: () => void; disabled?: boolean }) {
  return (
    <AccionesPantalla>
      <BotonChico variante="principal" icono={Plus} onClick={onClick} disabled={disabled}>
        {children}
      </BotonChico>
    </AccionesPantalla>
  );
}
