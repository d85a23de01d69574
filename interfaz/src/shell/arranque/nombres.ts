/** El archivo de la base de esta computadora. */
export const ARCHIVO_BASE = 'quelma.db';
