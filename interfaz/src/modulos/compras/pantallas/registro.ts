// Las pantallas de este módulo por clave de pantalla ("modulo.Opción").
import type { PantallasModulo } from '../../../contexto';
import { PantallaGastos } from './PantallaGastos';

export const pantallasCompras: PantallasModulo = {
  'contabilidad.Gastos': PantallaGastos,
};
