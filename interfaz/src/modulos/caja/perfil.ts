// Lo que avisa el perfil de caja sobre los roles.
import type { NivelesPermiso } from '../../nucleo';

/** Los roles que venden pero no pueden hacer corte: con corte por turno se quedarían atorados. */
export function rolesSinCorte(roles: readonly { nombre: string; niveles: Partial<NivelesPermiso> }[]): string[] {
  return roles
    .filter((r) => r.niveles['terminal.venta'] === 'escritura' && r.niveles['caja.corte'] !== 'escritura')
    .map((r) => r.nombre);
}
