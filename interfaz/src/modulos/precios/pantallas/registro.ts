// Las pantallas de este módulo por clave de pantalla ("modulo.Opción").
import type { PantallasModulo } from '../../../contexto';
import { PantallaListasPrecios } from './PantallaListasPrecios';
import { PantallaPromociones } from './PantallaPromociones';

export const pantallasPrecios: PantallasModulo = {
  'clientes.Listas de precios': PantallaListasPrecios,
  'ventas.Promociones y paquetes': PantallaPromociones,
};
