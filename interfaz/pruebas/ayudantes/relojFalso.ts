// Un reloj con esperas que solo avanzan a mano: las esperas programadas se
// disparan en orden de vencimiento al avanzar, así una prueba sabe
// exactamente cuánto esperó cada cosa.
import type { Temporizadores } from '../../src/modulos/sincronizacion';

interface Espera {
  marca: number;
  vence: number;
  ms: number;
  accion: () => void;
}

export interface RelojFalso extends Temporizadores {
  /** Las esperas pendientes, en ms desde que se programaron, por vencimiento. */
  esperas(): number[];
  /** Cuánto falta para la próxima espera, o null si no hay. */
  proxima(): number | null;
  /** Avanza y dispara lo vencido, dejando correr las promesas entre disparos. */
  avanzar(ms: number, opciones?: { soltar?: boolean }): Promise<void>;
  /** Avanza justo hasta la próxima espera y la dispara, sin esperar lo que ella arranque. */
  siguiente(): Promise<number>;
}

/** Deja correr las promesas pendientes (y las llamadas al host que ya volvieron). */
export const soltar = async (vueltas = 20) => {
  for (let i = 0; i < vueltas; i++) await new Promise<void>((r) => setImmediate(r));
};

export function relojFalso(inicio = Date.parse('2025-03-03T15:00:00.000Z')): RelojFalso {
  let ahora = inicio;
  let siguienteMarca = 1;
  let esperas: Espera[] = [];
  const ordenadas = () => [...esperas].sort((a, b) => a.vence - b.vence || a.marca - b.marca);

  const reloj: RelojFalso = {
    ahora: () => ahora,
    programar(accion, ms) {
      const marca = siguienteMarca++;
      esperas.push({ marca, vence: ahora + ms, ms, accion });
      return marca;
    },
    cancelar(marca) {
      esperas = esperas.filter((e) => e.marca !== marca);
    },
    esperas: () => ordenadas().map((e) => e.ms),
    proxima() {
      const [primera] = ordenadas();
      return primera === undefined ? null : primera.vence - ahora;
    },
    async avanzar(ms, { soltar: dejarCorrer = true } = {}) {
      const hasta = ahora + ms;
      for (;;) {
        const [primera] = ordenadas();
        if (primera === undefined || primera.vence > hasta) break;
        esperas = esperas.filter((e) => e !== primera);
        ahora = primera.vence;
        primera.accion();
        if (dejarCorrer) await soltar();
      }
      ahora = hasta;
    },
    async siguiente() {
      const falta = reloj.proxima();
      if (falta === null) throw new Error('No hay esperas programadas');
      await reloj.avanzar(falta, { soltar: false });
      return falta;
    },
  };
  return reloj;
}
