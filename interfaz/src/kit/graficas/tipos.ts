export type Formato = (valor: number) => string;

export interface PuntoTiempo {
  clave: string;
  etiqueta: string;
  valor: number;
  anterior?: number;
  titulo?: string;
  detalle?: string;
  color?: string;
}

export interface ParteGrafica {
  clave: string;
  nombre: string;
  valor: number;
  color: string;
}

export interface FilaBarra {
  clave: string;
  nombre: string;
  valor: number;
  color?: string;
}

export interface EscalonCascada {
  clave: string;
  nombre: string;
  valor: number;
  color: string;
  esTotal?: boolean;
}

export interface SerieGrafica {
  nombre: string;
  color: string;
  punteada?: boolean;
}
