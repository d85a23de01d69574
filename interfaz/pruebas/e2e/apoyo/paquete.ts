// Empaqueta módulos de la interfaz en un solo guion para inyectarlo en la página de la aplicación
// real con WebDriver. Se arma al correr la prueba: nada de esto entra al paquete del producto.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { rolldown } from 'rolldown';

/**
 * `codigo` es el módulo de entrada (TypeScript, con rutas absolutas en sus importaciones). El
 * guion que devuelve deja sus exportaciones en la variable `nombre`, local al guion que lo incluya.
 */
export async function empaquetarGuion(codigo: string, nombre: string): Promise<string> {
  const carpeta = mkdtempSync(join(tmpdir(), 'quelma-e2e-paquete-'));
  try {
    const entrada = join(carpeta, 'entrada.ts');
    writeFileSync(entrada, codigo);
    const paquete = await rolldown({ input: entrada, platform: 'browser', logLevel: 'warn' });
    try {
      const { output } = await paquete.generate({ format: 'iife', name: nombre });
      const [fragmento, ...resto] = output;
      if (!fragmento || fragmento.type !== 'chunk' || resto.some((o) => o.type === 'chunk')) {
        throw new Error('el paquete debía salir en un solo guion');
      }
      return fragmento.code;
    } finally {
      await paquete.close();
    }
  } finally {
    rmSync(carpeta, { recursive: true, force: true });
  }
}
