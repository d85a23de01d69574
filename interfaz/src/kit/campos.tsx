import { useId } from 'react';
import type { ComponentProps, CSSProperties, ReactNode } from 'react';
import type { LucideIcon } from 'lucide-react';
import { CircleAlert, Search } from 'lucide-react';
import { largoTexto } from '../nucleo';
import { marcaCampo } from './marcas';
import './campos.css';

const propsCampo = { [marcaCampo]: '' };

export function ErrorCampo({ id, children }: { id?: string; children?: ReactNode }) {
  const vacio = children === undefined || children === null || children === false || children === '';
  return (
    <p id={id} className="error-campo" aria-live="polite" hidden={vacio}>
      {!vacio && (
        <>
          <CircleAlert size={15} aria-hidden="true" />
          <span>{children}</span>
        </>
      )}
    </p>
  );
}

export interface PropsCampo extends Omit<ComponentProps<'input'>, 'children'> {
  etiqueta: ReactNode;
  error?: string | null;
  ayuda?: ReactNode;
  icono?: LucideIcon;
  /** Elemento a la derecha de la etiqueta (por ejemplo, "Mostrar"). */
  accionEtiqueta?: ReactNode;
}

export function Campo({ etiqueta, error, ayuda, icono: Icono, accionEtiqueta, id, className, ...entrada }: PropsCampo) {
  const propio = useId();
  const idEntrada = id ?? `campo-${propio}`;
  const idAyuda = `${idEntrada}-ayuda`;
  const idError = `${idEntrada}-error`;
  const descritoPor = [ayuda !== undefined && idAyuda, error && idError].filter(Boolean).join(' ') || undefined;
  return (
    <div className={['campo', className].filter(Boolean).join(' ')} {...propsCampo}>
      <div className="campo-cabeza">
        <label htmlFor={idEntrada} className="campo-etiqueta">
          {etiqueta}
        </label>
        {accionEtiqueta !== undefined && <span className="campo-accion-etiqueta">{accionEtiqueta}</span>}
      </div>
      {ayuda !== undefined && (
        <p id={idAyuda} className="campo-ayuda">
          {ayuda}
        </p>
      )}
      <div className={['campo-caja', Icono && 'campo-con-icono'].filter(Boolean).join(' ')}>
        {Icono && <Icono className="campo-icono" size={18} aria-hidden="true" />}
        <input
          {...entrada}
          id={idEntrada}
          className="campo-entrada campo-relieve"
          aria-invalid={error ? true : undefined}
          aria-describedby={descritoPor}
        />
      </div>
      <ErrorCampo id={idError}>{error}</ErrorCampo>
    </div>
  );
}

export interface PropsCampoPin extends Omit<PropsCampo, 'value' | 'onChange' | 'type'> {
  valor: string;
  alCambiar: (valor: string) => void;
}

/** Cuatro dígitos; todo lo que no sea dígito se quita al escribir. */
export function CampoPin({ valor, alCambiar, ...resto }: PropsCampoPin) {
  return (
    <Campo
      ayuda="4 números que no sean fáciles de adivinar."
      {...resto}
      type="password"
      inputMode="numeric"
      autoComplete="off"
      maxLength={4}
      value={valor}
      onChange={(e) => alCambiar(e.target.value.replace(/\D/g, '').slice(0, 4))}
    />
  );
}

/** Clase que da a un selector el mismo aspecto que un campo. */
export const claseSelector = 'selector campo-relieve';

export interface OpcionSelector {
  valor: string;
  texto: string;
}

export function CampoSelector({
  etiqueta,
  valor,
  alCambiar,
  opciones,
  deshabilitado,
  error,
}: {
  etiqueta: ReactNode;
  valor: string;
  alCambiar: (valor: string) => void;
  opciones: readonly OpcionSelector[];
  deshabilitado?: boolean;
  error?: string | null;
}) {
  const id = `selector-${useId()}`;
  return (
    <div className="campo" {...propsCampo}>
      <div className="campo-cabeza">
        <label htmlFor={id} className="campo-etiqueta">
          {etiqueta}
        </label>
      </div>
      <select
        id={id}
        className={claseSelector}
        value={valor}
        disabled={deshabilitado}
        aria-invalid={error ? true : undefined}
        aria-describedby={error ? `${id}-error` : undefined}
        onChange={(e) => alCambiar(e.target.value)}
      >
        {opciones.map((o) => (
          <option key={o.valor} value={o.valor}>
            {o.texto}
          </option>
        ))}
      </select>
      <ErrorCampo id={`${id}-error`}>{error}</ErrorCampo>
    </div>
  );
}

export interface PropsCajaBusqueda extends Omit<ComponentProps<'input'>, 'type' | 'placeholder'> {
  etiqueta: string;
}

export function CajaBusqueda({ etiqueta, className, ...entrada }: PropsCajaBusqueda) {
  return (
    // La caja no se encoge más que su texto de ejemplo: se le pasa su largo para medirla.
    <div className={['caja-busqueda', className].filter(Boolean).join(' ')} style={{ '--largo-ejemplo': largoTexto(etiqueta) } as CSSProperties}>
      <Search className="caja-busqueda-icono" size={18} aria-hidden="true" />
      <input
        {...entrada}
        type="search"
        className="caja-busqueda-entrada campo-relieve"
        aria-label={etiqueta}
        placeholder={etiqueta}
        autoComplete="off"
      />
    </div>
  );
}

export function Interruptor({
  titulo,
  detalle,
  activo,
  alCambiar,
  deshabilitado,
}: {
  titulo: ReactNode;
  detalle?: ReactNode;
  activo: boolean;
  alCambiar: (activo: boolean) => void;
  deshabilitado?: boolean;
}) {
  const id = `interruptor-${useId()}`;
  return (
    <div className="interruptor">
      <label htmlFor={id} className="interruptor-textos">
        <span className="interruptor-titulo">{titulo}</span>
        {detalle !== undefined && <span className="interruptor-detalle">{detalle}</span>}
      </label>
      <input
        id={id}
        type="checkbox"
        role="switch"
        className="interruptor-control"
        checked={activo}
        disabled={deshabilitado}
        onChange={(e) => alCambiar(e.target.checked)}
      />
    </div>
  );
}

export function OpcionRadio({
  grupo,
  titulo,
  descripcion,
  marcada,
  deshabilitada,
  alElegir,
}: {
  grupo: string;
  titulo: ReactNode;
  descripcion?: ReactNode;
  marcada: boolean;
  deshabilitada?: boolean;
  alElegir: () => void;
}) {
  return (
    <label className={['opcion-radio', marcada && 'opcion-radio-marcada'].filter(Boolean).join(' ')}>
      <input type="radio" name={grupo} checked={marcada} disabled={deshabilitada} onChange={() => alElegir()} />
      <span className="opcion-radio-textos">
        <span className="opcion-radio-titulo">{titulo}</span>
        {descripcion !== undefined && <span className="opcion-radio-descripcion">{descripcion}</span>}
      </span>
    </label>
  );
}

export interface OpcionSegmento<V extends string = string> {
  valor: V;
  texto: ReactNode;
  cuenta?: number;
}

interface PropsGrupo<V extends string> {
  etiqueta: string;
  opciones: readonly OpcionSegmento<V>[];
  valor: V;
  alCambiar: (valor: V) => void;
}

function GrupoBotones<V extends string>({
  etiqueta,
  opciones,
  valor,
  alCambiar,
  clase,
  claseBoton,
  conCuenta,
}: PropsGrupo<V> & { clase: string; claseBoton: string; conCuenta: boolean }) {
  return (
    <div role="group" aria-label={etiqueta} className={clase}>
      {opciones.map((o) => (
        <button
          key={o.valor}
          type="button"
          className={claseBoton}
          aria-pressed={o.valor === valor}
          onClick={() => alCambiar(o.valor)}
        >
          {o.texto}
          {conCuenta && o.cuenta !== undefined && <span className="grupo-cuenta">{o.cuenta}</span>}
        </button>
      ))}
    </div>
  );
}

export function Fichas<V extends string>(props: PropsGrupo<V>) {
  return <GrupoBotones {...props} clase="fichas" claseBoton="ficha" conCuenta />;
}

export function Segmentos<V extends string>({ ancho, ...props }: PropsGrupo<V> & { ancho?: boolean }) {
  return (
    <GrupoBotones
      {...props}
      clase={['segmentos', ancho && 'segmentos-ancho'].filter(Boolean).join(' ')}
      claseBoton="segmento"
      conCuenta
    />
  );
}

export function Pestanas<V extends string>(props: PropsGrupo<V>) {
  return <GrupoBotones {...props} clase="pestanas" claseBoton="pestana" conCuenta={false} />;
}
