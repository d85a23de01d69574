import type { ReactNode } from 'react';
import { Check } from 'lucide-react';
import { BloqueMarca } from './marca';
import { EstadoConexion } from './conexion';
import { marcaPantallaAcceso } from './marcas';
import './marcoAcceso.css';

export interface PropsMarcoAcceso {
  /** El panel de la izquierda (avisos de la tienda o los pasos del registro). */
  panel?: ReactNode;
  /** Encima del título: el contador de pasos o un enlace para volver. */
  arriba?: ReactNode;
  titulo: ReactNode;
  subtitulo?: ReactNode;
  /** Junto al título (por ejemplo, el cambio entre PIN y correo). */
  alLadoTitulo?: ReactNode;
  pie?: ReactNode;
  /** Lo de la barra de abajo además del estado de la conexión. */
  barra?: ReactNode;
  children?: ReactNode;
}

/** Ventana completa sobre el fondo de la marca: panel, tarjeta de a lo más 440 px y barra con la conexión. */
export function MarcoAcceso({ panel, arriba, titulo, subtitulo, alLadoTitulo, pie, barra, children }: PropsMarcoAcceso) {
  // La marca pone en blanco los botones de la franja de la ventana, sobre el fondo de la marca.
  const marca = { [marcaPantallaAcceso]: '' };
  return (
    <div className="marco-acceso" {...marca}>
      {panel !== undefined && <div className="marco-acceso-panel">{panel}</div>}
      <div className="marco-acceso-centro">
        <main className="marco-acceso-tarjeta">
          {arriba !== undefined && <div className="marco-acceso-arriba">{arriba}</div>}
          <header className="marco-acceso-cabeza">
            <div>
              <h1 className="marco-acceso-titulo">{titulo}</h1>
              {subtitulo !== undefined && <p className="marco-acceso-subtitulo">{subtitulo}</p>}
            </div>
            {alLadoTitulo}
          </header>
          <div className="marco-acceso-contenido">{children}</div>
          {pie !== undefined && <footer className="marco-acceso-pie">{pie}</footer>}
        </main>
        <div className="marco-acceso-barra">
          <EstadoConexion />
          {barra}
        </div>
      </div>
    </div>
  );
}

/** "Paso {actual} de {total}". */
export function ContadorPasos({ actual, total }: { actual: number; total: number }) {
  return <p className="contador-pasos">{`Paso ${actual} de ${total}`}</p>;
}

const pasosRegistro: readonly [string, string][] = [
  ['Tu negocio', 'Cómo se llama y qué vendes'],
  ['Tu acceso', 'Tu correo y una contraseña'],
  ['Confirma tu correo', 'Te mandamos un código de 6 números'],
];

/** El panel del registro: los tres pasos, con el actual marcado y los hechos con su palomita. */
export function PanelRegistro({ paso }: { paso: 1 | 2 | 3 }) {
  return (
    <aside className="panel-registro">
      <BloqueMarca tamano="acceso" claro />
      <h2 className="panel-registro-titulo">Tu tienda lista en 3 pasos</h2>
      <ol className="panel-registro-pasos">
        {pasosRegistro.map(([titulo, detalle], i) => {
          const n = i + 1;
          const estado = n < paso ? 'hecho' : n === paso ? 'actual' : 'pendiente';
          return (
            <li key={titulo} className={`panel-registro-paso panel-registro-paso-${estado}`} aria-current={n === paso ? 'step' : undefined}>
              <span className="panel-registro-marca" aria-hidden="true">
                {n < paso ? <Check size={16} /> : n}
              </span>
              <span>
                <span className="panel-registro-paso-titulo">{titulo}</span>
                <span className="panel-registro-paso-detalle">{detalle}</span>
                {n < paso && <span className="panel-registro-hecho">Hecho</span>}
              </span>
            </li>
          );
        })}
      </ol>
      <p className="panel-registro-final">Funciona aunque se vaya el internet.</p>
    </aside>
  );
}
