// Existencias: movimientos de inventario, correcciones a mano, lotes y caducidades.
export { dependenciasExistencias } from './dependencias';
export { ajustarInventario, cambiarIva, registrarConteoFisico, type DependenciasExistencias } from './operaciones';
export { sentenciaMovimientoInventario, type FilaMovimientoInventario, leerCorreccionesPeriodo, leerExistencia, leerLotesPorArticulo, leerMovimientosAjuste, listarExistencias } from './repositorio';
export { type ContextoExistencias, type IntencionPantalla } from './pantallas/contexto';
export { PantallaAjustesMermas } from './pantallas/PantallaAjustesMermas';
export { PantallaConteoFisico } from './pantallas/PantallaConteoFisico';
export { PantallaImpuestos } from './pantallas/PantallaImpuestos';
export { PantallaLotes } from './pantallas/PantallaLotes';
export { pantallasExistencias } from './pantallas/registro';
