// Cada venta guardada se avisa a quien muestra algo que ella cambia y sigue
// montado debajo de la terminal (la lista de cotizaciones, que la venta de una
// deja vendida). Sin oyentes no pasa nada; un oyente que falla no toca la venta.

export interface VentaAvisada {
  negocioId: string;
  /** La cotización que la venta deja vendida, si vino de una. */
  cotizacionId: string | null;
}

type Oyente = (venta: VentaAvisada) => void;
const oyentes = new Set<Oyente>();

/** Escucha las ventas que se guarden; devuelve con qué dejar de escuchar. */
export function alGuardarseVenta(oyente: Oyente): () => void {
  oyentes.add(oyente);
  return () => {
    oyentes.delete(oyente);
  };
}

export function avisarVentaGuardada(venta: VentaAvisada): void {
  for (const oyente of [...oyentes]) {
    try {
      oyente(venta);
    } catch (error) {
      console.error('Falló quien escuchaba las ventas guardadas', error);
    }
  }
}
