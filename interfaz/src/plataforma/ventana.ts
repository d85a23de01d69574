// Ventanas de la aplicación. Cada operación la admite el host con los permisos de la ventana que
// llama; la etiqueta de quien llama la pone el host, la de aquí solo dice sobre qué ventana actuar.
import { globalQuelma, operacion } from './canal';
import { escuchar } from './eventos';

export interface Posicion {
  x: number;
  y: number;
}

export interface Tamano {
  ancho: number;
  alto: number;
}

export interface OpcionesVentana {
  etiqueta: string;
  /** Página de la aplicación, p. ej. "registro.html". */
  pagina: string;
  titulo?: string;
  anchoMinimo?: number;
  altoMinimo?: number;
  /** Posición y tamaño en unidades lógicas. */
  x?: number;
  y?: number;
  ancho?: number;
  alto?: number;
  visible?: boolean;
  marcoNativo?: boolean;
  maximizada?: boolean;
  centrada?: boolean;
}

export class Ventana {
  constructor(readonly etiqueta: string) {}

  private hacer<T = void>(nombre: string): Promise<T> {
    return operacion<T>(`ventana:${nombre}`, { etiqueta: this.etiqueta });
  }

  async mostrar(): Promise<void> {
    await this.hacer('mostrar');
  }
  async ocultar(): Promise<void> {
    await this.hacer('ocultar');
  }
  async cerrar(): Promise<void> {
    await this.hacer('cerrar');
  }
  async minimizar(): Promise<void> {
    await this.hacer('minimizar');
  }
  async desminimizar(): Promise<void> {
    await this.hacer('desminimizar');
  }
  async alternarMaximizar(): Promise<void> {
    await this.hacer('alternar_maximizar');
  }
  /** Empieza a mover la ventana con el ratón: se llama al oprimir el botón sobre la franja de título. */
  async arrastrar(): Promise<void> {
    await this.hacer('arrastrar');
  }
  async enfocar(): Promise<void> {
    await this.hacer('enfocar');
  }
  esVisible(): Promise<boolean> {
    return this.hacer<boolean>('es_visible');
  }
  estaMaximizada(): Promise<boolean> {
    return this.hacer<boolean>('esta_maximizada');
  }
  factorEscala(): Promise<number> {
    return this.hacer<number>('factor_escala');
  }
  /** En píxeles físicos: divídase entre el factor de escala para tener unidades lógicas. */
  posicionExterior(): Promise<Posicion> {
    return this.hacer<Posicion>('posicion_exterior');
  }
  /** En píxeles físicos. */
  tamanoInterior(): Promise<Tamano> {
    return this.hacer<Tamano>('tamano_interior');
  }
  /** Llama a `manejador` cuando esta ventana se destruye (la cierren como la cierren). */
  alDestruirse(manejador: () => void): Promise<() => void> {
    return escuchar<{ etiqueta?: unknown }>('ventana-destruida', (datos) => {
      if (datos && datos.etiqueta === this.etiqueta) manejador();
    });
  }
}

function etiquetaPropia(): string {
  const g = globalQuelma();
  if (typeof g.__quelmaVentana === 'string' && g.__quelmaVentana) return g.__quelmaVentana;
  const ruta = typeof location === 'undefined' ? '' : location.pathname;
  return ruta.endsWith('/registro.html') || ruta.endsWith('/registro') ? 'registro' : 'main';
}

/** La ventana de esta página. */
export function ventanaActual(): Ventana {
  return new Ventana(etiquetaPropia());
}

export async function listarVentanas(): Promise<Ventana[]> {
  const etiquetas = await operacion<string[]>('ventana:listar');
  return etiquetas.map((e) => new Ventana(e));
}

export async function obtenerVentana(etiqueta: string): Promise<Ventana | null> {
  const etiquetas = await operacion<string[]>('ventana:listar');
  return etiquetas.includes(etiqueta) ? new Ventana(etiqueta) : null;
}

/** Crea la ventana con su vista web; se resuelve cuando ya existe y rechaza con el texto del error. */
export async function crearVentana(opciones: OpcionesVentana): Promise<Ventana> {
  await operacion('webview:crear', { ...opciones });
  return new Ventana(opciones.etiqueta);
}
