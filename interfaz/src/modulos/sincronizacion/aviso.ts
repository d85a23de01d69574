// El aviso del estado de la subida que se ve en el menú, la cuenta, el panel
// de acceso y la pantalla de sincronización.
import type { ResumenCola } from './repositorio';
import type { EstadoSincronizacion } from './programador';

export interface AvisoSincronizacion {
  tono: 'bien' | 'enviando' | 'aviso' | 'problema';
  titulo: string;
  detalle: string | null;
}

const cambios = (n: number) => `${n} ${n === 1 ? 'cambio' : 'cambios'}`;

export function avisoSincronizacion(
  resumen: ResumenCola | null,
  estado: EstadoSincronizacion | null,
  haySesion: boolean,
  internet: boolean,
): AvisoSincronizacion {
  if (resumen === null) return { tono: 'enviando', titulo: 'Revisando tus datos…', detalle: null };
  const { pendientes, rechazados } = resumen;
  if (rechazados > 0) return { tono: 'problema', titulo: `${cambios(rechazados)} con problema`, detalle: 'Llama a soporte' };
  if (!haySesion) {
    return {
      tono: 'aviso',
      titulo: 'Sin respaldo en la nube',
      detalle: pendientes > 0 ? `${cambios(pendientes)} por subir. Entra con tu correo.` : 'Entra con tu correo.',
    };
  }
  if (pendientes === 0) return { tono: 'bien', titulo: 'Todo guardado y sincronizado', detalle: null };
  const ultimo = estado?.ultimo?.tipo;
  if (!internet || ultimo === 'sin_conexion') return { tono: 'aviso', titulo: 'Sin internet', detalle: `${cambios(pendientes)} por subir` };
  if (ultimo === 'error' || ultimo === 'servidor_ocupado' || ultimo === 'sin_sesion') {
    return { tono: 'aviso', titulo: 'Sin conexión al servidor', detalle: `${cambios(pendientes)} por subir` };
  }
  return { tono: 'enviando', titulo: `Subiendo ${cambios(pendientes)}…`, detalle: null };
}
