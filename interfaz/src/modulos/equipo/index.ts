// Ajustes de esta computadora: su id, el negocio al que quedó atada y las claves de cada módulo.
export {
  CLAVE_DISPOSITIVO_ID,
  CLAVE_NEGOCIO_ID,
  CLAVE_PONERSE_AL_DIA,
  borrarPonerseAlDia,
  consultaAjusteDispositivo,
  leerAjusteDispositivo,
  leerAjustesDispositivo,
  leerNegocioDelEquipo,
  leerPonerseAlDia,
  obtenerIdDispositivo,
  sentenciaAjusteDispositivo,
  sentenciaAjusteDispositivoUnaVez,
  sentenciaBorrarAjustesDispositivo,
  sentenciaNegocioDelEquipo,
  sentenciaPonerseAlDia,
} from './repositorio';
