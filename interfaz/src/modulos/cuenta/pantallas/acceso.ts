// Lo que el shell entrega a la pantalla de acceso.
import type { ReactNode } from 'react';
import type { ClienteApi } from '../../nube';
import type { GestorSesion } from '../../sincronizacion';

export interface UsuarioConPin {
  id: string;
  nombre: string;
  rolNombre: string;
}

export interface PropsPantallaAcceso {
  gestor: GestorSesion;
  cliente: ClienteApi;
  pin: {
    usuarios: UsuarioConPin[];
    /** null al entrar; si no, el texto de la falla. */
    alEntrar: (usuarioId: string, pin: string) => Promise<string | null>;
  };
  /** El panel lateral con los avisos de la tienda. */
  panel: ReactNode;
  alEntrarConCorreo: () => void;
}

export { PantallaAcceso } from './acceso/PantallaAcceso';
