// Caja: regla de corte, sesiones, movimientos de efectivo y el aviso de corte.
export { denominacionesConteo, sumarConteo, type Denominacion, type PiezasConteo } from './conteo';
export { TEXTO_CORTE_GUARDADO, armarReporteCorte, detalleSesionAbierta, etiquetaDiferencia, listarCortes, nombresFormaPago, pasosCorte, repartoCorte, textoTraspasoApertura, type CorteListado, type EtiquetaDiferencia, type ModoReparto, type OpcionesReporteCorte, type RepartoCorte } from './corte';
export { dependenciasAperturaCajon, dependenciasCaja, dependenciasPerfilCaja, dependenciasVentaSinExistencias, type DependenciasAperturaCajon, type DependenciasCaja, type DependenciasPerfilCaja, type DependenciasVentaSinExistencias } from './dependencias';
export { CLAVE_DINERO_GUARDADO, listarMovimientosGuardado, moverDineroGuardado, textoMovimientoGuardado, type EntradaDineroGuardado, type RenglonGuardado } from './guardado';
export { CLAVE_ABRIR_CAJON, CLAVE_APERTURA, CLAVE_ARQUEO, CLAVE_CORTE, CLAVE_ENTRADAS_SALIDAS, CLAVE_PERFIL_CAJA, abrirCaja, abrirCajonAMano, accionCajonAMano, calcularArqueo, calcularTraspasoApertura, cambiarReglaCorte, cambiarVentaSinExistencias, exigirSesionAbierta, hacerCorte, registrarAperturaCajon, registrarArqueo, registrarMovimientoEfectivo, type EntradaAbrirCaja, type EntradaAperturaCajon, type EntradaCorte, type EntradaMovimientoEfectivo, type ResultadoCajonAMano } from './operaciones';
export { rolesSinCorte } from './perfil';
export { avisoCorte, debeCortarAlSalir, describirReglaCorte, evaluarReglaCorte, type EntradaReglaCorte } from './reglaCorte';
export { guardaSesionAbierta, leerEfectivoEsperado, leerMovimientosSesion, leerReglaCorte, leerResumenSesion, leerSaldoGuardado, leerSesionAbierta, leerUltimoCorte, leerVentaSinExistencias, repositorioAperturaCajon, repositorioCaja, repositorioReglaCorte, repositorioVentaSinExistencias, sentenciaMovimientoGuardado, sentenciasCorte, sentenciasMovimientoEfectivo, type AdaptadorCaja, type FilaMovimientoEfectivo, type RepositorioAperturaCajon, type RepositorioCaja, type RepositorioReglaCorte, type RepositorioVentaSinExistencias } from './repositorio';
export { tiposMovimientoEfectivo, tiposMovimientoGuardado, type Arqueo, type AvisoCorte, type CierreSesion, type EstadoCorte, type MotivoAperturaCajon, type MovimientoEfectivo, type MovimientoGuardado, type MovimientoSesion, type RazonCorte, type ReglaCorte, type ResultadoCorte, type ResumenSesion, type SesionCaja, type TipoMovimientoEfectivo, type TipoMovimientoGuardado, type UltimoCorte, type VentasPorForma } from './tipos';
export { AvisoCorteRequerido, leerAvisoCorte } from './pantallas/AvisoCorteRequerido';
export { impresionCorte } from './pantallas/impresionCorte';
export { PantallaArqueo } from './pantallas/PantallaArqueo';
export { PantallaCorte } from './pantallas/PantallaCorte';
export { PantallaDineroGuardado } from './pantallas/PantallaDineroGuardado';
export { PantallaEntradasSalidas } from './pantallas/PantallaEntradasSalidas';
export { PantallaHistorialCortes } from './pantallas/PantallaHistorialCortes';
export { PantallaPerfilCaja } from './pantallas/PantallaPerfilCaja';
export { pantallasCaja } from './pantallas/registro';
