// La cola privada de CUPS de las pruebas deja cada trabajo como un archivo numerado `N.bin`.
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';

/** Los trabajos que llegaron a la carpeta de la cola, en el orden en que llegaron. */
export function trabajosEnCola(carpeta: string): Buffer[] {
  if (!existsSync(carpeta)) return [];
  return readdirSync(carpeta)
    .filter((f) => f.endsWith('.bin'))
    .sort((a, b) => Number.parseInt(a, 10) - Number.parseInt(b, 10))
    .map((f) => readFileSync(join(carpeta, f)));
}
