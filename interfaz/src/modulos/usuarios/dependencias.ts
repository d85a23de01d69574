// Servicios que reciben las operaciones de usuarios y roles.
import { z } from 'zod';
import { invocar } from '../../plataforma';
import { generarId, reloj, type GeneradorId, type Reloj } from '../../nucleo';
import { repositorioUsuarios, type AdaptadorUsuarios, type RepositorioUsuarios } from './repositorio';

/** Hash de PIN en el host (Argon2id); el PIN nunca se guarda en claro. */
export interface Cifrador {
  calcularHash(pin: string): Promise<string>;
  verificar(pin: string, hash: string): Promise<boolean>;
}

export const cifrador: Cifrador = {
  async calcularHash(pin) {
    return z.string().parse(await invocar('calcular_hash_pin', { pin }));
  },
  async verificar(pin, hash) {
    return z.boolean().parse(await invocar('verificar_hash_pin', { pin, hash }));
  },
};

export interface DependenciasUsuarios {
  repositorio: RepositorioUsuarios;
  /** El mismo repositorio, para las revisiones de permiso del núcleo. */
  usuarios: RepositorioUsuarios;
  cifrador: Cifrador;
  generarId: GeneradorId;
  reloj: Reloj;
}

export function dependenciasUsuarios(adaptador: AdaptadorUsuarios): DependenciasUsuarios {
  const repositorio = repositorioUsuarios(adaptador);
  return { repositorio, usuarios: repositorio, cifrador, generarId, reloj };
}
