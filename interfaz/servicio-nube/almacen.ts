// Dónde guarda el servicio local lo que debe sobrevivir a un reinicio: un solo
// archivo JSON en su carpeta de datos, escrito entero cada vez en un temporal
// que se sincroniza a disco y luego se renombra encima, así un corte a medias
// deja el archivo anterior completo y nunca uno mocho.
import { closeSync, fsyncSync, mkdirSync, openSync, readFileSync, renameSync, writeSync, existsSync, appendFileSync } from 'node:fs';
import { join } from 'node:path';

export interface AlmacenServicio {
  leer(): unknown;
  guardar(estado: unknown): void;
  /** Agrega una línea a la bandeja de salida del correo. */
  anotarCorreo(linea: string): void;
  readonly carpeta: string | null;
}

const ARCHIVO = 'nube.json';
export const ARCHIVO_BANDEJA = 'bandeja.log';

/** Escribe `contenido` en `ruta` sin dejar nunca un archivo a medias. */
export function escribirAtomico(ruta: string, contenido: string): void {
  const temporal = `${ruta}.${process.pid}.tmp`;
  const fd = openSync(temporal, 'w', 0o600);
  try {
    writeSync(fd, contenido);
    fsyncSync(fd);
  } finally {
    closeSync(fd);
  }
  renameSync(temporal, ruta);
  // El renombre queda firme solo cuando la carpeta también llega a disco.
  const carpeta = openSync(join(ruta, '..'), 'r');
  try {
    fsyncSync(carpeta);
  } finally {
    closeSync(carpeta);
  }
}

export function almacenEnCarpeta(carpeta: string): AlmacenServicio {
  mkdirSync(carpeta, { recursive: true, mode: 0o700 });
  const ruta = join(carpeta, ARCHIVO);
  return {
    carpeta,
    leer() {
      if (!existsSync(ruta)) return null;
      return JSON.parse(readFileSync(ruta, 'utf8')) as unknown;
    },
    guardar(estado) {
      escribirAtomico(ruta, JSON.stringify(estado));
    },
    anotarCorreo(linea) {
      appendFileSync(join(carpeta, ARCHIVO_BANDEJA), `${linea}\n`, { mode: 0o600 });
    },
  };
}

/** Para las pruebas que no necesitan disco: lo vivo ya está en memoria. */
export function almacenEnMemoria(): AlmacenServicio {
  return {
    carpeta: null,
    leer: () => null,
    guardar() {},
    anotarCorreo() {},
  };
}
