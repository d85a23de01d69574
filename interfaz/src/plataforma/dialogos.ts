// Diálogos nativos para abrir y guardar archivos. Contestan la ruta absoluta elegida o null si el
// usuario cancela. Al guardar, si el nombre no trae extensión se le pone la del filtro elegido y,
// si ese archivo ya existe, se pregunta antes de reemplazarlo.
import { operacion } from './canal';

export interface FiltroArchivos {
  nombre: string;
  /** Sin punto: "csv", "xlsx". */
  extensiones: string[];
}

export interface OpcionesAbrir {
  titulo?: string;
  filtros?: FiltroArchivos[];
  /** Elegir una carpeta en lugar de un archivo. */
  directorio?: boolean;
  rutaPredeterminada?: string;
}

export interface OpcionesGuardar {
  titulo?: string;
  filtros?: FiltroArchivos[];
  /** Carpeta, o ruta con el nombre sugerido. */
  rutaPredeterminada?: string;
}

export function abrirDialogo(opciones: OpcionesAbrir & { multiple: true }): Promise<string[] | null>;
export function abrirDialogo(opciones?: OpcionesAbrir & { multiple?: false }): Promise<string | null>;
export function abrirDialogo(opciones: OpcionesAbrir & { multiple?: boolean } = {}): Promise<string | string[] | null> {
  return operacion<string | string[] | null>('dialogo:abrir', { ...opciones });
}

export function guardarDialogo(opciones: OpcionesGuardar = {}): Promise<string | null> {
  return operacion<string | null>('dialogo:guardar', { ...opciones });
}

/** Opciones de los diálogos con los nombres de la plataforma. */
export interface OpcionesDialogoArchivo {
  title?: string;
  defaultPath?: string;
  filters?: { name: string; extensions: string[] }[];
}

function traducir(o: OpcionesDialogoArchivo): OpcionesGuardar {
  return {
    ...(o.title !== undefined ? { titulo: o.title } : {}),
    ...(o.defaultPath !== undefined ? { rutaPredeterminada: o.defaultPath } : {}),
    ...(o.filters ? { filtros: o.filters.map((f) => ({ nombre: f.name, extensiones: f.extensions })) } : {}),
  };
}

/** El diálogo nativo de guardar: la ruta absoluta elegida o null. */
export function elegirArchivoParaGuardar(opciones: OpcionesDialogoArchivo): Promise<string | null> {
  return guardarDialogo(traducir(opciones));
}

/** El diálogo nativo de abrir: la ruta elegida o null. */
export function elegirArchivoParaAbrir(opciones: OpcionesDialogoArchivo): Promise<string | null> {
  return abrirDialogo(traducir(opciones));
}
