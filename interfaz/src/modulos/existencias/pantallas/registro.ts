// Las pantallas de este módulo por clave de pantalla ("modulo.Opción").
import type { PantallasModulo } from '../../../contexto';
import { PantallaAjustesMermas } from './PantallaAjustesMermas';
import { PantallaConteoFisico } from './PantallaConteoFisico';
import { PantallaImpuestos } from './PantallaImpuestos';
import { PantallaLotes } from './PantallaLotes';

export const pantallasExistencias: PantallasModulo = {
  'inventario.Ajustes y mermas': PantallaAjustesMermas,
  'inventario.Lotes y caducidades': PantallaLotes,
  'inventario.Conteo físico': PantallaConteoFisico,
  'configuracion.Impuestos': PantallaImpuestos,
};
