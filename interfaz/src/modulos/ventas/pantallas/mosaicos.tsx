// Los mosaicos de la terminal. En cada tecla de la búsqueda solo se dibuja lo que
// cambió: cada mosaico se vuelve a dibujar si cambia su producto, su paquete o la
// lista de precios, y sus textos se arman una vez por producto. De la rejilla se
// ponen solo los renglones a la vista y uno más; los demás, al bajar hasta ellos.
import { memo, useCallback, useDeferredValue, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import type { KeyboardEvent as EventoTeclaReact, RefObject } from 'react';
import { formatearCantidad, formatearPesos } from '../../../nucleo';
import type { Promocion } from '../../precios';
import { buscarCombos, buscarMosaicos, maxProductosMostrados, precioMostrado, type CatalogoTerminal, type ComboTerminal, type Encontrado } from '../terminal/catalogo';
import type { PresentacionTerminal, ProductoTerminal } from '../terminal/tipos';

/** Una función que no cambia entre dibujos y llama siempre a la última que se le dio. */
export function usarFuncionEstable<A extends unknown[], R>(f: (...a: A) => R): (...a: A) => R {
  const ultima = useRef(f);
  useLayoutEffect(() => {
    ultima.current = f;
  });
  return useCallback((...a: A) => ultima.current(...a), []);
}

export function textoExistencia(p: ProductoTerminal): { texto: string; tono: string } {
  if (p.existenciaMilesimas <= 0) return { texto: 'Agotado', tono: 'rojo' };
  const texto = `${formatearCantidad(p.existenciaMilesimas)} ${p.unidadAbreviatura ?? 'pza'}`;
  if (p.minimoMilesimas !== null && p.existenciaMilesimas <= p.minimoMilesimas) return { texto, tono: 'ambar' };
  return { texto, tono: 'gris' };
}

interface TextosMosaico {
  precio: string;
  existencia: string;
  claseExistencia: string;
}

// Por producto (el objeto cambia cuando cambia su existencia): sus textos por paquete y lista.
const textosPorProducto = new WeakMap<ProductoTerminal, Map<string, TextosMosaico>>();

/** Los textos de un mosaico, armados una sola vez por producto, paquete y lista de precios. */
export function textosMosaico(producto: ProductoTerminal, presentacion: PresentacionTerminal | null, listaPreciosId: string | null): TextosMosaico {
  let porClave = textosPorProducto.get(producto);
  if (!porClave) {
    porClave = new Map();
    textosPorProducto.set(producto, porClave);
  }
  const clave = `${presentacion?.id ?? ''}\n${listaPreciosId ?? ''}`;
  let textos = porClave.get(clave);
  if (!textos) {
    const ex = textoExistencia(producto);
    textos = {
      precio: formatearPesos(precioMostrado(producto, presentacion, listaPreciosId)),
      existencia: ex.texto,
      claseExistencia: `terminal-existencia terminal-tono-${ex.tono}`,
    };
    porClave.set(clave, textos);
  }
  return textos;
}

type AlTecla = (e: EventoTeclaReact<HTMLButtonElement>) => void;

const Mosaico = memo(function Mosaico({
  producto,
  presentacion,
  listaPreciosId,
  alAgregar,
  alTecla,
}: {
  producto: ProductoTerminal;
  presentacion: PresentacionTerminal | null;
  listaPreciosId: string | null;
  alAgregar: (e: Encontrado) => void;
  alTecla: AlTecla;
}) {
  const t = textosMosaico(producto, presentacion, listaPreciosId);
  return (
    <button type="button" className="terminal-mosaico" data-mosaico="" onKeyDown={alTecla} onClick={() => alAgregar({ producto, presentacion })}>
      {presentacion && <span className="terminal-mosaico-paquete">{presentacion.nombre}</span>}
      <span className="terminal-mosaico-nombre">{producto.nombre}</span>
      <span className="terminal-mosaico-precio">{t.precio}</span>
      <span className={t.claseExistencia}>{t.existencia}</span>
    </button>
  );
});

const MosaicoCombo = memo(function MosaicoCombo({ combo, alAgregar, alTecla }: { combo: ComboTerminal; alAgregar: (c: ComboTerminal) => void; alTecla: AlTecla }) {
  return (
    <button type="button" className="terminal-mosaico terminal-mosaico-combo" data-mosaico="" onKeyDown={alTecla} onClick={() => alAgregar(combo)}>
      <span className="terminal-mosaico-paquete">Combo</span>
      <span className="terminal-mosaico-nombre">{combo.nombre}</span>
      <span className="terminal-mosaico-precio">{combo.precioCentavos !== null ? formatearPesos(combo.precioCentavos) : ''}</span>
    </button>
  );
});

export interface PropsRejilla {
  rejilla: RefObject<HTMLDivElement | null>;
  /** El texto que ya muestran los mosaicos. */
  busqueda: string;
  combos: readonly ComboTerminal[];
  encontrados: readonly Encontrado[];
  total: number;
  maximo: number;
  listaPreciosId: string | null;
  alAgregar: (e: Encontrado) => void;
  alAgregarCombo: (c: ComboTerminal) => void;
  alTecla: AlTecla;
}

// El alto menor de un renglón de la rejilla (mosaico de 86 px y 8 de separación): con él
// se calculan de más renglones, nunca de menos.
const altoRenglon = 94;

/** Cuántos mosaicos caben desde arriba de la rejilla hasta abajo de lo que se ve, más un renglón; null sin medidas. */
function mosaicosALaVista(rejilla: HTMLElement): { cuantos: number; columnas: number } | null {
  const zona = rejilla.parentElement;
  if (!zona || zona.clientHeight === 0) return null;
  const columnas = getComputedStyle(rejilla).gridTemplateColumns.split(' ').filter((c) => c.endsWith('px')).length;
  if (columnas === 0) return null;
  const arriba = rejilla.getBoundingClientRect().top - zona.getBoundingClientRect().top;
  const renglones = Math.max(0, Math.ceil((zona.clientHeight - arriba) / altoRenglon)) + 1;
  return { cuantos: renglones * columnas, columnas };
}

export const RejillaMosaicos = memo(function RejillaMosaicos({
  rejilla,
  busqueda,
  combos,
  encontrados,
  total,
  maximo,
  listaPreciosId,
  alAgregar,
  alAgregarCombo,
  alTecla,
}: PropsRejilla) {
  // Sin medidas (antes de maquetar) se ponen todos.
  const [vista, setVista] = useState<{ cuantos: number; columnas: number } | null>(null);
  const medir = useCallback(() => {
    const r = rejilla.current;
    const m = r ? mosaicosALaVista(r) : null;
    setVista((v) => (v?.cuantos === m?.cuantos && v?.columnas === m?.columnas ? v : m));
  }, [rejilla]);
  useLayoutEffect(medir, [medir]);
  // Tras cada cambio, ya pintado: si algo de arriba cambió de alto, cabe otro número de renglones.
  useEffect(() => {
    const pedido = requestAnimationFrame(medir);
    return () => cancelAnimationFrame(pedido);
  });
  useEffect(() => {
    const zona = rejilla.current?.parentElement;
    let pedido = 0;
    const pedir = () => {
      cancelAnimationFrame(pedido);
      pedido = requestAnimationFrame(medir);
    };
    zona?.addEventListener('scroll', pedir, { passive: true });
    window.addEventListener('resize', pedir);
    return () => {
      cancelAnimationFrame(pedido);
      zona?.removeEventListener('scroll', pedir);
      window.removeEventListener('resize', pedir);
    };
  }, [rejilla, medir]);
  const lugares = Math.max(0, (vista?.cuantos ?? Number.POSITIVE_INFINITY) - combos.length);
  const puestos = lugares < encontrados.length ? encontrados.slice(0, lugares) : encontrados;
  const faltan = encontrados.length - puestos.length;
  const columnas = vista?.columnas ?? 1;
  // Con las flechas hacia abajo desde el último renglón puesto, primero se pone el siguiente.
  const teclaEnRejilla = usarFuncionEstable((e: EventoTeclaReact<HTMLButtonElement>) => {
    if (e.key === 'ArrowDown' && faltan > 0) {
      const todos = rejilla.current?.querySelectorAll('[data-mosaico]');
      const i = todos ? Array.prototype.indexOf.call(todos, e.currentTarget) : -1;
      if (todos && i >= todos.length - columnas) flushSync(() => setVista((v) => (v ? { ...v, cuantos: v.cuantos + v.columnas } : v)));
    }
    alTecla(e);
  });
  return (
    <>
      <div className="terminal-mosaicos" ref={rejilla} data-busqueda={busqueda}>
        {combos.map((c) => (
          <MosaicoCombo key={c.id} combo={c} alAgregar={alAgregarCombo} alTecla={teclaEnRejilla} />
        ))}
        {puestos.map((r) => (
          <Mosaico
            key={`${r.producto.id}:${r.presentacion?.id ?? ''}`}
            producto={r.producto}
            presentacion={r.presentacion}
            listaPreciosId={listaPreciosId}
            alAgregar={alAgregar}
            alTecla={teclaEnRejilla}
          />
        ))}
      </div>
      {/* Lo que ocuparían los que faltan, para que la barra y el aviso de abajo no brinquen. */}
      {faltan > 0 && <div aria-hidden="true" style={{ height: Math.ceil(faltan / columnas) * altoRenglon }} />}
      {total > maximo && (
        <p className="terminal-mas">
          Se muestran {maximo} de {total}. Escribe para encontrar los demás.
        </p>
      )}
    </>
  );
});

export interface PropsZona {
  rejilla: RefObject<HTMLDivElement | null>;
  catalogo: CatalogoTerminal;
  /** Lo escrito en la búsqueda, al momento. */
  busqueda: string;
  categoria: string | null;
  promociones: readonly Promocion[];
  hoy: string;
  listaPreciosId: string | null;
  alAgregar: (e: Encontrado) => void;
  alAgregarCombo: (c: ComboTerminal) => void;
  alTecla: AlTecla;
}

/**
 * La búsqueda hecha mosaicos. Los mosaicos siguen a la búsqueda sin frenar la escritura (el
 * lector teclea el código de corrido): con cada tecla la terminal solo pone la letra, y la
 * búsqueda y los mosaicos se dibujan aparte, sin volver a dibujar la terminal.
 */
export const ZonaMosaicos = memo(function ZonaMosaicos({ catalogo, busqueda, categoria, promociones, hoy, ...resto }: PropsZona) {
  const diferida = useDeferredValue(busqueda);
  const resultados = useMemo(() => buscarMosaicos(catalogo, diferida, categoria, maxProductosMostrados), [catalogo, diferida, categoria]);
  const combos = useMemo(() => buscarCombos(promociones, diferida, hoy), [promociones, diferida, hoy]);
  return <RejillaMosaicos {...resto} busqueda={diferida} combos={combos} encontrados={resultados.encontrados} total={resultados.total} maximo={maxProductosMostrados} />;
});
