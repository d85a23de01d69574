// Existencias: movimientos de inventario, correcciones a mano, lotes y caducidades.
export { dependenciasExistencias } from './dependencias';
export { DIAS_AVISO_CADUCIDAD, compararLotes, consejoCaducidad, diaCorto, estadoCaducidad, etiquetaCaducidad, hoyDelNegocio, lotesMasCaros, repartirExistenciaEnLotes, resumirCaducidad } from './lotes';
export { CLAVE_AJUSTES_MERMAS, CLAVE_CONTEO_FISICO, CLAVE_IMPUESTOS, CLAVE_LOTES, CLAVE_RECIBO_COMPRA, CLAVE_REPORTES_INVENTARIO, armarMovimientoInventario, etiquetaMovimiento, etiquetasMovimientoInventario } from './movimientos';
export { IVA_MAXIMO, ajustarInventario, cambiarIva, registrarConteoFisico, type DependenciasExistencias } from './operaciones';
export { leerCorreccionesPeriodo, leerExistencia, leerLotesPorArticulo, leerMovimientosAjuste, listarExistencias, repositorioExistencias, sentenciaMovimientoInventario, type AdaptadorExistencias, type CorreccionesPeriodo, type FilaMovimientoInventario, type RepositorioExistencias } from './repositorio';
export { tiposMovimientoInventario, type ArticuloConExistencia, type ArticuloExistencia, type EstadoCaducidad, type Lote, type LoteConExistencia, type MovimientoAjuste, type MovimientoInventario, type ResumenCaducidad, type TipoMovimientoInventario } from './tipos';
export { PantallaAjustesMermas, textoConSigno } from './pantallas/PantallaAjustesMermas';
export { PantallaConteoFisico, coincideProducto, textoDiferencia } from './pantallas/PantallaConteoFisico';
export { PantallaImpuestos } from './pantallas/PantallaImpuestos';
export { PantallaLotes, filasDeLotes } from './pantallas/PantallaLotes';
export { pantallasExistencias } from './pantallas/registro';
