// Caja: regla de corte, sesiones, movimientos de efectivo y el aviso de corte.
export { armarReporteCorte, etiquetaDiferencia, listarCortes, nombresFormaPago, repartoCorte, textoTraspasoApertura } from './corte';
export { dependenciasAperturaCajon, dependenciasCaja, dependenciasPerfilCaja, dependenciasVentaSinExistencias, type DependenciasAperturaCajon, type DependenciasCaja, type DependenciasPerfilCaja, type DependenciasVentaSinExistencias } from './dependencias';
export { listarMovimientosGuardado, moverDineroGuardado, textoMovimientoGuardado } from './guardado';
export { abrirCaja, abrirCajonAMano, accionCajonAMano, cambiarReglaCorte, cambiarVentaSinExistencias, hacerCorte, registrarAperturaCajon, registrarArqueo, registrarMovimientoEfectivo } from './operaciones';
export { rolesSinCorte } from './perfil';
export { avisoCorte, debeCortarAlSalir, evaluarReglaCorte } from './reglaCorte';
export { guardaSesionAbierta, sentenciasMovimientoEfectivo, type FilaMovimientoEfectivo, leerEfectivoEsperado, leerMovimientosSesion, leerReglaCorte, leerResumenSesion, leerSaldoGuardado, leerSesionAbierta, leerUltimoCorte, leerVentaSinExistencias, type AdaptadorCaja } from './repositorio';
export { type EstadoCorte, type MovimientoEfectivo, type ReglaCorte, type ResumenSesion, type SesionCaja } from './tipos';
export { AvisoCorteRequerido, type ContextoAvisoCorte } from './pantallas/AvisoCorteRequerido';
export { type ContextoPantallasCaja } from './pantallas/contexto';
export { PantallaArqueo } from './pantallas/PantallaArqueo';
export { PantallaCorte } from './pantallas/PantallaCorte';
export { PantallaDineroGuardado } from './pantallas/PantallaDineroGuardado';
export { PantallaEntradasSalidas } from './pantallas/PantallaEntradasSalidas';
export { PantallaHistorialCortes } from './pantallas/PantallaHistorialCortes';
export { PantallaPerfilCaja, type ContextoPerfilCaja } from './pantallas/PantallaPerfilCaja';
export { pantallasCaja } from './pantallas/registro';
