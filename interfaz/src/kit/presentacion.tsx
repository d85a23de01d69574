import type { ReactNode } from 'react';
import type { LucideIcon } from 'lucide-react';
import { ChevronLeft, ChevronRight, CircleAlert } from 'lucide-react';
import { iniciales } from '../nucleo';
import { marcaVacio } from './marcas';
import { claseTono, type Tono } from './tonos';
import { BotonChico } from './botones';
import './presentacion.css';

function clases(...nombres: (string | false | null | undefined)[]): string {
  return nombres.filter(Boolean).join(' ');
}

export function Tarjeta({
  titulo,
  subtitulo,
  accion,
  peligro,
  children,
}: {
  titulo?: ReactNode;
  subtitulo?: ReactNode;
  accion?: ReactNode;
  peligro?: boolean;
  children?: ReactNode;
}) {
  const conEncabezado = titulo !== undefined || subtitulo !== undefined || accion !== undefined;
  return (
    <section className={clases('tarjeta', peligro && 'tarjeta-peligro')}>
      {conEncabezado && (
        <header className="tarjeta-encabezado">
          <div className="tarjeta-titulos">
            {titulo !== undefined && <h2 className="tarjeta-titulo">{titulo}</h2>}
            {subtitulo !== undefined && <p className="tarjeta-subtitulo">{subtitulo}</p>}
          </div>
          {accion !== undefined && <div className="tarjeta-accion">{accion}</div>}
        </header>
      )}
      {children}
    </section>
  );
}

export function TextoEstado({ tono, children }: { tono: Tono; children?: ReactNode }) {
  return (
    <span className={clases('texto-estado', claseTono(tono))}>{children}</span>
  );
}

export function Indicador({
  titulo,
  valor,
  nota,
  tonoNota = 'gris',
  destacada,
  grafica,
}: {
  titulo: ReactNode;
  valor: ReactNode;
  nota?: ReactNode;
  tonoNota?: Tono;
  destacada?: boolean;
  grafica?: ReactNode;
}) {
  return (
    <div className="indicador">
      <div className="indicador-textos">
        <p className="indicador-titulo">{titulo}</p>
        <p className={clases('indicador-valor', destacada && 'indicador-destacado')}>{valor}</p>
        {nota !== undefined && <p className={clases('indicador-nota', claseTono(tonoNota))}>{nota}</p>}
      </div>
      {grafica !== undefined && <div className="indicador-grafica">{grafica}</div>}
    </div>
  );
}

export function FilaIndicadores({ children }: { children?: ReactNode }) {
  return <div className="fila-indicadores">{children}</div>;
}

export function ListaYDetalle({ lista, detalle }: { lista: ReactNode; detalle: ReactNode }) {
  return (
    <div className="lista-y-detalle">
      <div className="lista-y-detalle-lista">{lista}</div>
      <div className="lista-y-detalle-detalle">{detalle}</div>
    </div>
  );
}

export function DosColumnas({ children }: { children?: ReactNode }) {
  return <div className="dos-columnas">{children}</div>;
}

export function FilaLista({
  inicio,
  titulo,
  detalle,
  children,
}: {
  inicio?: ReactNode;
  titulo: ReactNode;
  detalle?: ReactNode;
  children?: ReactNode;
}) {
  return (
    <div className="fila-lista">
      {inicio !== undefined && <div className="fila-lista-inicio">{inicio}</div>}
      <div className="fila-lista-textos">
        <p className="fila-lista-titulo">{titulo}</p>
        {detalle !== undefined && <p className="fila-lista-detalle">{detalle}</p>}
      </div>
      {children !== undefined && <div className="fila-lista-final">{children}</div>}
    </div>
  );
}

export function FilaValor({
  titulo,
  valor,
  fuerte,
  tono,
}: {
  titulo: ReactNode;
  valor: ReactNode;
  fuerte?: boolean;
  tono?: Tono;
}) {
  return (
    <div className={clases('fila-valor', fuerte && 'fila-valor-fuerte')}>
      <span className="fila-valor-titulo">{titulo}</span>
      <span className={clases('fila-valor-valor', tono && claseTono(tono))}>{valor}</span>
    </div>
  );
}

export function FilaDefinicion({ nombre, children }: { nombre: ReactNode; children?: ReactNode }) {
  return (
    <div className="fila-definicion">
      <dt>{nombre}</dt>
      <dd>{children}</dd>
    </div>
  );
}

export function CuadroAviso({
  tono = 'azul',
  icono: Icono,
  accion,
  children,
}: {
  tono?: Tono;
  icono?: LucideIcon;
  accion?: ReactNode;
  children?: ReactNode;
}) {
  return (
    <div className={clases('cuadro-aviso', claseTono(tono))}>
      {Icono && <Icono className="cuadro-aviso-icono" size={18} aria-hidden="true" />}
      <div className="cuadro-aviso-texto">{children}</div>
      {accion !== undefined && <div className="cuadro-aviso-accion">{accion}</div>}
    </div>
  );
}

export function IconoTono({ icono: Icono, tono, grande }: { icono: LucideIcon; tono: Tono; grande?: boolean }) {
  return (
    <span className={clases('icono-tono', claseTono(tono), grande && 'icono-tono-grande')} aria-hidden="true">
      <Icono size={grande ? 24 : 18} />
    </span>
  );
}

export function Vacio({
  icono,
  titulo,
  children,
  accion,
}: {
  icono: LucideIcon;
  titulo: ReactNode;
  children?: ReactNode;
  accion?: ReactNode;
}) {
  const props = { [marcaVacio]: '' };
  return (
    <div className="vacio" {...props}>
      <IconoTono icono={icono} tono="gris" grande />
      <p className="vacio-titulo">{titulo}</p>
      {children !== undefined && <div className="vacio-texto">{children}</div>}
      {accion !== undefined && <div className="vacio-accion">{accion}</div>}
    </div>
  );
}

export function AlertaError({ children }: { children?: ReactNode }) {
  return (
    <div className="alerta-error" role="alert">
      <CircleAlert size={18} aria-hidden="true" />
      <div>{children}</div>
    </div>
  );
}

export function Avatar({ nombre, grande }: { nombre: string; grande?: boolean }) {
  return (
    <span className={clases('avatar', grande && 'avatar-grande')} aria-hidden="true">
      {iniciales(nombre)}
    </span>
  );
}

export function FichaIniciales({ nombre }: { nombre: string }) {
  return (
    <span className="ficha-iniciales" aria-hidden="true">
      {iniciales(nombre)}
    </span>
  );
}

export function NombreConIniciales({ nombre, detalle }: { nombre: string; detalle?: ReactNode }) {
  return (
    <span className="nombre-con-iniciales">
      <FichaIniciales nombre={nombre} />
      <span className="nombre-con-iniciales-textos">
        <span className="nombre-con-iniciales-nombre">{nombre}</span>
        {detalle !== undefined && <span className="nombre-con-iniciales-detalle">{detalle}</span>}
      </span>
    </span>
  );
}

export function Tecla({ children }: { children?: ReactNode }) {
  return <kbd className="tecla">{children}</kbd>;
}

/** Sin `alSiguiente` no hay página siguiente; sin `alAnterior`, no hay anterior. */
export function Paginador({
  texto,
  alAnterior,
  alSiguiente,
}: {
  texto: ReactNode;
  alAnterior?: (() => void) | null;
  alSiguiente?: (() => void) | null;
}) {
  return (
    <div className="paginador">
      <BotonChico icono={ChevronLeft} disabled={!alAnterior} onClick={() => alAnterior?.()}>
        Anterior
      </BotonChico>
      <span className="paginador-texto">{texto}</span>
      <BotonChico icono={ChevronRight} iconoAlFinal disabled={!alSiguiente} onClick={() => alSiguiente?.()}>
        Siguiente
      </BotonChico>
    </div>
  );
}
