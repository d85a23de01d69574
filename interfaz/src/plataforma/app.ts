// Datos de la aplicación que guarda la configuración incorporada del host.
import { operacion } from './canal';

export function versionApp(): Promise<string> {
  return operacion<string>('app:version');
}

export function nombreApp(): Promise<string> {
  return operacion<string>('app:nombre');
}

export function identificadorApp(): Promise<string> {
  return operacion<string>('app:identificador');
}
