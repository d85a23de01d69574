// Las pantallas de este módulo por clave de pantalla ("modulo.Opción").
import type { PantallasModulo } from '../../../contexto';
import { PantallaCategorias } from './PantallaCategorias';
import { PantallaEtiquetas } from './PantallaEtiquetas';
import { PantallaExistencias } from './PantallaExistencias';
import { PantallaProductos } from './PantallaProductos';

export const pantallasInventario: PantallasModulo = {
  'inventario.Productos': PantallaProductos,
  'inventario.Categorías y unidades': PantallaCategorias,
  'inventario.Existencias': PantallaExistencias,
  'inventario.Etiquetas': PantallaEtiquetas,
};
