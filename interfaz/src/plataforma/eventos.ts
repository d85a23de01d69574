// Eventos entre ventanas. El host entrega un evento solo a las ventanas que lo escuchan; la
// ventana de registro puede avisar a una ventana pero no escuchar.
import { globalQuelma, operacion, type EventoHost } from './canal';

export type ManejadorEvento<T = unknown> = (datos: T, evento: { evento: string; origen: string }) => void;

const manejadores = new Map<string, Set<ManejadorEvento>>();

function repartir(e: EventoHost): void {
  for (const m of [...(manejadores.get(e.evento) ?? [])]) {
    try {
      m(e.datos, { evento: e.evento, origen: e.origen });
    } catch (error) {
      console.error('Falló un manejador del evento', e.evento, error);
    }
  }
}

function instalar(): void {
  const g = globalQuelma();
  if (g.__quelmaEvento !== repartir) g.__quelmaEvento = repartir;
}

/** Avisa a todas las ventanas que escuchan `evento`. */
export async function emitir(evento: string, datos?: unknown): Promise<void> {
  await operacion('evento:emitir', { evento, datos: datos ?? null });
}

/** Avisa solo a la ventana `etiqueta`. */
export async function emitirA(etiqueta: string, evento: string, datos?: unknown): Promise<void> {
  await operacion('evento:emitir_a', { etiqueta, evento, datos: datos ?? null });
}

/** Escucha `evento`; devuelve la función que deja de escucharlo. */
export async function escuchar<T = unknown>(evento: string, manejador: ManejadorEvento<T>): Promise<() => void> {
  instalar();
  await operacion('evento:escuchar', { evento });
  const m = manejador as ManejadorEvento;
  let lista = manejadores.get(evento);
  if (!lista) manejadores.set(evento, (lista = new Set()));
  lista.add(m);
  let activo = true;
  return () => {
    if (!activo) return;
    activo = false;
    lista.delete(m);
    if (lista.size === 0) manejadores.delete(evento);
    operacion('evento:dejar_de_escuchar', { evento }).catch(() => undefined);
  };
}
