// Las pantallas de este módulo por clave de pantalla ("modulo.Opción"). Son
// opciones de Ventas, pero viven aquí: usan las lecturas y operaciones de las
// ventas guardadas, y este módulo ya depende del de ventas.
import type { PantallasModulo } from '../../../contexto';
import { PantallaDevoluciones } from './PantallaDevoluciones';
import { PantallaVentasDelDia } from './PantallaVentasDelDia';

export const pantallasDevoluciones: PantallasModulo = {
  'ventas.Ventas del día': PantallaVentasDelDia,
  'ventas.Devoluciones': PantallaDevoluciones,
};
