// Las ayudas de contexto y de hora para las pruebas de pantalla bajo Vitest.
import { afterEach, beforeEach, vi } from 'vitest';
import { configure } from '@testing-library/react';

export { contextoDeUsuario, contextoPrueba, type CambiosContexto } from './contextoBase';

// Las pantallas leen del host real: con la máquina cargada, una carga pasa del segundo que
// esperan por omisión las búsquedas de Testing Library.
configure({ asyncUtilTimeout: 5000 });

/**
 * Fija la hora de la computadora en `instante` durante cada prueba del archivo o
 * del bloque: solo `Date`, los temporizadores siguen reales para que la pantalla cargue.
 */
export function usarHoraFija(instante: Date | string): void {
  beforeEach(() => fijarHora(instante));
  afterEach(() => {
    vi.useRealTimers();
  });
}

/** Fija ya la hora de la computadora (solo `Date`); quien la llama la regresa con `vi.useRealTimers()`. */
export function fijarHora(instante: Date | string): void {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(instante);
}
