// Cotizaciones: reglas, repositorio, operaciones, documentos y paso a venta.
export { dependenciasCotizaciones, type DependenciasCotizaciones } from './dependencias';
export { armarTicketCotizacion, contenidoPdfCotizacion, nombreArchivoCotizacion, textoParaPdf, type ContenidoPdfCotizacion, type DatosDocumentoCotizacion } from './documentos';
export { anularCotizacion, crearCotizacion, editarCotizacion, listaDeClienteCotizacion, pedidosDeRenglones, renovarCotizacion } from './operaciones';
export { CLAVE_COTIZACIONES, MOTIVO_RENGLON_QUITADO, PUBLICO_GENERAL, armarRenglonesCotizacion, estadoCotizacion, precioRenglonCotizacion, renglonPrevio, etiquetasEstadoCotizacion, filasCotizacion, ivaDeCotizacion, limitesCotizacion, numeroCotizacion, renglonCambio, sumarDias, textoOpcional, textoVigencia, validarVigencia, vigenciaPorOmision, type EntradaArmarRenglones, type EntradaPrecioRenglon, type PrecioRenglon, type RenglonPrevio, type FilaCotizacion, type RenglonesArmados } from './reglas';
export { buscarCotizacionCompleta, leerCotizaciones, leerNombreUsuario, loteCotizacion, repositorioCotizaciones, type AdaptadorCotizaciones, type GuardadoCotizacion, type RepositorioCotizaciones } from './repositorio';
export { type Cotizacion, type CotizacionCompleta, type CotizacionListada, type DatosCotizacion, type EntradaAnularCotizacion, type EntradaCrearCotizacion, type EntradaEditarCotizacion, type EntradaRenovarCotizacion, type EstadoCotizacion, type PresentacionCotizada, type RenglonCotizacion, type RenglonPedido } from './tipos';
export { leerCotizacionParaVenta, ventaDeCotizacion, type CotizacionParaVenta, type VentaDeCotizacion } from './venta';
export { guardarPdfCotizacion, type ResultadoPdfCotizacion } from './archivo';
export { cargarDatosCotizaciones, listaActivaDe, type DatosPantallaCotizaciones } from './datos';
export { errorRevisarCampos, leerCantidadRenglon, leerFormularioCotizacion, preciosDeHoyForzados, previsualizarCotizacion, type EntradaVistaPrevia, type ErroresFormularioCotizacion, type FormularioCotizacion, type LecturaFormulario, type RenglonFormulario, type RenglonPrevisto, type VistaPrevia } from './formulario';
export { cifrasCotizaciones, filtrarCotizaciones, filtrosCotizaciones, type CifrasCotizaciones, type FiltroCotizaciones } from './lista';
export { pantallasCotizaciones } from './pantallas/registro';
export { PantallaCotizaciones } from './pantallas/PantallaCotizaciones';
