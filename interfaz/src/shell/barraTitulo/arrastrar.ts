import { ventanaActual } from '../../plataforma/ventana';

export const textoFalloVentana = 'No se pudo mover o cambiar la ventana';

// Pulsar dentro de un control no mueve la ventana: el control se queda con el clic.
const controles = 'button, a, input, select, textarea, label, [role="button"], [role="menu"], [role="listbox"]';

interface PulsacionRaton {
  button: number;
  detail: number;
  target: EventTarget | null;
}

/** Registra el fallo de una operación de la ventana; no se hace nada más con él. */
export function operarVentana(operacion: () => Promise<unknown>): void {
  try {
    operacion().catch((error: unknown) => console.error(textoFalloVentana, error));
  } catch (error) {
    console.error(textoFalloVentana, error);
  }
}

/** Manejador de mousedown de la franja de título y de la barra superior: mover o, con doble clic, maximizar. */
export function arrastrarVentana(evento: PulsacionRaton): void {
  if (evento.button !== 0) return;
  const objetivo = evento.target;
  if (objetivo instanceof Element && objetivo.closest(controles)) return;
  if (evento.detail === 2) operarVentana(() => ventanaActual().alternarMaximizar());
  else operarVentana(() => ventanaActual().arrastrar());
}
