// Las pantallas de este módulo por clave de pantalla ("modulo.Opción").
import type { PantallasModulo } from '../../../contexto';
import { PantallaImpresoras } from './PantallaImpresoras';
import { PantallaNegocio, PantallaTicket } from './PantallasNegocio';

export const pantallasImpresion: PantallasModulo = {
  'configuracion.Negocio': PantallaNegocio,
  'configuracion.Ticket': PantallaTicket,
  'configuracion.Impresoras y hardware': PantallaImpresoras,
};
