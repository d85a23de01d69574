// Abre la ventana de registro encima de la principal: si ya existe solo la
// enfoca; si no, la crea oculta, espera a que la página avise que está lista
// (a lo más 3 s), la muestra y esconde la principal. Al destruirse la de
// registro, la principal vuelve a mostrarse.
import { crearVentana, escuchar, obtenerVentana, ventanaActual, type OpcionesVentana, type Ventana } from '../../plataforma';

export const ETIQUETA_REGISTRO = 'registro';
export const ESPERA_LISTA_MS = 3000;
export const TEXTO_FALLO_ABRIR_REGISTRO = 'No se pudo abrir la ventana para crear la cuenta. Intenta de nuevo.';

type VentanaUsada = Pick<
  Ventana,
  'mostrar' | 'ocultar' | 'enfocar' | 'estaMaximizada' | 'factorEscala' | 'posicionExterior' | 'tamanoInterior' | 'alDestruirse'
>;

export interface PlataformaRegistro {
  obtenerVentana(etiqueta: string): Promise<VentanaUsada | null>;
  crearVentana(opciones: OpcionesVentana): Promise<VentanaUsada>;
  principal(): VentanaUsada;
  escuchar: typeof escuchar;
  esperar(ms: number): Promise<void>;
}

export const plataformaRegistro: PlataformaRegistro = {
  obtenerVentana,
  crearVentana,
  principal: ventanaActual,
  escuchar,
  esperar: (ms) => new Promise((r) => setTimeout(r, ms)),
};

let enCurso: Promise<void> | null = null;

async function abrir(p: PlataformaRegistro): Promise<void> {
  const existente = await p.obtenerVentana(ETIQUETA_REGISTRO);
  if (existente) {
    await existente.enfocar();
    return;
  }
  const principal = p.principal();
  // Se empieza a escuchar antes de crearla: la página puede avisar muy pronto.
  let avisar: () => void = () => undefined;
  const lista = new Promise<void>((r) => (avisar = r));
  const dejar = await p.escuchar('registro-lista', (_datos, evento) => {
    if (evento.origen === ETIQUETA_REGISTRO) avisar();
  });
  try {
    const opciones: OpcionesVentana = {
      etiqueta: ETIQUETA_REGISTRO,
      pagina: 'registro.html',
      titulo: 'Crear cuenta · Quelma',
      anchoMinimo: 800,
      altoMinimo: 600,
      visible: false,
      marcoNativo: false,
    };
    if (await principal.estaMaximizada()) {
      opciones.maximizada = true;
    } else {
      const [escala, posicion, tamano] = await Promise.all([principal.factorEscala(), principal.posicionExterior(), principal.tamanoInterior()]);
      const f = escala > 0 ? escala : 1;
      Object.assign(opciones, {
        x: Math.round(posicion.x / f),
        y: Math.round(posicion.y / f),
        ancho: Math.round(tamano.ancho / f),
        alto: Math.round(tamano.alto / f),
      });
    }
    const registro = await p.crearVentana(opciones);
    const dejarDestruida = await registro.alDestruirse(() => {
      dejarDestruida();
      void principal.mostrar().then(() => principal.enfocar()).catch(() => undefined);
    });
    await Promise.race([lista, p.esperar(ESPERA_LISTA_MS)]);
    await registro.mostrar();
    await registro.enfocar();
    await principal.ocultar();
  } finally {
    dejar();
  }
}

/** Falla con el texto de la plataforma; quien llama muestra `TEXTO_FALLO_ABRIR_REGISTRO`. */
export function abrirVentanaRegistro(p: PlataformaRegistro = plataformaRegistro): Promise<void> {
  // Dos clics seguidos no crean dos ventanas: el segundo espera al primero y la enfoca.
  if (enCurso) return enCurso.then(() => abrir(p));
  enCurso = abrir(p)
    .catch((error: unknown) => {
      console.error('No se pudo abrir la ventana de registro', error);
      throw error;
    })
    .finally(() => {
      enCurso = null;
    });
  return enCurso;
}
