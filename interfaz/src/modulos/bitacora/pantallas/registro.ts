// Las pantallas de este módulo por clave de pantalla ("modulo.Opción").
import type { PantallasModulo } from '../../../contexto';
import { PantallaActividad } from './PantallaActividad';

export const pantallasBitacora: PantallasModulo = {
  'inicio.Actividad': PantallaActividad,
};
