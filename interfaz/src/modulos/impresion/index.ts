// Tickets e impresión: lo que usan los demás módulos.
export { abrirCajon, abrirCajonSinEsperar, hayCajon, imprimirTicket, textosFalloCajon, textosFalloImpresion } from './acciones';
export { convertirAMapaDeBits, dibujarTicket, maquetarTicket, type MedirTexto } from './dibujo';
export { SEPARADOR, filaCentrada, filaConcepto, filaEtiquetaValor, filaTitulo, filasEncabezadoNegocio, formatearFechaTicket, fragmento, type CeldaTicket, type DocumentoTicket, type Fragmento, type PesoFuente } from './documento';
export { bytesTicket } from './escpos';
export { LARGOS_NEGOCIO, cambiarDatosNegocio, leerDatosTicket, type DatosNegocioEscritos } from './negocio';
export { guardarCajonDinero, imprimirCrudo, guardarImpresoraTickets, guardarImprimirAlCobrar, leerCajonDinero, leerImpresoraTickets, leerImprimirAlCobrar, repositorioNegocio, type AdaptadorDatos, type DatosNegocio, type Impresora } from './repositorio';
export { armarTicketVenta, type OpcionesTicket, type RegistrosVentaTicket } from './ticketVenta';
export { type ContextoPantallasImpresion } from './pantallas/contexto';
export { PantallaImpresoras, TarjetaCajonDinero, TarjetaImpresoraTickets, opcionesImpresora } from './pantallas/PantallaImpresoras';
export { PantallaNegocio, PantallaTicket } from './pantallas/PantallasNegocio';
export { usarImpresion, type ContextoImpresion } from './pantallas/usarImpresion';
export { pantallasImpresion } from './pantallas/registro';
