// Los procesos del programa que arrancó una prueba, reconocidos por su ejecutable y por la carpeta
// de datos propia de esa prueba (otras pruebas corren a la vez con el mismo ejecutable).
import { readdirSync, readFileSync, readlinkSync } from 'node:fs';
import { resolve } from 'node:path';

export function procesosDe(binario: string, variable: string, valor: string): number[] {
  const ejecutable = resolve(binario);
  const buscada = `${variable}=${valor}`;
  const r: number[] = [];
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      if (readlinkSync(`/proc/${d}/exe`) !== ejecutable) continue;
      if (readFileSync(`/proc/${d}/environ`, 'latin1').split('\0').includes(buscada)) r.push(Number(d));
    } catch {
      // terminó mientras se leía, o no es nuestro
    }
  }
  return r;
}
