// Las pantallas de este módulo por clave de pantalla ("modulo.Opción").
import type { PantallasModulo } from '../../../contexto';
import { PantallaRespaldos } from './PantallaRespaldos';

export const pantallasRespaldos: PantallasModulo = {
  'configuracion.Respaldos': PantallaRespaldos,
};
