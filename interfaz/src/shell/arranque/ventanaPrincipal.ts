// La ventana principal arranca oculta; se muestra una sola vez, cuando ya hay
// algo que ver (o un error de la base), y nunca se vuelve a ocultar.
import { ventanaActual } from '../../plataforma';

let mostrada = false;

export function mostrarVentanaPrincipal(): void {
  if (mostrada) return;
  mostrada = true;
  ventanaActual()
    .mostrar()
    .catch((error: unknown) => console.error('No se pudo mostrar la ventana', error));
}
