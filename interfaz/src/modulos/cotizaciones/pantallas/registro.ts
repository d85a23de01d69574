// Las pantallas de este módulo por clave de pantalla ("modulo.Opción").
import type { PantallasModulo } from '../../../contexto';
import { PantallaCotizaciones } from './PantallaCotizaciones';

export const pantallasCotizaciones: PantallasModulo = {
  'ventas.Cotizaciones': PantallaCotizaciones,
};
