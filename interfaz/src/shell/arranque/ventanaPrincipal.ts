// La ventana principal arranca oculta; se muestra una sola vez, cuando ya hay
// algo que ver (o un error de la base), y nunca se vuelve a ocultar.
import { ventanaActual } from '../../plataforma';

export function crearMostrarVentana(mostrar: () => Promise<void>): () => void {
  let mostrada = false;
  return () => {
    if (mostrada) return;
    mostrada = true;
    mostrar().catch((error: unknown) => console.error('No se pudo mostrar la ventana', error));
  };
}

export const mostrarVentanaPrincipal = crearMostrarVentana(() => ventanaActual().mostrar());
