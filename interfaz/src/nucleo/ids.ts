// Ids UUID versión 7: 48 bits de milisegundos Unix, la versión, un contador
// de 42 bits (los 12 de rand_a y los 30 primeros de rand_b) y 32 bits al azar.
// El contador arranca al azar en cada milisegundo nuevo y sube de uno en uno
// dentro del mismo, así los ids de esta computadora se ordenan como se hicieron.

export type GeneradorId = () => string;

const BITS_CONTADOR = 42;
const TOPE_CONTADOR = 2 ** BITS_CONTADOR;
const DOS_A_30 = 2 ** 30;
const TOPE_MS = 2 ** 48;

export type FuenteAzar = (destino: Uint32Array) => void;

// Pedir azar al sistema cuesta lo mismo para 12 bytes que para 4 KiB: se pide por bloques
// grandes y se reparte, porque una venta grande hace cientos de ids seguidos.
const reserva = new Uint32Array(1024);
let usados = reserva.length;
const azarDelSistema: FuenteAzar = (destino) => {
  if (usados + destino.length > reserva.length) {
    globalThis.crypto.getRandomValues(reserva);
    usados = 0;
  }
  destino.set(reserva.subarray(usados, usados + destino.length));
  usados += destino.length;
};

function hex(valor: number, digitos: number): string {
  return valor.toString(16).padStart(digitos, '0');
}

/**
 * Hace un generador con su propio reloj y azar; la aplicación usa el de
 * `Date.now` y `crypto.getRandomValues`.
 */
export function crearGeneradorId(ahora: () => number = Date.now, azar: FuenteAzar = azarDelSistema): GeneradorId {
  let ultimoMs = -1;
  let contador = 0;
  const bloque = new Uint32Array(3);

  return () => {
    azar(bloque);
    const alto = bloque[0] ?? 0;
    const bajo = bloque[1] ?? 0;
    const cola = bloque[2] ?? 0;
    const ms = Math.floor(ahora());
    if (ms > ultimoMs) {
      ultimoMs = ms;
      contador = (alto & 0x3ff) * 2 ** 32 + bajo;
    } else {
      // Mismo milisegundo, o el reloj se atrasó: se sigue subiendo sobre el
      // último instante usado para no romper el orden.
      contador += 1;
      if (contador >= TOPE_CONTADOR) {
        ultimoMs += 1;
        contador = (alto & 0x3ff) * 2 ** 32 + bajo;
      }
    }
    const tiempo = hex(ultimoMs % TOPE_MS, 12);
    const randA = Math.floor(contador / DOS_A_30);
    const randB = contador % DOS_A_30;
    const variante = hex(0x80000000 + randB, 8) + hex(cola, 8);
    return `${tiempo.slice(0, 8)}-${tiempo.slice(8)}-7${hex(randA, 3)}-${variante.slice(0, 4)}-${variante.slice(4)}`;
  };
}

export const generarId: GeneradorId = crearGeneradorId();
