import type { ReactNode } from 'react';
import './marca.css';

export type TamanoLogotipo = 'entrada' | 'acceso' | 'barra' | 'menu';

const lados: Readonly<Record<TamanoLogotipo, number>> = { entrada: 84, acceso: 40, barra: 36, menu: 28 };

/** La marca del producto en un cuadro redondeado: blanca sobre el color de la marca, o al revés con `claro`. */
export function Logotipo({ tamano = 'barra', claro = false }: { tamano?: TamanoLogotipo; claro?: boolean }) {
  const lado = lados[tamano];
  return (
    <span
      className={['logotipo', claro && 'logotipo-claro'].filter(Boolean).join(' ')}
      style={{ width: lado, height: lado, borderRadius: Math.round(lado * 0.28) }}
      aria-hidden="true"
    >
      <svg viewBox="0 0 24 24" width={Math.round(lado * 0.62)} height={Math.round(lado * 0.62)} fill="none">
        <circle cx="11.5" cy="11" r="7" stroke="currentColor" strokeWidth="2.8" />
        <path d="M12.5 13.5 18.5 19.5" stroke="currentColor" strokeWidth="2.8" strokeLinecap="round" />
      </svg>
    </span>
  );
}

export function BloqueMarca({ tamano = 'acceso', claro = false }: { tamano?: TamanoLogotipo; claro?: boolean }) {
  return (
    <span className="bloque-marca">
      <Logotipo tamano={tamano} claro={claro} />
      <span className="bloque-marca-palabra">Quelma</span>
    </span>
  );
}

/** Página de arranque o de error: una tarjeta centrada con la marca arriba. */
export function MarcoMensaje({ children }: { children?: ReactNode }) {
  return (
    <div className="marco-mensaje">
      <div className="marco-mensaje-tarjeta">
        <div className="marco-mensaje-marca">
          <BloqueMarca tamano="entrada" />
        </div>
        {children}
      </div>
    </div>
  );
}
