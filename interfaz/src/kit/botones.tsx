import type { ComponentProps } from 'react';
import type { LucideIcon } from 'lucide-react';
import { LoaderCircle } from 'lucide-react';
import { marcaBotonPrincipal } from './marcas';
import './botones.css';

export function Cargador({ tamano = 18 }: { tamano?: number }) {
  return <LoaderCircle className="girando" size={tamano} aria-hidden="true" />;
}

/** Atributo que marca el botón principal, el que Ctrl+N pulsa en el encabezado o en "sin datos". */
function marcaPrincipal(principal: boolean): Record<string, string> {
  return principal ? { [marcaBotonPrincipal]: '' } : {};
}

export type VarianteBoton = 'principal' | 'secundario' | 'peligro' | 'enlace';

export interface PropsBoton extends ComponentProps<'button'> {
  variante?: VarianteBoton;
  ocupado?: boolean;
}

/** Botón grande a todo lo ancho. Ocupado muestra el cargador y no se deja pulsar. */
export function Boton({ variante = 'principal', ocupado = false, type = 'button', disabled, className, children, ...resto }: PropsBoton) {
  return (
    <button
      {...resto}
      {...marcaPrincipal(variante === 'principal')}
      type={type}
      className={['boton', `boton-${variante}`, className].filter(Boolean).join(' ')}
      disabled={Boolean(disabled) || ocupado}
      aria-busy={ocupado || undefined}
    >
      {ocupado && <Cargador />}
      {children}
    </button>
  );
}

export type VarianteBotonChico = 'normal' | 'principal' | 'peligro' | 'enlace';

export interface PropsBotonChico extends ComponentProps<'button'> {
  variante?: VarianteBotonChico;
  icono?: LucideIcon;
  /** El icono va después del texto (por ejemplo, "Siguiente"). */
  iconoAlFinal?: boolean;
  ocupado?: boolean;
}

export function BotonChico({
  variante = 'normal',
  icono: Icono,
  iconoAlFinal = false,
  ocupado = false,
  type = 'button',
  disabled,
  className,
  children,
  ...resto
}: PropsBotonChico) {
  const icono = ocupado ? <Cargador tamano={16} /> : Icono ? <Icono size={16} aria-hidden="true" /> : null;
  return (
    <button
      {...resto}
      {...marcaPrincipal(variante === 'principal')}
      type={type}
      className={['boton-chico', `boton-chico-${variante}`, className].filter(Boolean).join(' ')}
      disabled={Boolean(disabled) || ocupado}
      aria-busy={ocupado || undefined}
    >
      {!iconoAlFinal && icono}
      {children}
      {iconoAlFinal && icono}
    </button>
  );
}
