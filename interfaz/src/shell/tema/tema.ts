// Elección del tema por computadora, guardada en el almacenamiento local de la vista web.

export type EleccionTema = 'claro' | 'oscuro' | 'sistema';
export type TemaEfectivo = 'claro' | 'oscuro';

export const claveTema = 'quelma.tema';
const consultaOscuro = '(prefers-color-scheme: dark)';

type Suscriptor = (eleccion: EleccionTema) => void;
const suscriptores = new Set<Suscriptor>();

function almacenLocal(): Pick<Storage, 'getItem' | 'setItem'> | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    // Con el almacenamiento bloqueado el acceso mismo lanza.
    return null;
  }
}

function esEleccion(valor: unknown): valor is EleccionTema {
  return valor === 'claro' || valor === 'oscuro' || valor === 'sistema';
}

/** La elección guardada; un valor ausente o desconocido cuenta como "claro". */
export function leerTema(almacen: Pick<Storage, 'getItem'> | null = almacenLocal()): EleccionTema {
  try {
    const valor = almacen?.getItem(claveTema);
    return esEleccion(valor) ? valor : 'claro';
  } catch {
    return 'claro';
  }
}

function sistemaOscuro(): boolean {
  try {
    return typeof matchMedia === 'function' && matchMedia(consultaOscuro).matches;
  } catch {
    return false;
  }
}

export function temaEfectivo(eleccion: EleccionTema): TemaEfectivo {
  if (eleccion === 'sistema') return sistemaOscuro() ? 'oscuro' : 'claro';
  return eleccion === 'oscuro' ? 'oscuro' : 'claro';
}

/** Pone el tema efectivo en el elemento raíz de la página. */
export function aplicarTema(eleccion: EleccionTema): void {
  document.documentElement.dataset.tema = temaEfectivo(eleccion);
}

/** Guarda la elección, la aplica y avisa a quienes la siguen. */
export function cambiarTema(eleccion: EleccionTema): void {
  try {
    almacenLocal()?.setItem(claveTema, eleccion);
  } catch (error) {
    console.error('No se pudo guardar el tema', error);
  }
  aplicarTema(eleccion);
  for (const avisar of [...suscriptores]) avisar(eleccion);
}

export function suscribirTema(avisar: Suscriptor): () => void {
  suscriptores.add(avisar);
  return () => {
    suscriptores.delete(avisar);
  };
}

let quitarEscucha: (() => void) | null = null;

/**
 * Aplica el tema guardado al arrancar la página, antes del primer dibujo, y
 * desde entonces vuelve a aplicar "sistema" cuando el escritorio cambia su
 * preferencia de oscuro. Devuelve la función que deja de escuchar.
 */
export function iniciarTema(): () => void {
  aplicarTema(leerTema());
  quitarEscucha?.();
  quitarEscucha = null;
  if (typeof matchMedia === 'function') {
    const consulta = matchMedia(consultaOscuro);
    const alCambiar = () => {
      // Se relee lo guardado: solo "sistema" sigue al escritorio.
      const eleccion = leerTema();
      if (eleccion === 'sistema') aplicarTema(eleccion);
    };
    consulta.addEventListener('change', alCambiar);
    quitarEscucha = () => consulta.removeEventListener('change', alCambiar);
  }
  return () => {
    quitarEscucha?.();
    quitarEscucha = null;
  };
}
