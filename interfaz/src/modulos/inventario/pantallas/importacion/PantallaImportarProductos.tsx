// "Importar productos": traer el catálogo desde una hoja de cálculo.
import type { Contexto } from '../../../../contexto';

export interface PropsImportarProductos {
  contexto: Contexto;
  // Vuelve a la lista de productos, que se recarga.
  alVolver: () => void;
}

export function PantallaImportarProductos(_props: PropsImportarProductos) {
  return <p>Esta pantalla todavía no está lista.</p>;
}
