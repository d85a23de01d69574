import { isValidElement, memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { KeyboardEvent, MouseEvent, ReactNode } from 'react';
import { observeElementRect, useVirtualizer, type Rect, type Virtualizer } from '@tanstack/react-virtual';
import { indiceConTecla } from './teclas';
import './tabla.css';

export interface ColumnaTabla<F> {
  /** Texto del encabezado; también es la clave de la columna. */
  titulo: string;
  ancho?: string | number;
  /**
   * Alineada a la derecha y sin cortar líneas. Sin decirlo, una columna cuyas celdas son importes
   * ("$1,234.50", "-$3.00") se alinea a la derecha sola; `false` la deja a la izquierda.
   */
  derecha?: boolean;
  /** Celdas en negritas. */
  principal?: boolean;
  /**
   * La celda lleva un control propio (un menú, un botón): sus clics, también los de lo que abra
   * fuera de la fila, no eligen la fila. Sus teclas no hace falta: la fila solo atiende las suyas.
   */
  control?: boolean;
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
  /**
   * Las filas no guardan nada propio (ni campos ni estado): cuando la lista cambia, cada renglón
   * montado se reusa para la fila que queda en su lugar en vez de crear otro. Al escribir en la
   * búsqueda el navegador solo cambia textos y no arma renglones nuevos.
   */
  reusarFilas?: boolean;
}

/** Desde cuántas filas se montan sólo las que se ven: las listas cortas conservan su altura natural. */
export const FILAS_SIN_VENTANA = 100;
/** Alto fijo de cada fila en la ventana (el mismo que impone tabla.css). */
export const ALTO_FILA = 38;
/** Filas que se revisan para saber si una columna es de importes. */
const FILAS_MUESTRA = 30;

// Un importe como lo escribe formatearPesos, con signo o sin él; la raya es "sin dato".
const IMPORTE = /^[+\-−]?\s?\$\s?\d{1,3}(,\d{3})*(\.\d{2})?$/;
const SIN_DATO = /^(—|-|–)?$/;

/** El texto que se ve de una celda, si se puede saber sin pintarla. */
function textoDeCelda(nodo: ReactNode, fondo = 0): string | null {
  if (nodo === null || nodo === undefined || typeof nodo === 'boolean') return '';
  if (typeof nodo === 'string' || typeof nodo === 'number') return String(nodo);
  if (fondo > 4) return null;
  if (Array.isArray(nodo)) {
    let texto = '';
    for (const n of nodo as ReactNode[]) {
      const t = textoDeCelda(n, fondo + 1);
      if (t === null) return null;
      texto += t;
    }
    return texto;
  }
  if (isValidElement<{ children?: ReactNode }>(nodo) && typeof nodo.type === 'string') return textoDeCelda(nodo.props.children, fondo + 1);
  return null;
}

/** Si las celdas de la muestra son importes (alguno, y el resto vacíos o "—"). */
export function columnaDeImportes<F>(columna: ColumnaTabla<F>, filas: readonly F[]): boolean {
  let alguno = false;
  for (const fila of filas.slice(0, FILAS_MUESTRA)) {
    const texto = textoDeCelda(columna.celda(fila));
    if (texto === null) return false;
    const limpio = texto.trim();
    if (IMPORTE.test(limpio)) alguno = true;
    else if (!SIN_DATO.test(limpio)) return false;
  }
  return alguno;
}
/** Filas montadas arriba y abajo de las visibles, para que las flechas y la rueda no encuentren huecos. */
const FILAS_EXTRA = 5;
/** Sin medidas (sin diseño, o antes del primer pintado) se supone una ventana de este tamaño. */
const RECT_RESPALDO: Rect = { width: 1024, height: 720 };

// El alto máximo de la ventana de filas: lo que queda de la pantalla bajo el marco, y nunca menos
// que el mínimo. Su estilo y la medida de antes de pintar salen de los mismos números.
const VENTANA_MINIMA_REM = 18;
const VENTANA_MARGEN_REM = 16;
const ESTILO_VENTANA = { maxHeight: `max(${VENTANA_MINIMA_REM}rem, calc(100vh - ${VENTANA_MARGEN_REM}rem))` } as const;

/**
 * El alto que tendrá la ventana (el de `ESTILO_VENTANA`): con él la primera pintada ya monta las
 * filas que caben y no se rehace al medir la ventana de verdad.
 */
function rectInicial(): Rect {
  const rem = parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
  const alto = Math.max(VENTANA_MINIMA_REM * rem, window.innerHeight - VENTANA_MARGEN_REM * rem);
  // Redondeada como la medida de la ventana (clientHeight): con los decimales cabría una fila más
  // que al medir se quita otra vez.
  return alto > 0 ? { width: window.innerWidth, height: Math.round(alto) } : RECT_RESPALDO;
}

function observarConRespaldo(instancia: Virtualizer<HTMLDivElement, Element>, cb: (r: Rect) => void) {
  return observeElementRect(instancia, (r) => cb(r.height > 0 ? r : RECT_RESPALDO));
}

interface PropsRenglon<F> {
  fila: F;
  indice: number;
  columnas: readonly ColumnaTabla<F>[];
  clases: readonly (string | undefined)[];
  marcada: boolean;
  elegible: boolean;
  enVentana: boolean;
  conTab: boolean;
  alElegir: (fila: F) => void;
  alTecla: (e: KeyboardEvent<HTMLTableRowElement>, fila: F, indice: number) => void;
}

// En la celda y no en una envoltura del control: un elemento menos en cada fila.
const SOLO_DEL_CONTROL = { onClick: (e: MouseEvent) => e.stopPropagation() } as const;

// Una fila se vuelve a pintar solo si cambia lo suyo: al escribir en la búsqueda las que siguen
// montadas con el mismo producto, lugar y columnas se quedan como están.
function RenglonTabla<F>({ fila, indice, columnas, clases, marcada, elegible, enVentana, conTab, alElegir, alTecla }: PropsRenglon<F>) {
  return (
    <tr
      data-indice={indice}
      className={marcada ? 'fila-elegida' : undefined}
      aria-selected={elegible ? marcada : undefined}
      aria-rowindex={enVentana ? indice + 2 : undefined}
      tabIndex={elegible ? (conTab ? 0 : -1) : undefined}
      onClick={elegible ? () => alElegir(fila) : undefined}
      onKeyDown={elegible ? (e) => alTecla(e, fila, indice) : undefined}
    >
      {columnas.map((c, n) => (
        <td key={c.titulo} className={clases[n]} {...(c.control ? SOLO_DEL_CONTROL : {})}>
          {c.celda(fila)}
        </td>
      ))}
    </tr>
  );
}
const Renglon = memo(RenglonTabla) as typeof RenglonTabla;

export function Tabla<F>({ columnas, filas, claveFila, barra, pie, vacio, alElegir, elegida, reusarFilas = false }: PropsTabla<F>) {
  const cuerpo = useRef<HTMLTableSectionElement>(null);
  const desplazable = useRef<HTMLDivElement>(null);
  // Fila que debe recibir el foco en cuanto la ventana la monte.
  const focoPendiente = useRef<number | null>(null);
  const elegible = alElegir !== undefined;
  const enVentana = filas.length > FILAS_SIN_VENTANA;
  // Una lista entra en ventana también ya montada (llegan sus filas, se suelta una búsqueda) y la
  // ventana parte otra vez de esta medida: se toma cada vez que entra, no solo al montar.
  const rect = useMemo(() => (enVentana ? rectInicial() : RECT_RESPALDO), [enVentana]);

  // La primera pintada monta solo las filas que caben en la ventana: las de más, que nadie ve todavía,
  // entran en cuanto la lista quedó en pantalla (dos cuadros después) y ya no se van.
  const [conExtra, setConExtra] = useState(false);
  useEffect(() => {
    if (!enVentana || conExtra) return;
    let cuadro = requestAnimationFrame(() => {
      cuadro = requestAnimationFrame(() => setConExtra(true));
    });
    return () => cancelAnimationFrame(cuadro);
  }, [enVentana, conExtra]);

  const ventana = useVirtualizer({
    count: filas.length,
    getScrollElement: () => desplazable.current,
    estimateSize: () => ALTO_FILA,
    overscan: conExtra ? FILAS_EXTRA : 0,
    initialRect: rect,
    observeElementRect: observarConRespaldo,
    enabled: enVentana,
  });

  function renglonMontado(indice: number): HTMLTableRowElement | null {
    return cuerpo.current?.querySelector<HTMLTableRowElement>(`tr[data-indice="${String(indice)}"]`) ?? null;
  }

  function enfocarRenglon(indice: number) {
    const montado = renglonMontado(indice);
    if (montado) {
      montado.focus();
      return;
    }
    focoPendiente.current = indice;
    ventana.scrollToIndex(indice, { align: 'auto' });
  }

  useLayoutEffect(() => {
    const pendiente = focoPendiente.current;
    if (pendiente === null) return;
    const montado = renglonMontado(pendiente);
    if (montado) {
      focoPendiente.current = null;
      montado.focus();
    }
  });

  // Las filas reciben manejadores que no cambian entre pintadas (así una fila que sigue igual no se vuelve
  // a pintar) y que usan lo más reciente: las filas de ahora y quien elige.
  const ultimo = useRef({ alPulsarRenglon, alElegir });
  useLayoutEffect(() => {
    ultimo.current = { alPulsarRenglon, alElegir };
  });
  const alTecla = useCallback((e: KeyboardEvent<HTMLTableRowElement>, fila: F, indice: number) => ultimo.current.alPulsarRenglon(e, fila, indice), []);
  const alElegirFila = useCallback((fila: F) => ultimo.current.alElegir?.(fila), []);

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

  // Se decide con la muestra de las primeras filas; las clases de cada celda salen de ahí.
  const aLaDerecha = useMemo(() => columnas.map((c) => c.derecha ?? columnaDeImportes(c, filas)), [columnas, filas]);
  // Por una cadena y no por la lista: si la alineación no cambió, las filas reciben las mismas clases.
  const derechas = aLaDerecha.map((d) => (d ? '1' : '0')).join('');
  const clases = useMemo(
    () =>
      columnas.map((c, n) => [derechas[n] === '1' && 'celda-derecha', c.principal && 'celda-principal'].filter(Boolean).join(' ') || undefined),
    [columnas, derechas],
  );

  const indiceElegida = elegida == null ? -1 : filas.findIndex((f) => claveFila(f) === elegida);

  const visibles = enVentana ? ventana.getVirtualItems() : null;
  const indices = visibles ? visibles.map((v) => v.index) : filas.map((_, i) => i);
  const antes = visibles?.[0]?.start ?? 0;
  const despues = visibles ? Math.max(0, ventana.getTotalSize() - (visibles.at(-1)?.end ?? 0)) : 0;
  // La fila que entra con Tab: la elegida, o la primera montada si la elegida quedó fuera de la ventana.
  const conTab = indices.includes(Math.max(0, indiceElegida)) ? Math.max(0, indiceElegida) : (indices[0] ?? 0);

  const relleno = (alto: number, clave: string) =>
    alto > 0 ? (
      <tr key={clave} aria-hidden="true" className="tabla-relleno" style={{ height: alto }}>
        <td colSpan={columnas.length} />
      </tr>
    ) : null;

  return (
    <div className={enVentana ? 'tabla-marco tabla-marco-ventana' : 'tabla-marco'}>
      {barra !== undefined && (
        <div className="tabla-barra" onKeyDown={alPulsarBarra}>
          {barra}
        </div>
      )}
      {filas.length === 0 && vacio !== undefined ? (
        <div className="tabla-vacia">{vacio}</div>
      ) : (
        <div className="tabla-desplazable">
          <div ref={desplazable} className={enVentana ? 'tabla-ventana' : undefined} style={enVentana ? ESTILO_VENTANA : undefined}>
            <table className={['tabla', elegible && 'tabla-elegible', enVentana && 'tabla-fija'].filter(Boolean).join(' ')}>
              <thead>
                <tr>
                  {columnas.map((c, n) => (
                    <th
                      key={c.titulo}
                      scope="col"
                      className={aLaDerecha[n] ? 'celda-derecha' : undefined}
                      style={c.ancho !== undefined ? { width: c.ancho } : undefined}
                    >
                      {c.titulo}
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody ref={cuerpo}>
                {relleno(antes, 'relleno-antes')}
                {indices.map((i) => {
                  const fila = filas[i] as F;
                  const clave = claveFila(fila);
                  return (
                    <Renglon<F>
                      key={reusarFilas ? i : clave}
                      fila={fila}
                      indice={i}
                      columnas={columnas}
                      clases={clases}
                      marcada={elegida != null && clave === elegida}
                      elegible={elegible}
                      enVentana={enVentana}
                      conTab={i === conTab}
                      alElegir={alElegirFila}
                      alTecla={alTecla}
                    />
                  );
                })}
                {relleno(despues, 'relleno-despues')}
              </tbody>
            </table>
          </div>
          {pie !== undefined && <div className="tabla-pie">{pie}</div>}
        </div>
      )}
    </div>
  );
}
