// Textos del sistema (el del sistema operativo o el de la cola de impresión) en español. El host los
// pasa tal como los da la plataforma, "mensaje (0xCÓDIGO)" al final de su frase; en una computadora
// en inglés ese mensaje llega en inglés y no debe verse así después de una frase en español.

// Mensajes de errno (strerror) y de la cola de impresión que se ven al imprimir o al leer archivos.
const POR_MENSAJE: Readonly<Record<string, string>> = {
  'host is down': 'la computadora de la impresora no responde',
  'no route to host': 'no se llega a la computadora de la impresora',
  'connection refused': 'el servicio de impresión no aceptó la conexión',
  'connection timed out': 'se acabó el tiempo de espera',
  'connection reset by peer': 'se cortó la conexión',
  'network is unreachable': 'no hay red',
  'network is down': 'la red está caída',
  'broken pipe': 'se cortó la conexión',
  'no such file or directory': 'no existe el archivo o la carpeta',
  'permission denied': 'no hay permiso',
  'operation not permitted': 'la operación no está permitida',
  'no space left on device': 'el disco está lleno',
  'read-only file system': 'el disco es de solo lectura',
  'device or resource busy': 'el dispositivo está ocupado',
  'resource temporarily unavailable': 'no está disponible por ahora; intenta de nuevo',
  'input/output error': 'falló la lectura o escritura del dispositivo',
  'no such device': 'no se encontró el dispositivo',
  'file exists': 'el archivo ya existe',
  'too many open files': 'hay demasiados archivos abiertos',
  'name or service not known': 'no se encontró la computadora por su nombre',
  'temporary failure in name resolution': 'no se pudo buscar la computadora por su nombre',
  'not found': 'no se encontró',
  'forbidden': 'no hay permiso',
  unauthorized: 'pide usuario y contraseña',
  'bad request': 'la solicitud no es válida',
  'the printer or class does not exist.': 'la impresora no existe',
  'the printer or class was not found.': 'no se encontró la impresora',
  'the printer is not accepting jobs.': 'la impresora no está aceptando trabajos',
  'the printer is busy.': 'la impresora está ocupada',
  'printer busy': 'la impresora está ocupada',
  'unable to connect to host.': 'no se pudo conectar con la impresora',
};

// Códigos de estado IPP de la cola de impresión, por si el mensaje no se conoce.
const POR_CODIGO: Readonly<Record<number, string>> = {
  0x0400: 'la solicitud no es válida',
  0x0401: 'no hay permiso',
  0x0402: 'pide usuario y contraseña',
  0x0403: 'no hay permiso',
  0x0404: 'no se puede hacer',
  0x0405: 'se acabó el tiempo de espera',
  0x0406: 'no se encontró la impresora',
  0x0407: 'la impresora ya no existe',
  0x040a: 'la impresora no acepta este tipo de documento',
  0x0500: 'falló el servicio de impresión',
  0x0501: 'el servicio de impresión no sabe hacer esto',
  0x0502: 'el servicio de impresión no está disponible',
  0x0503: 'el servicio de impresión es de otra versión',
  0x0504: 'falló el dispositivo de la impresora',
  0x0505: 'falla pasajera; intenta de nuevo',
  0x0506: 'la impresora no está aceptando trabajos',
  0x0507: 'la impresora está ocupada',
  0x0508: 'se canceló el trabajo',
};

const CON_CODIGO = /^(.*?)\s*\((0x[0-9A-Fa-f]{8})\)$/s;
const SOLO_CODIGO = /^(0x[0-9A-Fa-f]{8})$/;

/** El texto del sistema en español: por su mensaje, si no por su código; si no se conoce, el código solo. */
function enEspanol(sistema: string): string | null {
  const limpio = sistema.trim();
  const solo = SOLO_CODIGO.exec(limpio);
  const conCodigo = solo ? ['', '', solo[1]] : CON_CODIGO.exec(limpio);
  const mensaje = (conCodigo ? (conCodigo[1] ?? '') : limpio).trim();
  const porMensaje = mensaje === '' ? undefined : POR_MENSAJE[mensaje.toLowerCase()];
  if (porMensaje) return porMensaje;
  if (!conCodigo) return null;
  const codigo = Number.parseInt(conCodigo[2] ?? '', 16);
  const porCodigo = POR_CODIGO[codigo];
  if (porCodigo) return porCodigo;
  // Un mensaje que ya viene en español (acentos, eñes o palabras comunes) se queda; el resto, solo el código.
  if (/[áéíóúñ¿¡]|\b(no|el|la|de|se)\b/i.test(mensaje)) return null;
  return `error del sistema ${conCodigo[2]}`;
}

/**
 * "No se pudo imprimir: Host is down (0x00000502)" da "No se pudo imprimir: la computadora de la
 * impresora no responde". Lo que no trae un texto del sistema conocido sale igual.
 */
export function textoErrorSistema(texto: string): string {
  const corte = texto.lastIndexOf(': ');
  const frase = corte >= 0 ? texto.slice(0, corte + 2) : '';
  const sistema = corte >= 0 ? texto.slice(corte + 2) : texto;
  const traducido = enEspanol(sistema);
  return traducido === null ? texto : frase + traducido;
}
