import { useEffect, useState } from 'react';
import { fechaLarga, horaCorta } from '../nucleo';
import { BloqueMarca } from './marca';
import { Tecla } from './presentacion';
import './panelAcceso.css';

export type TonoAvisoRotativo = 'bien' | 'aviso' | 'urgente' | 'consejo';

export interface AvisoRotativo {
  id: string;
  tono: TonoAvisoRotativo;
  titulo: string;
  texto: string;
}

export const cadaCuantoRotan = 5000;
const cadaCuantoReloj = 5000;

function FilaAviso({ aviso }: { aviso: AvisoRotativo }) {
  return (
    <li className={`aviso-rotativo aviso-rotativo-${aviso.tono}`}>
      <span className="aviso-rotativo-punto" aria-hidden="true" />
      <span className="aviso-rotativo-textos">
        <span className="aviso-rotativo-titulo">{aviso.titulo}</span>
        <span className="aviso-rotativo-texto">{aviso.texto}</span>
      </span>
    </li>
  );
}

/**
 * Con dos avisos o menos se apilan; con más se ven dos y avanzan uno cada 5 s,
 * deslizándose, salvo mientras el puntero está encima. Una lista de tres se
 * duplica a seis para la vuelta.
 */
export function AvisosRotativos({ avisos }: { avisos: readonly AvisoRotativo[] }) {
  const lista = avisos.length === 3 ? [...avisos, ...avisos] : avisos;
  const rota = lista.length > 2;
  const [paso, setPaso] = useState(0);
  const [pausa, setPausa] = useState(false);

  useEffect(() => {
    if (!rota || pausa) return;
    const reloj = setInterval(() => setPaso((p) => p + 1), cadaCuantoRotan);
    return () => clearInterval(reloj);
  }, [rota, pausa]);

  if (!rota) {
    return (
      <ul className="avisos-rotativos">
        {lista.map((a) => (
          <FilaAviso key={a.id} aviso={a} />
        ))}
      </ul>
    );
  }

  const n = lista.length;
  const en = (k: number) => lista[((k % n) + n) % n] as AvisoRotativo;
  // Tras el primer avance se dibuja también la fila que sale, para deslizar el conjunto una fila hacia arriba.
  const filas = paso === 0 ? [en(0), en(1)] : [en(paso - 1), en(paso), en(paso + 1)];
  return (
    <div className="avisos-rotativos-ventana" onMouseEnter={() => setPausa(true)} onMouseLeave={() => setPausa(false)}>
      <ul key={paso} className={['avisos-rotativos', paso > 0 && 'avisos-rotativos-deslizar'].filter(Boolean).join(' ')}>
        {filas.map((a, i) => (
          <FilaAviso key={`${paso}-${i}`} aviso={a} />
        ))}
      </ul>
    </div>
  );
}

function Reloj() {
  const [ahora, setAhora] = useState(() => new Date());
  useEffect(() => {
    const reloj = setInterval(() => setAhora(new Date()), cadaCuantoReloj);
    return () => clearInterval(reloj);
  }, []);
  const hora = horaCorta(ahora);
  const espacio = hora.indexOf(' ');
  return (
    <div className="reloj-acceso">
      <p className="reloj-acceso-hora">
        {espacio === -1 ? hora : hora.slice(0, espacio)}
        {espacio !== -1 && <span className="reloj-acceso-sufijo"> {hora.slice(espacio + 1)}</span>}
      </p>
      <p className="reloj-acceso-fecha">{fechaLarga(ahora)}</p>
    </div>
  );
}

const atajosCobro: readonly [string, string][] = [
  ['Ctrl T', 'Vender'],
  ['Ctrl K', 'Buscar'],
  ['Ctrl E', 'Cliente'],
  ['Enter', 'Cobrar'],
];

/** Panel al lado de la entrada con PIN en ventanas anchas. */
export function PanelAcceso({ negocio, avisos }: { negocio: string | null | undefined; avisos: readonly AvisoRotativo[] }) {
  const hayNegocio = Boolean(negocio);
  return (
    <aside className="panel-acceso">
      <BloqueMarca tamano="acceso" claro />
      <p className="panel-acceso-negocio">{hayNegocio ? negocio : 'Sin cuenta todavía'}</p>
      <Reloj />
      <section className="panel-acceso-avisos">
        <h2>{hayNegocio ? 'Hoy en tu tienda' : 'Para empezar'}</h2>
        <AvisosRotativos avisos={avisos} />
      </section>
      <ul className="panel-acceso-atajos" aria-label="Atajos para cobrar más rápido">
        {atajosCobro.map(([tecla, texto]) => (
          <li key={tecla}>
            <Tecla>{tecla}</Tecla>
            <span>{texto}</span>
          </li>
        ))}
      </ul>
    </aside>
  );
}
