// Los comandos de copias del host, con sus respuestas revisadas a la entrada.
import { z } from 'zod';
import { invocar, type Argumentos } from '../../plataforma';
import type { Sentencia } from '../../nucleo';
import { esquemaCopia, esquemaPreparacion, type Copia, type OrigenCopia, type Preparacion } from './tipos';

export const ARCHIVO_BASE = 'quelma.db';

export type FilaCopia = Record<string, string | number | null>;

export interface ComandosCopias {
  crearCopia(): Promise<Copia>;
  copiarA(ruta: string): Promise<void>;
  /** De la más nueva a la más vieja. */
  listarCopias(): Promise<Copia[]>;
  borrarCopia(nombre: string): Promise<void>;
  prepararCopia(origen: OrigenCopia): Promise<Preparacion>;
  consultarCopia(sql: string, parametros: Sentencia['parametros']): Promise<FilaCopia[]>;
  restaurarCopia(sentencias: Sentencia[]): Promise<void>;
}

const esquemaFilas = z.array(z.record(z.string(), z.union([z.string(), z.number(), z.null()])));

export function comandosCopias(archivo: string = ARCHIVO_BASE): ComandosCopias {
  const llamar = async <T>(nombre: string, args: Argumentos, esquema: z.ZodType<T>): Promise<T> =>
    esquema.parse(await invocar(nombre, args));
  return {
    crearCopia: () => llamar('crear_copia', { archivo }, esquemaCopia),
    copiarA: async (ruta) => {
      await invocar('copiar_a', { archivo, ruta });
    },
    listarCopias: async () => {
      const copias = await llamar('listar_copias', { archivo }, z.array(esquemaCopia));
      return copias.sort((a, b) => b.creadaEn - a.creadaEn);
    },
    borrarCopia: async (nombre) => {
      await invocar('borrar_copia', { archivo, nombre });
    },
    prepararCopia: (origen) =>
      llamar(
        'preparar_copia',
        {
          archivo,
          nombre: 'nombre' in origen ? origen.nombre : null,
          ruta: 'ruta' in origen ? origen.ruta : null,
        },
        esquemaPreparacion,
      ),
    consultarCopia: (sql, parametros) => llamar('consultar_copia', { archivo, sql, parametros }, esquemaFilas),
    restaurarCopia: async (sentencias) => {
      await invocar('restaurar_copia', { archivo, sentencias });
    },
  };
}
