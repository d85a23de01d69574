// Regla del PIN y constantes del bloqueo por intentos.

/** Fallos seguidos que bloquean al usuario en esta computadora. */
export const INTENTOS_ANTES_DE_BLOQUEO = 5;
/** Duración del bloqueo: 5 minutos. */
export const BLOQUEO_PIN_MS = 300_000;

const ASCENDENTE = '0123456789012';
const DESCENDENTE = '2109876543210';

/**
 * Cuatro dígitos ASCII que no sean fáciles de adivinar: ni cuatro iguales ni
 * una corrida de cuatro seguidos, contando el paso de 9 a 0 (7890, 2109).
 */
export function esPinValido(pin: string): boolean {
  if (!/^[0-9]{4}$/.test(pin)) return false;
  if (pin === pin[0]!.repeat(4)) return false;
  return !ASCENDENTE.includes(pin) && !DESCENDENTE.includes(pin);
}
