export { FranjaVentana } from './FranjaVentana';
export { BotonesVentana } from './BotonesVentana';
export { arrastrarVentana, textoFalloVentana } from './arrastrar';
export { VentanaDocumentoLegal, type DocumentoLegal, type SeccionDocumentoLegal } from './VentanaDocumentoLegal';
