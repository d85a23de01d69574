// Piezas que comparten las secciones del editor de un producto.
import type { KeyboardEvent, ReactNode } from 'react';
import { formatearPesos, textoPorcentaje } from '../../../nucleo';
import type { EstadoFormularioProducto, ResumenFormularioProducto } from '../formularioProducto';
import type { Ganancia } from '../reglas';
import type { ListaPrecios } from '../tipos';

export interface UnidadEditor {
  id: string;
  nombre: string;
  abreviatura: string;
  permiteFraccion: boolean;
}

export interface CatalogosEditor {
  unidades: readonly UnidadEditor[];
  categorias: readonly { id: string; nombre: string }[];
  listas: readonly Pick<ListaPrecios, 'id' | 'nombre'>[];
  ivaPuntosBase: number;
}

/** Lo que toda sección recibe del editor: el estado, sus errores y cómo se nombra la unidad. */
export interface PropsSeccionProducto {
  estado: EstadoFormularioProducto;
  errores: Readonly<Record<string, string>>;
  resumen: ResumenFormularioProducto;
  cambiar: (cambios: Partial<EstadoFormularioProducto>) => void;
  cambiarCaja: (cambios: Partial<EstadoFormularioProducto['caja']>) => void;
  unidad: UnidadEditor | null;
  /** "pieza", "kilo"...: como se dice una unidad en las frases. */
  palabra: string;
  plural: string;
  cuantas: string;
}

function textoPorcentajeGanancia(g: Ganancia): string | null {
  if (g.porcentajePuntosBase === null) return null;
  const p = g.porcentajePuntosBase;
  return `${p < 0 ? '-' : ''}${textoPorcentaje(Math.abs(p))}%`;
}

export function AvisoGanancia({ ganancia, por, sinCosto }: { ganancia: Ganancia | null; por: string; sinCosto: string }) {
  let contenido: ReactNode;
  if (ganancia === null) contenido = sinCosto;
  else if (ganancia.gananciaCentavos < 0)
    contenido = (
      <>
        Pierdes {formatearPesos(-ganancia.gananciaCentavos)} por <strong>{por}</strong>. Lo vendes abajo de lo que te cuesta.
      </>
    );
  else if (ganancia.gananciaCentavos === 0) contenido = 'No ganas nada: lo vendes a lo que te cuesta.';
  else {
    const porcentaje = textoPorcentajeGanancia(ganancia);
    contenido = (
      <>
        Ganas {formatearPesos(ganancia.gananciaCentavos)} por <strong>{por}</strong>
        {porcentaje !== null && ` · ${porcentaje} sobre lo que te cuesta`}
      </>
    );
  }
  return <p className="producto-ganancia">{contenido}</p>;
}

export function GananciaCorta({ ganancia, sinCosto, vacio }: { ganancia: Ganancia | null; sinCosto: boolean; vacio: boolean }) {
  if (vacio) return null;
  let texto: string | null = null;
  if (ganancia === null) texto = sinCosto ? 'Sin costo: no se ve la ganancia.' : null;
  else if (ganancia.gananciaCentavos < 0) texto = `Pierdes ${formatearPesos(-ganancia.gananciaCentavos)}`;
  else if (ganancia.gananciaCentavos === 0) texto = 'No ganas';
  else {
    const porcentaje = textoPorcentajeGanancia(ganancia);
    texto = `Ganas ${formatearPesos(ganancia.gananciaCentavos)}${porcentaje !== null ? ` (${porcentaje})` : ''}`;
  }
  return texto === null ? null : <span className="producto-ganancia-corta">{texto}</span>;
}

export function CasillaConNota({
  marcada,
  alCambiar,
  titulo,
  nota,
}: {
  marcada: boolean;
  alCambiar: (marcada: boolean) => void;
  titulo: ReactNode;
  nota: ReactNode;
}) {
  return (
    <label className="casilla-con-nota">
      <input type="checkbox" checked={marcada} onChange={(e) => alCambiar(e.target.checked)} />
      <span>
        <strong>{titulo}</strong>
        <small>{nota}</small>
      </span>
    </label>
  );
}

// Un lector de códigos termina con Enter: aquí no debe enviar el formulario.
export const sinEnter = (e: KeyboardEvent) => {
  if (e.key === 'Enter') e.preventDefault();
};

