// Un renglón de la bitácora tal como lo lee la pantalla de actividad.

/** Valores guardados de una fila: un mapa de texto. */
export type ValoresActividad = Readonly<Record<string, string>>;

export interface EntradaActividad {
  id: string;
  /** Instante ISO. */
  creadoEn: string;
  /** Nombre de quien actuó, o "Desconocido" si su usuario no está. */
  usuario: string;
  accion: string;
  valorAnterior: ValoresActividad | null;
  valorNuevo: ValoresActividad | null;
  motivo: string | null;
}

/** Lo que pide `leerActividad`: instantes ISO [desde, hasta) y filtros opcionales. */
export interface ConsultaActividad {
  desde: string;
  hasta: string;
  usuarioId: string | null;
  accion: string | null;
}

/** Un renglón de la gráfica de ventas por persona. */
export interface VentasPersona {
  clave: string;
  nombre: string;
  valor: number;
}
