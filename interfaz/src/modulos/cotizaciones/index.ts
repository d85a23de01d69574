// Cotizaciones: reglas, repositorio, operaciones, documentos y paso a venta.
export { dependenciasCotizaciones, type DependenciasCotizaciones } from './dependencias';
export { armarTicketCotizacion, contenidoPdfCotizacion, nombreArchivoCotizacion, textoParaPdf, type ContenidoPdfCotizacion, type DatosDocumentoCotizacion } from './documentos';
export { anularCotizacion, crearCotizacion, editarCotizacion, listaDeClienteCotizacion, pedidosDeRenglones, renovarCotizacion } from './operaciones';
export { CLAVE_COTIZACIONES, MOTIVO_RENGLON_QUITADO, PUBLICO_GENERAL, armarRenglonesCotizacion, estadoCotizacion, etiquetasEstadoCotizacion, filasCotizacion, ivaDeCotizacion, limitesCotizacion, numeroCotizacion, renglonCambio, sumarDias, textoOpcional, textoVigencia, validarVigencia, vigenciaPorOmision, type EntradaArmarRenglones, type FilaCotizacion, type RenglonesArmados } from './reglas';
export { buscarCotizacionCompleta, leerCotizaciones, leerNombreUsuario, loteCotizacion, repositorioCotizaciones, type AdaptadorCotizaciones, type GuardadoCotizacion, type RepositorioCotizaciones } from './repositorio';
export { type Cotizacion, type CotizacionCompleta, type CotizacionListada, type DatosCotizacion, type EntradaAnularCotizacion, type EntradaCrearCotizacion, type EntradaEditarCotizacion, type EntradaRenovarCotizacion, type EstadoCotizacion, type PresentacionCotizada, type RenglonCotizacion, type RenglonPedido } from './tipos';
export { leerCotizacionParaVenta, ventaDeCotizacion, type CotizacionParaVenta, type VentaDeCotizacion } from './venta';
export { pantallasCotizaciones } from './pantallas/registro';
