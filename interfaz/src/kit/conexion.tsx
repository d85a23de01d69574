import { useSyncExternalStore } from 'react';
import { TextoEstado } from './presentacion';

/** Bandera de conexión de la plataforma. */
export function estaEnLinea(): boolean {
  return typeof navigator === 'undefined' ? true : navigator.onLine;
}

function suscribirConexion(avisar: () => void): () => void {
  window.addEventListener('online', avisar);
  window.addEventListener('offline', avisar);
  return () => {
    window.removeEventListener('online', avisar);
    window.removeEventListener('offline', avisar);
  };
}

/** Sigue la bandera de conexión y sus eventos. */
export function usarEnLinea(): boolean {
  return useSyncExternalStore(suscribirConexion, estaEnLinea, () => true);
}

export function EstadoConexion() {
  const enLinea = usarEnLinea();
  return enLinea ? (
    <TextoEstado tono="verde">En línea</TextoEstado>
  ) : (
    <TextoEstado tono="ambar">Sin internet: puedes vender igual</TextoEstado>
  );
}
