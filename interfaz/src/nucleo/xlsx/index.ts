export { bytesLibro, letraColumna, textoXml, type CeldaHoja, type EstiloCelda, type HojaXlsx } from './escritor';
