// Las pantallas de este módulo por clave de pantalla ("modulo.Opción").
import type { PantallasModulo } from '../../../contexto';
import { PantallaArqueo } from './PantallaArqueo';
import { PantallaCorte } from './PantallaCorte';
import { PantallaDineroGuardado } from './PantallaDineroGuardado';
import { PantallaEntradasSalidas } from './PantallaEntradasSalidas';
import { PantallaHistorialCortes } from './PantallaHistorialCortes';
import { PantallaPerfilCaja } from './PantallaPerfilCaja';

export const pantallasCaja: PantallasModulo = {
  'caja.Corte de caja': PantallaCorte,
  'caja.Arqueo': PantallaArqueo,
  'caja.Entradas y salidas': PantallaEntradasSalidas,
  'caja.Historial de cortes': PantallaHistorialCortes,
  'caja.Dinero guardado': PantallaDineroGuardado,
  'configuracion.Perfil de caja': PantallaPerfilCaja,
};
