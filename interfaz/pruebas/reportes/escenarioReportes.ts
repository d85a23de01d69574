// El negocio de venta que usan las pruebas de reportes sobre el host real: la
// zona del negocio fija, la sesión de caja abierta, las dependencias de
// cancelar y devolver con el reloj de la caja, y vender como la cajera.
import { dependenciasVentasDelDia } from '../../src/modulos/devoluciones';
import { registrarVenta, type RenglonVenta } from '../../src/modulos/ventas/registrar';
import type { Pago } from '../../src/modulos/ventas/reglas';
import { fijarZona } from '../ayudantes/escenarios/bitacora';
import { abrirEscenarioVenta, type EscenarioVenta } from '../ayudantes/escenarios/venta';

export interface EscenarioReportes {
  e: EscenarioVenta;
  d: ReturnType<typeof dependenciasVentasDelDia>;
  /** Registra la venta como la cajera y devuelve su id. */
  vender: (renglones: RenglonVenta[], pagos: Pago[]) => Promise<string>;
  /** Cierra el escenario y regresa la zona horaria. */
  cerrar: () => Promise<void>;
}

export async function abrirEscenarioReportes(): Promise<EscenarioReportes> {
  const regresarZona = fijarZona('America/Mexico_City');
  let e: EscenarioVenta | undefined;
  const cerrar = async () => {
    try {
      await e?.cerrar();
    } finally {
      regresarZona();
    }
  };
  try {
    e = await abrirEscenarioVenta();
    const abierto = e;
    abierto.activar();
    await abierto.asegurarSesion();
    const d = { ...dependenciasVentasDelDia(abierto.adaptador), reloj: abierto.relojCaja, generarId: abierto.deps.generarId };
    const vender = async (renglones: RenglonVenta[], pagos: Pago[]) =>
      (await registrarVenta({ ...abierto.como(abierto.cajera), renglones, pagos }, abierto.venta)).venta.id;
    return { e: abierto, d, vender, cerrar };
  } catch (error) {
    // Si no llega a abrirse, no deja el host abierto ni la zona cambiada.
    await cerrar();
    throw error;
  }
}
