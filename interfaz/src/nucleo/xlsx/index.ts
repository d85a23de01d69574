export { bytesLibro, letraColumna, textoXml, type CeldaHoja, type EstiloCelda, type HojaXlsx } from './escritor';
export { diaDeSerie, ErrorLibro, ErrorLibroGrande, esFormatoFecha, leerPrimeraHoja, limitesLibro, type CeldaLeida, type HojaLeida, type LimitesLibro } from './lector';
export { ErrorXml, leerXml, recorrerXml, type NodoXml, type OyenteXml } from './xml';
export { ErrorZip, LectorZip, type TopesZip } from './zip';
