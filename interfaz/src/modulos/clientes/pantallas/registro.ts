// Las pantallas de este módulo por clave de pantalla ("modulo.Opción").
import type { PantallasModulo } from '../../../contexto';
import { PantallaClientes } from './PantallaClientes';
import { PantallaFiadoAbonos } from './PantallaFiadoAbonos';

export const pantallasClientes: PantallasModulo = {
  'clientes.Clientes': PantallaClientes,
  // El estado de cuenta se ve en la ficha del cliente.
  'clientes.Estado de cuenta': PantallaClientes,
  'clientes.Fiado y abonos': PantallaFiadoAbonos,
};
