// Las pantallas de este módulo por clave de pantalla ("modulo.Opción").
import type { PantallasModulo } from '../../../contexto';
import { PantallaCorreoYContrasena } from './CorreoYContrasena';
import { PantallaDesconectarOEliminar } from './DesconectarOEliminar';
import { PantallaMiPerfil } from './MiPerfil';
import { PantallaMisDatos } from './MisDatos';
import { PantallaSincronizacion } from './Sincronizacion';
import './cuenta.css';

export const pantallasCuenta: PantallasModulo = {
  'cuenta.Mi perfil': PantallaMiPerfil,
  'cuenta.Correo y contraseña': PantallaCorreoYContrasena,
  'cuenta.Mis datos': PantallaMisDatos,
  'cuenta.Desconectar o eliminar': PantallaDesconectarOEliminar,
  'configuracion.Sincronización': PantallaSincronizacion,
};
