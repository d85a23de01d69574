// Ajustes de compilación, inyectados por Vite desde ajustes.json.
declare const __AJUSTES__: Record<string, string>;

export interface AjustesCompilacion {
  identificador: string;
  producto: string;
  version: string;
  nube: string;
  verificacionScript: string;
  verificacionClaveSitio: string;
  mensajeria: string;
  descargas: string;
  nombreSistema: string;
}

// Una prueba de punta a punta con su propia nube local: el host la pone en la página antes de
// cargarla, y esa nube sirve también la verificación. Fuera de esas pruebas no existe.
const nubeDePrueba: unknown = (globalThis as { __quelmaNubeDePrueba?: unknown }).__quelmaNubeDePrueba;

export const ajustes: AjustesCompilacion = {
  ...(__AJUSTES__ as unknown as AjustesCompilacion),
  ...(typeof nubeDePrueba === 'string' ? { nube: nubeDePrueba, verificacionScript: nubeDePrueba } : {}),
};
