// Las pantallas de este módulo por clave de pantalla ("modulo.Opción").
import type { PantallasModulo } from '../../../contexto';
import { PantallaUsuariosRoles } from './PantallaUsuariosRoles';

export const pantallasUsuarios: PantallasModulo = {
  'configuracion.Usuarios y roles': PantallaUsuariosRoles,
};
