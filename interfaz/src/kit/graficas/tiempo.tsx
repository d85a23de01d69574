import { useId, useState } from 'react';
import { escalaEje } from './escala';
import type { Formato, PuntoTiempo } from './tipos';
import './graficas.css';

const ancho = 720;
const xInicio = 54;
const xFin = 712;
const margenArriba = 24;
const margenAbajo = 28;
const xEtiquetasEje = 46;

export type InclinacionAyuda = 'izquierda' | 'centro' | 'derecha';

/** Medidas de la gráfica de tiempo; aparte del dibujo para poder revisarlas. */
export function geometriaTiempo(puntos: readonly PuntoTiempo[], alto: number) {
  const valores = puntos.map((p) => p.valor);
  const anteriores = puntos.flatMap((p) => (p.anterior === undefined ? [] : [p.anterior]));
  const minimo = Math.min(0, ...valores);
  const escala = escalaEje(Math.max(...valores, ...anteriores, 0));
  const yArriba = margenArriba;
  const yAbajo = alto - margenAbajo;
  const rango = escala.tope - minimo || 1;
  const y = (v: number) => yAbajo - ((v - minimo) / rango) * (yAbajo - yArriba);
  const cuantos = Math.max(1, puntos.length);
  const ranura = (xFin - xInicio) / cuantos;
  const x = (i: number) => xInicio + ranura * (i + 0.5);
  const cadaEtiqueta = Math.max(1, Math.ceil(puntos.length / 12));
  const inclinacion = (i: number): InclinacionAyuda => {
    const lugar = (i + 0.5) / cuantos;
    if (lugar > 0.8) return 'izquierda';
    if (lugar < 0.15) return 'derecha';
    return 'centro';
  };
  return { escala, minimo, y, x, ranura, cadaEtiqueta, inclinacion, yArriba, yAbajo };
}

function idSvg(crudo: string): string {
  return `g${crudo.replace(/[^A-Za-z0-9_-]/g, '')}`;
}

export interface PropsGraficaTiempo {
  tipo: 'linea' | 'barras';
  puntos: readonly PuntoTiempo[];
  formato: Formato;
  formatoEje?: Formato;
  /** Nombre accesible de la gráfica. */
  descripcion: string;
  promedio?: number;
  conValores?: boolean;
  alto?: number;
}

export function GraficaTiempo({
  tipo,
  puntos,
  formato,
  formatoEje = formato,
  descripcion,
  promedio,
  conValores = false,
  alto = 230,
}: PropsGraficaTiempo) {
  const [encima, setEncima] = useState<number | null>(null);
  const idDegradado = idSvg(useId());
  const g = geometriaTiempo(puntos, alto);
  const cero = g.y(0);

  const linea = puntos.map((p, i) => `${i === 0 ? 'M' : 'L'}${g.x(i)},${g.y(p.valor)}`).join(' ');
  const area =
    puntos.length > 0 ? `${linea} L${g.x(puntos.length - 1)},${cero} L${g.x(0)},${cero} Z` : '';
  const hayAnterior = puntos.some((p) => p.anterior !== undefined);
  // La línea del periodo anterior se corta donde falta un valor.
  const lineaAnterior = puntos
    .map((p, i) => {
      if (p.anterior === undefined) return '';
      const sigue = i > 0 && puntos[i - 1]?.anterior !== undefined;
      return `${sigue ? 'L' : 'M'}${g.x(i)},${g.y(p.anterior)}`;
    })
    .join(' ');
  const anchoBarra = Math.min(64, 0.78 * g.ranura);
  const elegido = encima === null ? undefined : puntos[encima];

  return (
    <div className="grafica-tiempo" onMouseLeave={() => setEncima(null)}>
      <svg viewBox={`0 0 ${ancho} ${alto}`} role="img" aria-label={descripcion} className="grafica-svg">
        <defs>
          <linearGradient id={idDegradado} x1="0" y1="0" x2="0" y2="1">
            <stop offset="0%" style={{ stopColor: 'var(--color-marca)', stopOpacity: 0.24 }} />
            <stop offset="100%" style={{ stopColor: 'var(--color-marca)', stopOpacity: 0 }} />
          </linearGradient>
        </defs>
        {g.escala.marcas.map((m) => (
          <g key={m}>
            <line
              x1={xInicio}
              x2={xFin}
              y1={g.y(m)}
              y2={g.y(m)}
              className={m === 0 ? 'grafica-linea-cero' : 'grafica-rejilla'}
            />
            <text x={xEtiquetasEje} y={g.y(m) + 4} textAnchor="end" className="grafica-texto-eje">
              {formatoEje(m)}
            </text>
          </g>
        ))}
        {tipo === 'linea' ? (
          <>
            {area && <path d={area} style={{ fill: `url(#${idDegradado})` }} />}
            {hayAnterior && <path d={lineaAnterior} className="grafica-linea-anterior" />}
            {linea && <path d={linea} className="grafica-linea" />}
            {elegido && encima !== null && (
              <circle cx={g.x(encima)} cy={g.y(elegido.valor)} r={4.5} className="grafica-punto" />
            )}
          </>
        ) : (
          puntos.map((p, i) => {
            const yValor = g.y(p.valor);
            const altoBarra = Math.max(1.5, Math.abs(cero - yValor));
            const arriba = p.valor >= 0 ? cero - altoBarra : cero;
            return (
              <g key={p.clave} className={encima !== null && encima !== i ? 'grafica-apagada' : undefined}>
                <rect
                  x={g.x(i) - anchoBarra / 2}
                  y={arriba}
                  width={anchoBarra}
                  height={altoBarra}
                  rx={Math.min(4, anchoBarra / 4)}
                  style={{ fill: p.color ?? 'var(--color-marca)' }}
                />
                {conValores && (
                  <text x={g.x(i)} y={arriba - 6} textAnchor="middle" className="grafica-texto-valor">
                    {formato(p.valor)}
                  </text>
                )}
              </g>
            );
          })
        )}
        {promedio !== undefined && (
          <line x1={xInicio} x2={xFin} y1={g.y(promedio)} y2={g.y(promedio)} className="grafica-promedio" />
        )}
        {puntos.map((p, i) =>
          i % g.cadaEtiqueta === 0 ? (
            <text key={p.clave} x={g.x(i)} y={alto - 8} textAnchor="middle" className="grafica-texto-eje">
              {p.etiqueta}
            </text>
          ) : null,
        )}
        {puntos.map((p, i) => (
          <rect
            key={p.clave}
            x={g.x(i) - g.ranura / 2}
            y={g.yArriba}
            width={g.ranura}
            height={g.yAbajo - g.yArriba}
            className="grafica-ranura"
            onMouseEnter={() => setEncima(i)}
          />
        ))}
      </svg>
      {elegido && encima !== null && (
        <div
          className={`grafica-ayuda grafica-ayuda-${g.inclinacion(encima)}`}
          style={{ left: `${(g.x(encima) / ancho) * 100}%`, top: `${(g.y(Math.max(0, elegido.valor)) / alto) * 100}%` }}
          role="tooltip"
        >
          <span className="grafica-ayuda-titulo">{elegido.titulo ?? elegido.etiqueta}</span>
          <strong>{formato(elegido.valor)}</strong>
          {elegido.detalle !== undefined && <span className="grafica-ayuda-detalle">{elegido.detalle}</span>}
        </div>
      )}
    </div>
  );
}
