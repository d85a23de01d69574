// Las pantallas de este módulo por clave de pantalla ("modulo.Opción").
import { createElement } from 'react';
import type { Contexto, Pantalla, PantallasModulo } from '../../../contexto';
import type { VistaReporte } from '../catalogo/tabla';
import {
  vistasCuentasPorCobrar,
  vistasReporteClientes,
  vistasReporteCompras,
  vistasReporteGeneral,
  vistasReporteImpuestos,
  vistasReporteInventario,
  vistasReporteVentas,
} from '../catalogo/vistas';
import { PantallaReporte } from './PantallaReporte';
import { PantallaResumenContable } from './PantallaResumenContable';

function pantallaDe(vistas: readonly VistaReporte[], seccion: string): Pantalla {
  const P = ({ contexto }: { contexto: Contexto }) => createElement(PantallaReporte, { contexto, vistas, seccion });
  P.displayName = `Reporte(${seccion})`;
  return P;
}

export const pantallasReportes: PantallasModulo = {
  'ventas.Reportes': pantallaDe(vistasReporteVentas, 'Reporte de ventas'),
  'inventario.Reportes': pantallaDe(vistasReporteInventario, 'Reporte de inventario'),
  'clientes.Reportes': pantallaDe(vistasReporteClientes, 'Reporte de clientes'),
  'contabilidad.Cuentas por cobrar': pantallaDe(vistasCuentasPorCobrar, 'Cuentas por cobrar'),
  'contabilidad.Reportes': pantallaDe(vistasReporteGeneral, 'Reporte general'),
  'compras.Reportes': pantallaDe(vistasReporteCompras, 'Reporte de compras'),
  'contabilidad.Impuestos': pantallaDe(vistasReporteImpuestos, 'Impuestos'),
  'contabilidad.Resumen': ({ contexto }: { contexto: Contexto }) => createElement(PantallaResumenContable, { contexto }),
};
