// Cotizaciones: reglas, repositorio, operaciones, documentos y paso a venta.
export { dependenciasCotizaciones, type DependenciasCotizaciones } from './dependencias';
export { anularCotizacion, crearCotizacion, editarCotizacion, renovarCotizacion } from './operaciones';
export { vigenciaPorOmision } from './reglas';
export { leerCotizaciones, repositorioCotizaciones } from './repositorio';
export { type DatosCotizacion, type EstadoCotizacion, type RenglonPedido } from './tipos';
export { leerCotizacionParaVenta } from './venta';
export { pantallasCotizaciones } from './pantallas/registro';
