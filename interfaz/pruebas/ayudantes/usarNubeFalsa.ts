// Levanta el servicio falso para un archivo de pruebas y lo apaga al final;
// entre prueba y prueba quita las fallas que quedaron programadas.
import { afterAll, afterEach, beforeAll } from 'vitest';
import { iniciarNubeFalsa, type NubeFalsa, type OpcionesNubeFalsa } from './nubeFalsa';

export * from './nubeFalsa';

export function usarNubeFalsa(opciones: OpcionesNubeFalsa = {}): () => NubeFalsa {
  let nube: NubeFalsa | undefined;
  beforeAll(async () => {
    nube = await iniciarNubeFalsa(opciones);
  });
  afterEach(() => {
    nube?.limpiarFallas();
  });
  afterAll(async () => {
    await nube?.detener();
  });
  return () => {
    if (!nube) throw new Error('La nube falsa todavía no arranca');
    return nube;
  };
}
