import type { Tono } from '../tonos';
import { claseTono } from '../tonos';
import type { EscalonCascada, FilaBarra, Formato, ParteGrafica, SerieGrafica } from './tipos';
import './graficas.css';

/** Tira con la proporción de cada parte positiva y la leyenda de todas. */
export function GraficaPartes({ partes, formato }: { partes: readonly ParteGrafica[]; formato: Formato }) {
  const positivas = partes.filter((p) => p.valor > 0);
  const total = positivas.reduce((s, p) => s + p.valor, 0);
  let acumulado = 0;
  return (
    <div className="grafica-partes">
      <svg className="grafica-partes-tira" viewBox="0 0 100 10" preserveAspectRatio="none" aria-hidden="true">
        {total > 0 &&
          positivas.map((p) => {
            const anchoParte = (p.valor / total) * 100;
            const x = acumulado;
            acumulado += anchoParte;
            return <rect key={p.clave} x={x} y={0} width={anchoParte} height={10} style={{ fill: p.color }} />;
          })}
      </svg>
      <ul className="grafica-leyenda">
        {partes.map((p) => (
          <li key={p.clave}>
            <span className="grafica-muestra" style={{ background: p.color }} aria-hidden="true" />
            <span className="grafica-leyenda-nombre">{p.nombre}</span>
            <span className="grafica-leyenda-valor">{formato(p.valor)}</span>
          </li>
        ))}
      </ul>
    </div>
  );
}

function Barra({ parte, color }: { parte: number; color: string }) {
  return (
    <svg className="grafica-barra" viewBox="0 0 100 10" preserveAspectRatio="none" aria-hidden="true">
      <rect x={0} y={0} width={100} height={10} className="grafica-barra-fondo" />
      <rect x={0} y={0} width={parte * 100} height={10} style={{ fill: color }} />
    </svg>
  );
}

/** Barras horizontales a escala del mayor valor absoluto (al menos 1). */
export function GraficaBarras({
  filas,
  formato,
  color = 'var(--color-marca)',
  apiladas = false,
}: {
  filas: readonly FilaBarra[];
  formato: Formato;
  color?: string;
  apiladas?: boolean;
}) {
  const mayor = Math.max(1, ...filas.map((f) => Math.abs(f.valor)));
  return (
    <ul className={['grafica-barras', apiladas && 'grafica-barras-apiladas'].filter(Boolean).join(' ')}>
      {filas.map((f) => (
        <li key={f.clave} className="grafica-barras-fila">
          <span className="grafica-barras-nombre">{f.nombre}</span>
          <Barra parte={Math.abs(f.valor) / mayor} color={f.color ?? color} />
          <span className="grafica-barras-valor">{formato(f.valor)}</span>
        </li>
      ))}
    </ul>
  );
}

/** Barra delgada llena hasta `parte`, entre 0 y 1. */
export function BarraProporcion({ parte, tono = 'azul' }: { parte: number; tono?: Tono }) {
  const limitada = Number.isFinite(parte) ? Math.min(1, Math.max(0, parte)) : 0;
  return (
    <span className={['barra-proporcion', claseTono(tono)].join(' ')}>
      <Barra parte={limitada} color="var(--tono-punto)" />
    </span>
  );
}

export interface TramoCascada {
  escalon: EscalonCascada;
  inicio: number;
  fin: number;
}

/** Un total parte de cero y reinicia la suma; los demás escalones suman desde donde va. */
export function tramosCascada(escalones: readonly EscalonCascada[]): TramoCascada[] {
  let suma = 0;
  return escalones.map((escalon) => {
    if (escalon.esTotal) {
      suma = escalon.valor;
      return { escalon, inicio: 0, fin: escalon.valor };
    }
    const inicio = suma;
    suma += escalon.valor;
    return { escalon, inicio, fin: suma };
  });
}

const anchoCascada = 640;
const altoCascada = 250;
const yMinimo = 214;
const yMaximo = 28;

export function GraficaCascada({
  escalones,
  formato,
  descripcion,
}: {
  escalones: readonly EscalonCascada[];
  formato: Formato;
  descripcion: string;
}) {
  const tramos = tramosCascada(escalones);
  const extremos = tramos.flatMap((t) => [t.inicio, t.fin]);
  const minimo = Math.min(0, ...extremos);
  const maximo = Math.max(1, ...extremos);
  const y = (v: number) => yMinimo - ((v - minimo) / (maximo - minimo)) * (yMinimo - yMaximo);
  const ranura = anchoCascada / Math.max(1, tramos.length);
  const anchoBarra = ranura * 0.76;
  return (
    <svg viewBox={`0 0 ${anchoCascada} ${altoCascada}`} role="img" aria-label={descripcion} className="grafica-svg">
      {tramos.map((t, i) => {
        const centro = ranura * (i + 0.5);
        const altoBarra = Math.max(2, Math.abs(y(t.fin) - y(t.inicio)));
        const arriba = Math.min(y(t.fin), y(t.inicio));
        return (
          <g key={t.escalon.clave}>
            <rect
              x={centro - anchoBarra / 2}
              y={arriba}
              width={anchoBarra}
              height={altoBarra}
              rx={3}
              style={{ fill: t.escalon.color }}
            />
            <text x={centro} y={arriba - 6} textAnchor="middle" className="grafica-texto-valor">
              {formato(t.escalon.valor)}
            </text>
            <text x={centro} y={altoCascada - 12} textAnchor="middle" className="grafica-texto-eje">
              {t.escalon.nombre}
            </text>
          </g>
        );
      })}
    </svg>
  );
}

export function LeyendaSeries({ series }: { series: readonly SerieGrafica[] }) {
  return (
    <ul className="grafica-leyenda leyenda-series">
      {series.map((s) => (
        <li key={s.nombre}>
          <svg width="22" height="10" viewBox="0 0 22 10" aria-hidden="true">
            <line
              x1={1}
              x2={21}
              y1={5}
              y2={5}
              style={{ stroke: s.color }}
              strokeWidth={2.5}
              strokeLinecap="round"
              strokeDasharray={s.punteada ? '4 3' : undefined}
            />
          </svg>
          <span className="grafica-leyenda-nombre">{s.nombre}</span>
        </li>
      ))}
    </ul>
  );
}
