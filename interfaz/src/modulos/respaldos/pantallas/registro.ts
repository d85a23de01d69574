// Las pantallas de este módulo por clave de pantalla ("modulo.Opción").
import type { PantallasModulo } from '../../../contexto';

export const pantallasRespaldos: PantallasModulo = {};
