// El pulso del cajón que mandan las pantallas al mover efectivo, sin esperar respuesta.
import type { Contexto } from '../../../contexto';
import { abrirCajonSinEsperar } from '../acciones';

export function pulsoCajon(contexto: Pick<Contexto, 'adaptador' | 'abrirCajon'>): void {
  if (contexto.abrirCajon) contexto.abrirCajon();
  else abrirCajonSinEsperar(contexto.adaptador);
}
