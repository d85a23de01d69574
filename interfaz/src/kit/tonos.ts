export type Tono = 'verde' | 'ambar' | 'rojo' | 'gris' | 'azul' | 'violeta';

/** Clase que fija las variables de color del tono (texto, punto, borde y fondo). */
export function claseTono(tono: Tono): string {
  return `tono-${tono}`;
}
