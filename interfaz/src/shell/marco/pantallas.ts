// Todas las pantallas por clave ("modulo.Opción"): las de cada módulo y las del shell.
import type { Pantalla, PantallasModulo } from '../../contexto';
import { pantallasBitacora } from '../../modulos/bitacora';
import { pantallasCaja } from '../../modulos/caja';
import { pantallasClientes } from '../../modulos/clientes';
import { pantallasCompras } from '../../modulos/compras';
import { pantallasCotizaciones } from '../../modulos/cotizaciones';
import { pantallasCuenta } from '../../modulos/cuenta';
import { pantallasDevoluciones } from '../../modulos/devoluciones';
import { pantallasExistencias } from '../../modulos/existencias';
import { pantallasImpresion } from '../../modulos/impresion';
import { pantallasInventario } from '../../modulos/inventario';
import { pantallasPrecios } from '../../modulos/precios';
import { pantallasReportes } from '../../modulos/reportes';
import { pantallasRespaldos } from '../../modulos/respaldos';
import { pantallasSincronizacion } from '../../modulos/sincronizacion';
import { pantallasUsuarios } from '../../modulos/usuarios';
import { pantallasVentas } from '../../modulos/ventas';
import { PantallaAyuda } from '../ayuda/PantallaAyuda';
import { PantallaAccesosRapidos } from '../inicio/PantallaAccesosRapidos';
import { PantallaActualizacionesMarco } from '../inicio/PantallaActualizacionesMarco';
import { PantallaPendientes } from '../inicio/PantallaPendientes';
import { PantallaResumen } from '../inicio/PantallaResumen';
import { clavePantalla, modulosAplicacion } from './modulos';

export const pantallasShell: PantallasModulo = {
  'inicio.Resumen': PantallaResumen,
  'inicio.Pendientes': PantallaPendientes,
  'inicio.Accesos rápidos': PantallaAccesosRapidos,
  'ayuda.Ayuda y tutoriales': PantallaAyuda,
  'configuracion.Actualizaciones': PantallaActualizacionesMarco,
};

export const mapasModulos: readonly PantallasModulo[] = [
  pantallasBitacora,
  pantallasCaja,
  pantallasClientes,
  pantallasCompras,
  pantallasCotizaciones,
  pantallasCuenta,
  pantallasDevoluciones,
  pantallasExistencias,
  pantallasImpresion,
  pantallasInventario,
  pantallasPrecios,
  pantallasReportes,
  pantallasRespaldos,
  pantallasSincronizacion,
  pantallasUsuarios,
  pantallasVentas,
];

/** Une los mapas con las claves en NFC; una clave repetida es un error del armado. */
export function unirPantallas(mapas: readonly PantallasModulo[]): Record<string, Pantalla> {
  const todas: Record<string, Pantalla> = {};
  for (const mapa of mapas) {
    for (const [clave, pantalla] of Object.entries(mapa)) {
      const nfc = clave.normalize('NFC');
      if (Object.hasOwn(todas, nfc) && todas[nfc] !== pantalla) throw new Error(`Pantalla repetida: ${nfc}`);
      todas[nfc] = pantalla;
    }
  }
  // El estado de cuenta es la misma pantalla de clientes.
  const clientes = todas['clientes.Clientes'];
  if (clientes && !todas['clientes.Estado de cuenta']) todas['clientes.Estado de cuenta'] = clientes;
  return todas;
}

export const registroPantallas: Readonly<Record<string, Pantalla>> = unirPantallas([pantallasShell, ...mapasModulos]);

export function pantallaDe(moduloId: string, opcion: string, registro: Readonly<Record<string, Pantalla>> = registroPantallas): Pantalla | null {
  const clave = clavePantalla(moduloId, opcion);
  return Object.hasOwn(registro, clave) ? (registro[clave] ?? null) : null;
}

/** Las claves del registro de módulos que todavía no tienen pantalla. */
export function clavesSinPantalla(registro: Readonly<Record<string, Pantalla>> = registroPantallas): string[] {
  return modulosAplicacion.flatMap((m) => m.opciones.map((o) => clavePantalla(m.id, o.nombre))).filter((c) => !Object.hasOwn(registro, c));
}
