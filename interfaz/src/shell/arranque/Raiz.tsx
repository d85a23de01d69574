// La raíz: abre la base una sola vez y, abierta, dibuja la aplicación. Si no
// abre, muestra la ventana con el error; no hay reintento.
import { useEffect, useState } from 'react';
import type { ReactNode } from 'react';
import { abrirBaseDatos, type AdaptadorBase } from '../../plataforma/baseDatos';
import { ARCHIVO_BASE } from './nombres';
import { PantallaErrorBase, PantallaEspera } from './PantallasFase';
import { mostrarVentanaPrincipal } from './ventanaPrincipal';

export type EstadoApertura =
  | { tipo: 'abriendo' }
  | { tipo: 'lista'; version: number; seRespaldo: boolean; adaptador: AdaptadorBase }
  | { tipo: 'error'; detalle: string };

export const ESPERA_VISIBLE_MS = 2000;

type Abrir = (archivo: string) => Promise<AdaptadorBase>;

// Una apertura por función de apertura: montar dos veces no abre dos veces.
const aperturas = new WeakMap<Abrir, Promise<AdaptadorBase>>();
export function abrirUnaVez(abrir: Abrir = abrirBaseDatos): Promise<AdaptadorBase> {
  let p = aperturas.get(abrir);
  if (!p) {
    p = abrir(ARCHIVO_BASE);
    aperturas.set(abrir, p);
  }
  return p;
}

const textoDe = (error: unknown) => (typeof error === 'string' ? error : error instanceof Error ? error.message : String(error));

export function Raiz({ abrir = abrirBaseDatos, children }: { abrir?: Abrir; children: (lista: Extract<EstadoApertura, { tipo: 'lista' }>) => ReactNode }) {
  const [estado, setEstado] = useState<EstadoApertura>({ tipo: 'abriendo' });
  useEffect(() => {
    let vigente = true;
    abrirUnaVez(abrir).then(
      (adaptador) => {
        if (vigente) setEstado({ tipo: 'lista', version: adaptador.apertura.version, seRespaldo: adaptador.apertura.respaldo !== null, adaptador });
      },
      (error: unknown) => {
        mostrarVentanaPrincipal();
        if (vigente) setEstado({ tipo: 'error', detalle: textoDe(error) });
      },
    );
    return () => {
      vigente = false;
    };
  }, [abrir]);

  switch (estado.tipo) {
    case 'abriendo':
      return <PantallaEspera texto="Abriendo la base de datos…" retrasoMs={ESPERA_VISIBLE_MS} />;
    case 'error':
      return <PantallaErrorBase detalle={estado.detalle} />;
    case 'lista':
      return <>{children(estado)}</>;
  }
}
