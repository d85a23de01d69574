export {
  CLAVE_DISPOSITIVO_ID,
  leerAjusteDispositivo,
  obtenerIdDispositivo,
  sentenciaAjusteDispositivo,
  sentenciaAjusteDispositivoUnaVez,
} from './repositorio';
