// Las pantallas de este módulo por clave de pantalla ("modulo.Opción").
import type { PantallasModulo } from '../../../contexto';
import { PantallaGastos } from './PantallaGastos';
import { PantallaCuentasPorPagar, PantallaProveedores } from './PantallaProveedores';
import { PantallaRecibirCompra } from './PantallaRecibirCompra';
import { PantallaSugerenciaCompra } from './PantallaSugerenciaCompra';

export const pantallasCompras: PantallasModulo = {
  'contabilidad.Gastos': PantallaGastos,
  'compras.Recibir compra': PantallaRecibirCompra,
  'compras.Proveedores': PantallaProveedores,
  'compras.Sugerencia de compra': PantallaSugerenciaCompra,
  'contabilidad.Cuentas por pagar': PantallaCuentasPorPagar,
};
