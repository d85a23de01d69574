// Los mosaicos de la terminal. En cada tecla de la búsqueda solo se dibuja lo que
// cambió: cada mosaico se vuelve a dibujar si cambia su producto, su paquete o la
// lista de precios, y sus textos se arman una vez por producto.
import { memo, useCallback, useLayoutEffect, useRef } from 'react';
import type { KeyboardEvent as EventoTeclaReact, RefObject } from 'react';
import { formatearCantidad, formatearPesos } from '../../../nucleo';
import { precioMostrado, type ComboTerminal, type Encontrado } from '../terminal/catalogo';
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
  return (
    <>
      <div className="terminal-mosaicos" ref={rejilla} data-busqueda={busqueda}>
        {combos.map((c) => (
          <MosaicoCombo key={c.id} combo={c} alAgregar={alAgregarCombo} alTecla={alTecla} />
        ))}
        {encontrados.map((r) => (
          <Mosaico
            key={`${r.producto.id}:${r.presentacion?.id ?? ''}`}
            producto={r.producto}
            presentacion={r.presentacion}
            listaPreciosId={listaPreciosId}
            alAgregar={alAgregar}
            alTecla={alTecla}
          />
        ))}
      </div>
      {total > maximo && (
        <p className="terminal-mas">
          Se muestran {maximo} de {total}. Escribe para encontrar los demás.
        </p>
      )}
    </>
  );
});
