// Navegación entre opciones del menú, vista desde una pantalla.

/** Lo que el marco de la aplicación suma al contexto para abrir otra opción. */
export interface Navegacion {
  abrirOpcion?: (moduloId: string, opcion: string, ...resto: never[]) => void;
  puedeAbrir?: (moduloId: string, opcion: string) => boolean;
}

/** Si la pantalla puede llevar a otra opción: hay navegación y el usuario puede abrirla. */
export function puedeAbrirOpcion(contexto: Navegacion, moduloId: string, opcion: string): boolean {
  return contexto.abrirOpcion !== undefined && (contexto.puedeAbrir?.(moduloId, opcion) ?? true);
}
