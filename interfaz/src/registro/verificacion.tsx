// El recuadro anti-robots del proveedor, con dibujo explícito. El guion se carga
// una vez por página y se comparte; si falla se olvida, para que "Intentar de
// nuevo" lo pida otra vez. Un guion que carga sin ofrecer el recuadro cuenta como falla.
import { useEffect, useRef, useState } from 'react';
import { Boton } from '../kit';

export interface OpcionesRecuadro {
  sitekey: string;
  language: string;
  theme: 'light' | 'dark' | 'auto';
  size: 'normal' | 'compact' | 'flexible';
  callback: (token: string) => void;
  'expired-callback': () => void;
  'error-callback': () => void;
}

export interface ApiVerificacion {
  render(contenedor: HTMLElement, opciones: OpcionesRecuadro): string;
  reset(id: string): void;
  remove(id: string): void;
}

/** El nombre con el que el guion del proveedor se ofrece a la página. */
const GLOBAL = 'turnstile';
export const RUTA_GUION_VERIFICACION = '/turnstile/v0/api.js?render=explicit';

function apiDeLaPagina(): ApiVerificacion | null {
  const api = (window as unknown as Record<string, unknown>)[GLOBAL] as Partial<ApiVerificacion> | undefined;
  return api && typeof api.render === 'function' && typeof api.reset === 'function' && typeof api.remove === 'function'
    ? (api as ApiVerificacion)
    : null;
}

let cargando: Promise<ApiVerificacion> | null = null;

export function cargarGuionVerificacion(url: string, documento: Document = document): Promise<ApiVerificacion> {
  const lista = apiDeLaPagina();
  if (lista) return Promise.resolve(lista);
  cargando ??= new Promise<ApiVerificacion>((resolver, rechazar) => {
    const guion = documento.createElement('script');
    guion.src = url;
    guion.async = true;
    guion.onload = () => {
      const api = apiDeLaPagina();
      if (api) resolver(api);
      else rechazar(new Error('El guion no ofreció la verificación'));
    };
    guion.onerror = () => rechazar(new Error('No cargó el guion de la verificación'));
    documento.head.appendChild(guion);
  }).catch((error: unknown) => {
    // Se olvida la carga fallida: el siguiente intento vuelve a pedir el guion.
    cargando = null;
    documento.querySelectorAll(`script[src="${CSS.escape(url)}"]`).forEach((s) => s.remove());
    throw error;
  });
  return cargando;
}

export interface PropsVerificacion {
  /** El token del recuadro resuelto, o '' al vencer o fallar. */
  alToken: (token: string) => void;
  /** Cambia tras un envío fallido: el recuadro se reinicia y su token se vacía. */
  reinicio: number;
}

export function crearRecuadroVerificacion({
  urlGuion,
  claveSitio,
  cargar = cargarGuionVerificacion,
}: {
  urlGuion: string;
  claveSitio: string;
  cargar?: (url: string) => Promise<ApiVerificacion>;
}) {
  return function RecuadroVerificacion({ alToken, reinicio }: PropsVerificacion) {
    const caja = useRef<HTMLDivElement>(null);
    const recuadro = useRef<{ api: ApiVerificacion; id: string } | null>(null);
    const [intento, setIntento] = useState(0);
    const [fallo, setFallo] = useState(false);
    const avisar = useRef(alToken);
    avisar.current = alToken;

    useEffect(() => {
      let vivo = true;
      setFallo(false);
      cargar(urlGuion).then(
        (api) => {
          if (!vivo || !caja.current) return;
          const id = api.render(caja.current, {
            sitekey: claveSitio,
            language: 'es',
            theme: 'light',
            size: 'flexible',
            callback: (token) => avisar.current(token),
            'expired-callback': () => avisar.current(''),
            'error-callback': () => avisar.current(''),
          });
          recuadro.current = { api, id };
        },
        () => {
          if (vivo) setFallo(true);
        },
      );
      return () => {
        vivo = false;
        const r = recuadro.current;
        recuadro.current = null;
        if (r) r.api.remove(r.id);
      };
    }, [intento]);

    useEffect(() => {
      if (reinicio === 0) return;
      avisar.current('');
      const r = recuadro.current;
      if (r) r.api.reset(r.id);
    }, [reinicio]);

    return (
      <div className="recuadro-verificacion">
        {fallo ? (
          <div className="recuadro-verificacion-fallo" role="alert">
            <p>No se pudo cargar la verificación anti-robots. Revisa el internet.</p>
            <Boton variante="secundario" onClick={() => setIntento((n) => n + 1)}>
              Intentar de nuevo
            </Boton>
          </div>
        ) : (
          <div ref={caja} />
        )}
      </div>
    );
  };
}
