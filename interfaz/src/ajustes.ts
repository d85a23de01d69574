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

export const ajustes: AjustesCompilacion = __AJUSTES__ as unknown as AjustesCompilacion;
