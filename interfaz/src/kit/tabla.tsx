import { useRef } from 'react';
import type { KeyboardEvent, ReactNode } from 'react';
import { indiceConTecla } from './teclas';
import './tabla.css';

export interface ColumnaTabla<F> {
  /** Texto del encabezado; también es la clave de la columna. */
  titulo: string;
  ancho?: string | number;
  /** Alineada a la derecha y sin cortar líneas. */
  derecha?: boolean;
  /** Celdas en negritas. */
  principal?: boolean;
  celda: (fila: F) => ReactNode;
}

export interface PropsTabla<F> {
  columnas: readonly ColumnaTabla<F>[];
  filas: readonly F[];
  claveFila: (fila: F) => string;
  barra?: ReactNode;
  pie?: ReactNode;
  vacio?: ReactNode;
  alElegir?: (fila: F) => void;
  elegida?: string | null;
}

export function Tabla<F>({ columnas, filas, claveFila, barra, pie, vacio, alElegir, elegida }: PropsTabla<F>) {
  const cuerpo = useRef<HTMLTableSectionElement>(null);
  const elegible = alElegir !== undefined;

  function renglones(): HTMLTableRowElement[] {
    return Array.from(cuerpo.current?.rows ?? []);
  }

  function enfocarRenglon(indice: number) {
    renglones()[indice]?.focus();
  }

  function alPulsarRenglon(e: KeyboardEvent<HTMLTableRowElement>, fila: F, indice: number) {
    if (e.target !== e.currentTarget) return;
    if (e.key === 'Enter') {
      e.preventDefault();
      alElegir?.(fila);
      return;
    }
    const nuevo = indiceConTecla(indice, filas.length, e.key);
    if (nuevo === null) return;
    e.preventDefault();
    enfocarRenglon(nuevo);
  }

  // Flecha abajo desde la caja de búsqueda de la barra entra a la primera fila.
  function alPulsarBarra(e: KeyboardEvent<HTMLDivElement>) {
    if (!elegible || e.key !== 'ArrowDown' || filas.length === 0) return;
    const objetivo = e.target;
    if (objetivo instanceof HTMLInputElement && objetivo.type === 'search') {
      e.preventDefault();
      enfocarRenglon(0);
    }
  }

  const indiceElegida = elegida == null ? -1 : filas.findIndex((f) => claveFila(f) === elegida);

  return (
    <div className="tabla-marco">
      {barra !== undefined && (
        <div className="tabla-barra" onKeyDown={alPulsarBarra}>
          {barra}
        </div>
      )}
      {filas.length === 0 && vacio !== undefined ? (
        <div className="tabla-vacia">{vacio}</div>
      ) : (
        <div className="tabla-desplazable">
          <table className={['tabla', elegible && 'tabla-elegible'].filter(Boolean).join(' ')}>
            <thead>
              <tr>
                {columnas.map((c) => (
                  <th
                    key={c.titulo}
                    scope="col"
                    className={c.derecha ? 'celda-derecha' : undefined}
                    style={c.ancho !== undefined ? { width: c.ancho } : undefined}
                  >
                    {c.titulo}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody ref={cuerpo}>
              {filas.map((fila, i) => {
                const clave = claveFila(fila);
                const marcada = elegida != null && clave === elegida;
                return (
                  <tr
                    key={clave}
                    className={marcada ? 'fila-elegida' : undefined}
                    aria-selected={elegible ? marcada : undefined}
                    tabIndex={elegible ? (i === Math.max(0, indiceElegida) ? 0 : -1) : undefined}
                    onClick={elegible ? () => alElegir(fila) : undefined}
                    onKeyDown={elegible ? (e) => alPulsarRenglon(e, fila, i) : undefined}
                  >
                    {columnas.map((c) => (
                      <td
                        key={c.titulo}
                        className={
                          [c.derecha && 'celda-derecha', c.principal && 'celda-principal'].filter(Boolean).join(' ') ||
                          undefined
                        }
                      >
                        {c.celda(fila)}
                      </td>
                    ))}
                  </tr>
                );
              })}
            </tbody>
          </table>
          {pie !== undefined && <div className="tabla-pie">{pie}</div>}
        </div>
      )}
    </div>
  );
}
